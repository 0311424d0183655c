#pragma once
// One interpreted instruction as the run loop charges it; the rewrite check
// runs the game's subroutines through the same step.
#include "core/m68k/m68k_context.h"

namespace quillmar {

inline void InterpretCharged(M68KContext& cpu) {
    cpu.instructionCycles = 0;
    cpu.pcChanged = 0;
    cpu.Step();
    cpu.cycles += cpu.instructionCycles;
}

}  // namespace quillmar
