// Loads arbitrary bytes as a state file into a running board. A file that
// fails must leave the board exactly as it was, byte for byte; one that loads
// must leave a board that runs on promptly, up to the sound side's next
// interrupt. The running board is made once per process and put back from its
// snapshot before every input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/machine/machine.h"
#include "fuzz/input_bytes.h"
#include "fuzz/partial_frame.h"
#include "fuzz/tiny_set.h"
#include "port/run/state_file.h"

namespace {

using fuzz::TinySet;

// A board a frame in and run to just before its sound interrupt, and a whole
// state file of it.
struct Baseline {
    std::vector<uint8_t> file;
};

const Baseline& BaselineFile() {
    static const Baseline baseline = [] {
        Baseline b;
        quillmar::Machine machine(TinySet());
        machine.m68k.a[0] = 0xFF1000;
        machine.RunFrame();
        fuzz::RunToJustBeforeSoundInterrupt(machine);
        port::EncodeStateFile(machine, nullptr, b.file);
        return b;
    }();
    return baseline;
}

// Byte 0, bits 0-1: 0 the rest is the file; 1 a good header of version
// 5 + (bits 2-3 mod 3), then the rest; 2 and 3: a whole state file of the
// baseline cut to a 24-bit length (bit 2 set) and edited by (24-bit offset,
// value) quads, so fields deep inside a good file are reached too.

void FileFrom(const uint8_t* data, size_t size, std::vector<uint8_t>& file) {
    const uint8_t form = data[0] & 3;
    if (form == 0) return fuzz::CopyInto(file, data + 1, size - 1);
    if (form == 1) {
        const uint8_t header[8] = {'5', 'X', 'V', 'R', uint8_t(5 + ((data[0] >> 2) & 3) % 3), 0, 0, 0};
        file.resize(8 + size - 1);
        std::memcpy(file.data(), header, 8);
        if (size > 1) std::memcpy(file.data() + 8, data + 1, size - 1);
        return;
    }
    const std::vector<uint8_t>& baseline = BaselineFile().file;
    fuzz::CopyInto(file, baseline.data(), baseline.size());
    size_t at = 1;
    if ((data[0] & 4) && size >= 4) {
        file.resize(fuzz::Read24(data + 1) % (file.size() + 1));
        at = 4;
    }
    for (; at + 4 <= size && !file.empty(); at += 4) file[fuzz::Read24(data + at) % file.size()] = data[at + 3];
}

// A board a frame in and run to just before its sound interrupt, and its
// state: what every input is loaded into.
struct Running {
    quillmar::Machine machine{TinySet()};
    std::vector<uint8_t> before;
    Running() {
        machine.m68k.a[0] = 0xFF2000;
        machine.RunFrame();
        fuzz::RunToJustBeforeSoundInterrupt(machine);
        port::CaptureMachine(machine, nullptr, before);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static Running running;
    static std::vector<uint8_t> file, after;
    quillmar::Machine& machine = running.machine;
    if (!port::RestoreMachine(machine, nullptr, running.before)) __builtin_trap();
    machine.samples.clear();

    FileFrom(data, size, file);
    std::string error;
    port::StateFault fault = port::StateFault::Unreadable;
    if (!port::DecodeStateFile(machine, nullptr, file, "fuzz", error, &fault)) {
        port::CaptureMachine(machine, nullptr, after);
        if (after != running.before) __builtin_trap();
        // The message names the file and a fault.
        if (error.rfind("fuzz is ", 0) != 0 || fault == port::StateFault::None) __builtin_trap();
    } else if (fault != port::StateFault::None) {
        __builtin_trap();
    }
    machine.samples.clear();
    const int lines = fuzz::RunToSoundInterrupt(machine);
    if (machine.samples.size() > fuzz::MostSamples(lines)) __builtin_trap();
    return 0;
}
