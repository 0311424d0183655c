#pragma once
// One interpreted instruction as the run loop charges it; the rewrite check
// runs the game's subroutines through the same step.
#include "core/m68k/m68k_context.h"

namespace quillmar {

inline void InterpretCharged(M68KContext& cpu) {
    cpu.instructionCycles = 0;
    cpu.pcChanged = 0;
    cpu.wordsFetched = 0;
    const uint32_t start = cpu.pc;
    const uint16_t opcode = cpu.NextWord();
    cpu.Execute(opcode);
    // A one-word instruction that moved the PC pays the refetch.
    if (cpu.waitStates != 0 && cpu.wordsFetched == 1 && cpu.pc != start + 2) cpu.ChargeWaitAlways();
    cpu.cycles += cpu.instructionCycles;
}

}  // namespace quillmar
