/*
 * Sorts a decoded instruction by the family its opcode's description names. A family's Translates
 * function joins the predicates it covers to claim an instruction, and its Emit function asks them
 * again to choose the code to print, as the shift and status families do. Each predicate tests a
 * different family and an instruction has one family, so at most one of them holds for it.
 */
#pragma once
// Which family of the 68000's instructions an instruction belongs to: the
// code generator asks the instruction descriptions (core/m68k/instruction_set.h)
// rather than decoding opcodes again.
#include "core/m68k/instruction_set.h"
#include "tools/pellast/decode.h"

namespace pellast::kinds {

using quillmar::M68KFamily;

// Only the opcode word is looked up, so extension words never change the family or the time.
// BaseTime in fields.h charges from this same description, so an instruction's cost comes from the
// entry that classified it.
inline const quillmar::M68KInstruction& Description(const Instruction& i) { return quillmar::Describe(i.opcode); }
inline bool Is(const Instruction& i, M68KFamily family) { return Description(i).family == family; }

inline bool Move(const Instruction& i) { return Is(i, M68KFamily::Move); }
inline bool Movea(const Instruction& i) { return Is(i, M68KFamily::Movea); }
inline bool Moveq(const Instruction& i) { return Is(i, M68KFamily::Moveq); }
inline bool AddSub(const Instruction& i) { return Is(i, M68KFamily::AddSub); }
inline bool AddaSuba(const Instruction& i) { return Is(i, M68KFamily::AddaSuba); }
inline bool AddxSubx(const Instruction& i) { return Is(i, M68KFamily::AddxSubx); }
inline bool AddqSubq(const Instruction& i) { return Is(i, M68KFamily::AddqSubq); }
inline bool Cmp(const Instruction& i) { return Is(i, M68KFamily::Cmp); }
inline bool Cmpa(const Instruction& i) { return Is(i, M68KFamily::Cmpa); }
inline bool Cmpm(const Instruction& i) { return Is(i, M68KFamily::Cmpm); }
inline bool Eor(const Instruction& i) { return Is(i, M68KFamily::Eor); }
inline bool Immediate(const Instruction& i) { return Is(i, M68KFamily::Immediate); }
inline bool OrAnd(const Instruction& i) { return Is(i, M68KFamily::OrAnd); }
inline bool NegxClrNegNot(const Instruction& i) { return Is(i, M68KFamily::NegxClrNegNot); }
inline bool Tst(const Instruction& i) { return Is(i, M68KFamily::Tst); }
inline bool Swap(const Instruction& i) { return Is(i, M68KFamily::Swap); }
inline bool Ext(const Instruction& i) { return Is(i, M68KFamily::Ext); }
inline bool Tas(const Instruction& i) { return Is(i, M68KFamily::Tas); }
inline bool Lea(const Instruction& i) { return Is(i, M68KFamily::Lea); }
inline bool Pea(const Instruction& i) { return Is(i, M68KFamily::Pea); }
inline bool Exg(const Instruction& i) { return Is(i, M68KFamily::Exg); }
inline bool Link(const Instruction& i) { return Is(i, M68KFamily::Link); }
inline bool Unlk(const Instruction& i) { return Is(i, M68KFamily::Unlk); }
inline bool MoveUsp(const Instruction& i) { return Is(i, M68KFamily::MoveUsp); }
// The memory and register forms are kept apart because their fields differ: EmitShift takes the
// kind of shift from bits 9-10 for memory but from bits 3-4 for a register. 0xE2D0 and 0xE248 both
// give kind 1 this way.
inline bool ShiftMemory(const Instruction& i) { return Is(i, M68KFamily::ShiftMemory); }
inline bool ShiftRegister(const Instruction& i) { return Is(i, M68KFamily::ShiftRegister); }
inline bool BitDynamic(const Instruction& i) { return Is(i, M68KFamily::BitDynamic); }
inline bool BitStatic(const Instruction& i) { return Is(i, M68KFamily::BitStatic); }
inline bool Movep(const Instruction& i) { return Is(i, M68KFamily::Movep); }
inline bool Multiply(const Instruction& i) { return Is(i, M68KFamily::Multiply); }
inline bool Divide(const Instruction& i) { return Is(i, M68KFamily::Divide); }
inline bool Chk(const Instruction& i) { return Is(i, M68KFamily::Chk); }
inline bool Bcd(const Instruction& i) { return Is(i, M68KFamily::AbcdSbcd); }
inline bool Nbcd(const Instruction& i) { return Is(i, M68KFamily::Nbcd); }
inline bool MovemToMemory(const Instruction& i) { return Is(i, M68KFamily::MovemToMemory); }
inline bool MovemFromMemory(const Instruction& i) { return Is(i, M68KFamily::MovemFromMemory); }
inline bool Trap(const Instruction& i) { return Is(i, M68KFamily::Trap); }
inline bool Trapv(const Instruction& i) { return Is(i, M68KFamily::Trapv); }
inline bool Rte(const Instruction& i) { return Is(i, M68KFamily::Rte); }
inline bool Reset(const Instruction& i) { return Is(i, M68KFamily::Reset); }
inline bool Nop(const Instruction& i) { return Is(i, M68KFamily::Nop); }
// EmitStatus does not test for this family: a MOVE to SR is what remains once its other branches
// have returned. A family added to TranslatesStatus without a branch there would be emitted as a
// write of SR.
inline bool MoveToSr(const Instruction& i) { return Is(i, M68KFamily::MoveToSr); }
inline bool MoveToCcr(const Instruction& i) { return Is(i, M68KFamily::MoveToCcr); }
inline bool MoveFromSr(const Instruction& i) { return Is(i, M68KFamily::MoveFromSr); }
// Holds for the CCR and SR forms alike; EmitStatus tells them apart by opcode bits 6-7. 0x003C
// gives 0 and stays inline, 0x007C gives 1 and leaves the routine.
inline bool ImmediateToStatus(const Instruction& i) { return Is(i, M68KFamily::ImmediateToStatus); }

}  // namespace pellast::kinds
