#pragma once
// Z80 stage 3: C++ text of the routines. The emitter decides nothing: the
// division says which blocks a routine has and who owns a target; each
// instruction prints calls of the context's own helpers (the flag rules live
// only there) with its R count and the interpreter's T-states as constants,
// a straight run's added together where nothing can see them in between.
#include <string>

#include "sound/z80/z80_flag_use.h"
#include "tools/pellast/z80/z80_divide.h"

namespace pellast {

// "SoundRoutine0038".
std::string Z80RoutineName(uint16_t entry);

// The definition of one routine.
std::string EmitZ80Routine(const Z80Routine& routine, const Z80Division& division, Z80Decoder& decoder);

// Straight-line effect of a translated instruction that does not move the PC
// (what lies between its R increment and its T-states), as statements.
std::string Z80Effect(const Z80Instruction& insn);

// The operand of an ADD, SUB, CP, AND, XOR or OR of A (no carry in), as an
// expression; empty for any other instruction.
std::string Z80ComparedOperand(const Z80Instruction& insn);

// An 8-bit register by code (with an index choice H and L are its halves),
// its assignment as a statement, and the address of an instruction's memory
// operand (HL, or IX/IY plus the displacement), as expressions over h.
std::string Z80Register(int code, int index);
std::string Z80SetRegister(int code, int index, const std::string& value);
std::string Z80MemoryAddress(const Z80Instruction& insn);

// The flags an instruction reads and sets, from its group's opcode table.
quillmar::Z80FlagUse Z80FlagsOf(const Z80Instruction& insn);

// A straight instruction that neither reads nor writes F.
bool Z80LeavesFlags(const Z80Instruction& insn);

// A straight instruction that sets all of F from its operands alone.
bool Z80SetsEveryFlag(const Z80Instruction& insn);

// The C++ condition of code 0-7 (NZ Z NC C PO PE P M) on the flag byte.
std::string Z80Condition(int code);

}  // namespace pellast
