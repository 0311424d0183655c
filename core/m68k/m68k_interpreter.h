#pragma once
// The 68000 interpreter's entry points beyond the context's own members, with
// the inline members of the context (sized accesses, flags, operands).
#include "core/m68k/effective_address.h"
#include "core/m68k/m68k_access.h"
#include "core/m68k/m68k_context.h"
#include "core/m68k/m68k_flags.h"

namespace quillmar {

// Effective-address classes: the mode 0-6, or 7 + register for mode 7
// (7 abs.W, 8 abs.L, 9 d16(PC), 10 d8(PC,Xn), 11 #imm, 12-14 invalid).
inline uint32_t EaClassOf(uint32_t mode, uint32_t reg) { return mode < 7 ? mode : 7 + reg; }

// Effective-address times by class; row 0 byte and word, row 1 long.
inline constexpr uint8_t EaCycles[2][15] = {
    {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4, 0, 0, 0},
    {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8, 0, 0, 0},
};
inline uint32_t EaTime(uint32_t eaClass, SizeIndex size) { return EaCycles[size == SizeLong ? 1 : 0][eaClass]; }

// Times of the control and address instructions by class, shared by the
// interpreter and the translator (0 where a class does not occur).
inline constexpr uint8_t JumpCycles[15] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0, 0, 0, 0};
inline constexpr uint8_t LeaCycles[15] = {0, 0, 4, 0, 0, 8, 12, 8, 12, 8, 12, 0, 0, 0, 0};
inline constexpr uint8_t PeaCycles[15] = {0, 0, 12, 0, 0, 16, 20, 16, 20, 16, 20, 0, 0, 0, 0};
inline constexpr uint8_t MovemToMemoryCycles[15] = {0, 0, 8, 0, 8, 12, 14, 12, 16, 0, 0, 0, 0, 0, 0};
inline constexpr uint8_t MovemFromMemoryCycles[15] = {0, 0, 16, 12, 0, 20, 22, 20, 24, 20, 22, 0, 0, 0, 0};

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

}  // namespace quillmar
