#pragma once
// The 68000 interpreter's entry points beyond the context's own members, with
// the inline members of the context (sized accesses, flags, operands).
#include "core/m68k/effective_address.h"
#include "core/m68k/instruction_times.h"
#include "core/m68k/m68k_access.h"
#include "core/m68k/m68k_context.h"
#include "core/m68k/m68k_flags.h"

namespace quillmar {

// DecodeOperand (effective_address.h, included by the context) fetches an
// effective address's extension words and applies the (An)+ / -(An) steps.

// Runs the one instruction at pc; adds its time to cycles and returns it.
// Used by the translated code's one-instruction stubs.
uint32_t InterpretOne(M68KContext* cpu, uint32_t pc);

// One interpreted instruction as the run loop charges it; the rewrite check
// runs the game's subroutines through the same step.
inline void InterpretCharged(M68KContext& cpu) {
    cpu.instructionCycles = 0;
    cpu.pcChanged = 0;
    cpu.Step();
    cpu.cycles += cpu.instructionCycles;
}

// InterpretCharged, each instruction counted in `interpreted`, until the cycle
// count reaches the deadline, an interrupt is pending or the processor stops:
// for the run loop when nothing but those could stop a run of instructions.
void InterpretUntil(M68KContext& cpu, uint64_t deadline);

}  // namespace quillmar
