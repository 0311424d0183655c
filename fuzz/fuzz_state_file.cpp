// Loads arbitrary bytes as a state file into a running board. A file that
// fails must leave the board exactly as it was, byte for byte; one that loads
// must leave a board that runs a frame promptly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/machine/machine.h"
#include "fuzz/tiny_set.h"
#include "port/state_file.h"

namespace {

using fuzz::TinySet;

// A board a few frames in, and a whole state file of it.
struct Baseline {
    std::vector<uint8_t> file;
};

const Baseline& BaselineFile() {
    static const Baseline baseline = [] {
        Baseline b;
        quillmar::Machine machine(TinySet());
        machine.m68k.a[0] = 0xFF1000;
        machine.RunFrame();
        port::EncodeStateFile(machine, nullptr, b.file);
        return b;
    }();
    return baseline;
}

uint32_t Read24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

// Byte 0, bits 0-1: 0 the rest is the file; 1 a good header of version
// 5 + (bits 2-3 mod 3), then the rest; 2 and 3: a whole state file of the
// baseline cut to a 24-bit length (bit 2 set) and edited by (24-bit offset,
// value) quads, so fields deep inside a good file are reached too.
std::vector<uint8_t> FileFrom(const uint8_t* data, size_t size) {
    const uint8_t form = data[0] & 3;
    if (form == 0) return std::vector<uint8_t>(data + 1, data + size);
    if (form == 1) {
        std::vector<uint8_t> file = {'5', 'X', 'V', 'R', uint8_t(5 + ((data[0] >> 2) & 3) % 3), 0, 0, 0};
        file.insert(file.end(), data + 1, data + size);
        return file;
    }
    std::vector<uint8_t> file = BaselineFile().file;
    size_t at = 1;
    if ((data[0] & 4) && size >= 4) {
        file.resize(Read24(data + 1) % (file.size() + 1));
        at = 4;
    }
    for (; at + 4 <= size && !file.empty(); at += 4) file[Read24(data + at) % file.size()] = data[at + 3];
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    quillmar::Machine machine(TinySet());
    machine.m68k.a[0] = 0xFF2000;
    machine.RunFrame();
    std::vector<uint8_t> before;
    port::CaptureMachine(machine, nullptr, before);

    std::vector<uint8_t> file = FileFrom(data, size);
    std::string error;
    if (!port::DecodeStateFile(machine, nullptr, file, "fuzz", error)) {
        std::vector<uint8_t> after;
        port::CaptureMachine(machine, nullptr, after);
        if (after != before) __builtin_trap();
        if (error != "fuzz is not a state this build wrote") __builtin_trap();
    }
    machine.samples.clear();
    machine.RunFrame();
    if (machine.samples.size() > 2 * 404 + 2) __builtin_trap();
    return 0;
}
