// Loads arbitrary bytes as a board state. A load may fail but must never read
// or write outside the board, resize its memories, or leave a board that
// cannot run: after the load the 68000 runs on and the lines up to the sound
// side's next interrupt (two lines of the reset board when the load failed)
// end promptly with their worth of sound. Half the inputs use a set whose
// sound program the native driver knows, so the state carries the driver's
// section and the lines run the driver in place of the Z80. Each board is
// built once per process and put back from its own snapshot before every
// input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/m68k/m68k_interpreter.h"
#include "core/machine/machine.h"
#include "fuzz/input_bytes.h"
#include "fuzz/partial_frame.h"
#include "fuzz/tiny_set.h"

namespace {

using fuzz::TinySet;

constexpr char kDriverSoundId[] = "FUZZ SOUND PROGRAM 0000000000";  // 29 bytes

// The same set with a sound program the driver knows.
const quillmar::RomSet& DriverSet() {
    static const quillmar::RomSet set = [] {
        quillmar::RomSet s = TinySet();
        s.z80.assign(0x8000, 0);
        std::memcpy(&s.z80[quillmar::known_sound::kIdOffset], kDriverSoundId, quillmar::known_sound::kIdLength);
        return s;
    }();
    return set;
}

std::unique_ptr<quillmar::Machine> MakeBoard(bool withDriver) {
    auto machine = std::make_unique<quillmar::Machine>(withDriver ? DriverSet() : TinySet(),
                                                       withDriver ? kDriverSoundId : nullptr);
    if (withDriver) machine->soundMode = quillmar::SoundMode::Driver;
    return machine;
}

template <typename Part>
size_t SectionBytes(Part& part) {
    std::vector<uint8_t> out;
    quillmar::StateStream stream = quillmar::StateStream::ForWriting(out);
    part.Serialize(stream);
    return out.size();
}

// A board built once and run to just before its sound interrupt, and a whole
// valid state of it: the snapshot each input starts from, and the state inputs
// that edit one start from. Where its
// memories lie: the sections before them and the registers and timers after
// them are the fields worth aiming edits at.
struct Board {
    std::unique_ptr<quillmar::Machine> machine;
    std::vector<uint8_t> bytes;
    size_t memoriesStart = 0;
    size_t memoriesEnd = 0;
};

Board MakePrepared(bool withDriver) {
    Board b;
    b.machine = MakeBoard(withDriver);
    quillmar::Machine& machine = *b.machine;
    if (machine.driver) machine.z80Running = 1;
    fuzz::RunToJustBeforeSoundInterrupt(machine);
    quillmar::StateStream stream = quillmar::StateStream::ForWriting(b.bytes);
    machine.SerializeState(stream);
    b.memoriesStart = 4 + SectionBytes(machine.m68k) + SectionBytes(machine.z80) + SectionBytes(machine.qsound) +
                      SectionBytes(machine.renderer) + SectionBytes(machine.eeprom) +
                      (machine.driver ? SectionBytes(*machine.driver) : 0);
    b.memoriesEnd = b.memoriesStart + 4 * 8 + quillmar::kWorkRamSize + quillmar::kVideoRamSize +
                    quillmar::kObjectRamSize + quillmar::kExtraRamSize + quillmar::kSharedRamSize +
                    quillmar::kZ80RamSize;
    return b;
}

Board& Prepared(bool withDriver) {
    static Board boards[2] = {MakePrepared(false), MakePrepared(true)};
    return boards[withDriver];
}

// The board as it was built: every field a run reads is in its state.
void Restore(Board& board) {
    quillmar::StateStream stream = quillmar::StateStream::ForReading(board.bytes);
    board.machine->SerializeState(stream);
    if (!stream.ok) __builtin_trap();
    board.machine->samples.clear();
}

// Byte 0: bits 0-1 the version, bit 2 the form, bits 3-4 the aim, bit 5 the
// cut, bit 6 the set with a driver. Raw form: the rest is the stream. Edit form: a cut length (used when
// bit 5 asks for a cut), then (offset, value) edits of a valid state, so the
// fields deep inside a whole state are reached too. The offsets count the
// whole state (aim 0), the bytes outside the memories (aim 1), or only the
// board's registers, timers and queue after them (aims 2 and 3), where a byte
// edit moves a timer far from its clock.
void StreamFrom(const uint8_t* data, size_t size, std::vector<uint8_t>& bytes) {
    if (!(data[0] & 4)) return fuzz::CopyInto(bytes, data + 1, size - 1);
    const Board& baseline = Prepared((data[0] & 64) != 0);
    fuzz::CopyInto(bytes, baseline.bytes.data(), baseline.bytes.size());
    if (size < 4) return;
    if (data[0] & 32) bytes.resize(fuzz::Read24(data + 1) % (bytes.size() + 1));
    const int aim = (data[0] >> 3) & 3;
    const size_t tail = baseline.bytes.size() - baseline.memoriesEnd;
    for (size_t at = 4; at + 4 <= size && !bytes.empty(); at += 4) {
        size_t offset = fuzz::Read24(data + at);
        if (aim == 1) {
            offset %= baseline.memoriesStart + tail;
            if (offset >= baseline.memoriesStart) offset += baseline.memoriesEnd - baseline.memoriesStart;
        } else if (aim >= 2) {
            offset = baseline.memoriesEnd + offset % tail;
        }
        bytes[offset % bytes.size()] = data[at + 3];
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int32_t kVersions[4] = {0, 5, 6, 7};
    Board& board = Prepared((data[0] & 64) != 0);
    Restore(board);
    quillmar::Machine& machine = *board.machine;
    static std::vector<uint8_t> bytes;
    StreamFrom(data, size, bytes);
    quillmar::StateStream stream = quillmar::StateStream::ForReading(bytes, kVersions[data[0] & 3]);
    machine.SerializeState(stream);
    const bool loaded = stream.ok;
    if (!loaded) machine.Reset();
    // With a driver, the loaded driver state runs in these lines, as in a
    // state saved while the sound side was running.
    if (machine.driver) machine.z80Running = 1;
    for (int i = 0; i < 64; ++i) quillmar::InterpretOne(&machine.m68k, machine.m68k.pc);
    machine.Read16(0x708000);
    machine.Write16(0x700000, 0x1234);
    // A reset board's interrupt is a whole period away, and the lines to it
    // would run the same reset board for every input that failed: two show
    // that it runs.
    const int lines = fuzz::RunToSoundInterrupt(machine, loaded ? fuzz::kMostLines : 1);
    if (machine.samples.size() > fuzz::MostSamples(lines)) __builtin_trap();
    return 0;
}
