// Loads arbitrary bytes as a board state. A load may fail but must never read
// or write outside the board, resize its memories, or leave a board that
// cannot run: after the load (reset when it failed) the 68000 runs on.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/m68k/m68k_interpreter.h"
#include "core/machine/machine.h"

namespace {

const quillmar::RomSet& TinySet() {
    static const quillmar::RomSet set = [] {
        quillmar::RomSet s;
        s.program.assign(0x400, 0);
        const uint8_t vectors[8] = {0x00, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x01, 0x00};
        for (int i = 0; i < 8; ++i) s.program[i] = vectors[i];
        s.program[0x100] = 0x60;  // bra.s to itself
        s.program[0x101] = 0xFE;
        s.opcodes = s.program;
        s.z80.assign(0x100, 0);
        return s;
    }();
    return set;
}

// A whole valid state of a fresh board, for inputs that edit one.
const std::vector<uint8_t>& Baseline() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out;
        quillmar::Machine machine(TinySet());
        quillmar::StateStream stream = quillmar::StateStream::ForWriting(out);
        machine.SerializeState(stream);
        return out;
    }();
    return bytes;
}

uint32_t Read24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

// Byte 0: bits 0-1 the version, bit 2 the form. Raw form: the rest is the
// stream. Edit form: a cut length, then (offset, value) edits of a valid
// state, so the fields deep inside it are reached too.
std::vector<uint8_t> StreamFrom(const uint8_t* data, size_t size) {
    if (!(data[0] & 4)) return std::vector<uint8_t>(data + 1, data + size);
    std::vector<uint8_t> bytes = Baseline();
    if (size < 4) return bytes;
    bytes.resize(Read24(data + 1) % (bytes.size() + 1));
    for (size_t at = 4; at + 4 <= size && !bytes.empty(); at += 4) bytes[Read24(data + at) % bytes.size()] = data[at + 3];
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int32_t kVersions[4] = {0, 5, 6, 7};
    quillmar::Machine machine(TinySet());
    std::vector<uint8_t> bytes = StreamFrom(data, size);
    quillmar::StateStream stream = quillmar::StateStream::ForReading(bytes, kVersions[data[0] & 3]);
    machine.SerializeState(stream);
    if (!stream.ok) machine.Reset();
    for (int i = 0; i < 64; ++i) quillmar::InterpretOne(&machine.m68k, machine.m68k.pc);
    machine.Read16(0x708000);
    machine.Write16(0x700000, 0x1234);
    return 0;
}
