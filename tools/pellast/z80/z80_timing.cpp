// T-states of a decoded instruction, taken from the interpreter itself: the
// instruction runs once on a scratch processor for each way it can go, so the
// generated constants and the interpreter's counts are one figure.
#include <cstring>

#include "sound/z80/z80_context.h"
#include "sound/z80/z80_flat_bus.h"
#include "tools/pellast/z80/z80_decode.h"

namespace pellast {

namespace {

using quillmar::Z80Context;
using quillmar::Z80FlatBus;

// The F that makes condition code 0-7 true or false.
uint8_t FlagsFor(int condition, bool taken) {
    static constexpr uint8_t kMask[4] = {quillmar::kFlagZ, quillmar::kFlagC, quillmar::kFlagPV, quillmar::kFlagS};
    const bool set = (condition & 1) != 0;
    return set == taken ? kMask[condition >> 1] : 0;
}

// One run of the instruction: the T-states the interpreter adds.
uint32_t Run(const Z80Instruction& insn, bool taken) {
    static Z80FlatBus bus;
    std::memset(bus.memory, 0, sizeof bus.memory);
    constexpr uint16_t kAt = 0x4000;
    std::memcpy(&bus.memory[kAt], insn.bytes, insn.length);
    Z80Context z;
    z.bus = &bus;
    z.Reset();
    z.sp = 0x8000;
    z.ix = z.iy = 0x9000;
    z.SetHL(0xA000);
    z.SetDE(0xB000);
    if (insn.condition == 8) {
        z.regs[quillmar::kRegB] = taken ? 2 : 1;  // DJNZ
    } else if (insn.condition >= 0) {
        z.f = FlagsFor(insn.condition, taken);
    }
    if (insn.flow == Z80Flow::Repeat) z.SetBC(taken ? 2 : 1);
    z.pc = kAt;
    z.instructionCycles = 0;
    z.Execute(z.FetchOpcode(), quillmar::kIndexHL);
    return z.instructionCycles;
}

}  // namespace

void MeasureZ80Timing(Z80Instruction& insn) {
    insn.cycles = Run(insn, false);
    const bool twoWays = insn.condition >= 0 || insn.flow == Z80Flow::Repeat;
    insn.cyclesTaken = twoWays ? Run(insn, true) : 0;
}

}  // namespace pellast
