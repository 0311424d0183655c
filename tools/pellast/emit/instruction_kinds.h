#pragma once
// Which of the interpreter's handlers runs an instruction: the code generator
// asks the interpreter's own decode table rather than decoding opcodes again.
// Each test first checks the opcode's group and size field, since a chooser
// of a family is only defined for that family's opcodes.
#include "core/m68k/instructions.h"
#include "tools/pellast/decode.h"

namespace pellast::kinds {

namespace detail {
inline quillmar::ops::Handler HandlerOf(const Instruction& i) { return quillmar::ops::DecodeTable()[i.opcode]; }
inline uint32_t Top(const Instruction& i) { return i.opcode >> 12; }
inline uint32_t SizeField(const Instruction& i) { return (i.opcode >> 6) & 3; }
inline bool Is(const Instruction& i, quillmar::ops::Handler h) { return i.kind != Kind::NotRun && HandlerOf(i) == h; }
}  // namespace detail

namespace ops = quillmar::ops;
using detail::Is;
using detail::SizeField;
using detail::Top;

inline bool Move(const Instruction& i) { return Top(i) >= 1 && Top(i) <= 3 && Is(i, ops::PickMove(i.opcode)); }
inline bool Movea(const Instruction& i) { return Top(i) >= 1 && Top(i) <= 3 && Is(i, ops::PickMovea(i.opcode)); }
inline bool Moveq(const Instruction& i) { return Is(i, ops::Moveq); }

inline bool AddSub(const Instruction& i) {
    return (Top(i) == 0x9 || Top(i) == 0xD) && SizeField(i) != 3 && Is(i, ops::PickAddSub(i.opcode));
}
inline bool AddaSuba(const Instruction& i) {
    return (Top(i) == 0x9 || Top(i) == 0xD) && SizeField(i) == 3 && Is(i, ops::PickAddaSuba(i.opcode));
}
inline bool AddxSubx(const Instruction& i) { return Is(i, ops::AddxSubx); }
inline bool AddqSubq(const Instruction& i) {
    return Top(i) == 0x5 && SizeField(i) != 3 && Is(i, ops::PickAddqSubq(i.opcode));
}
inline bool Cmp(const Instruction& i) { return Top(i) == 0xB && SizeField(i) != 3 && Is(i, ops::PickCmp(i.opcode)); }
inline bool Cmpa(const Instruction& i) { return Top(i) == 0xB && SizeField(i) == 3 && Is(i, ops::PickCmpa(i.opcode)); }
inline bool Cmpm(const Instruction& i) { return Is(i, ops::Cmpm); }
inline bool Eor(const Instruction& i) { return Top(i) == 0xB && SizeField(i) != 3 && Is(i, ops::PickEor(i.opcode)); }
inline bool Immediate(const Instruction& i) {
    return Top(i) == 0x0 && SizeField(i) != 3 && Is(i, ops::PickImmediate(i.opcode));
}
inline bool OrAnd(const Instruction& i) {
    return (Top(i) == 0x8 || Top(i) == 0xC) && SizeField(i) != 3 && Is(i, ops::PickOrAnd(i.opcode));
}
inline bool NegxClrNegNot(const Instruction& i) {
    return Top(i) == 0x4 && SizeField(i) != 3 && Is(i, ops::PickNegxClrNegNot(i.opcode));
}
inline bool Tst(const Instruction& i) { return Top(i) == 0x4 && SizeField(i) != 3 && Is(i, ops::PickTst(i.opcode)); }
inline bool Swap(const Instruction& i) { return Is(i, ops::Swap); }
inline bool Ext(const Instruction& i) { return Is(i, ops::Ext); }
inline bool Tas(const Instruction& i) { return Is(i, ops::Tas); }
inline bool Lea(const Instruction& i) { return Top(i) == 0x4 && Is(i, ops::PickLea(i.opcode)); }
inline bool Pea(const Instruction& i) { return Top(i) == 0x4 && Is(i, ops::PickPea(i.opcode)); }
inline bool Exg(const Instruction& i) { return Is(i, ops::Exg); }
inline bool Link(const Instruction& i) { return Is(i, ops::Link); }
inline bool Unlk(const Instruction& i) { return Is(i, ops::Unlk); }
inline bool MoveUsp(const Instruction& i) { return Is(i, ops::MoveUsp); }
inline bool ShiftMemory(const Instruction& i) { return Is(i, ops::ShiftMemory); }
inline bool ShiftRegister(const Instruction& i) {
    return Top(i) == 0xE && SizeField(i) != 3 && Is(i, ops::PickShiftRegister(i.opcode));
}
inline bool BitDynamic(const Instruction& i) { return Top(i) == 0x0 && Is(i, ops::PickBitDynamic(i.opcode)); }
inline bool BitStatic(const Instruction& i) { return Top(i) == 0x0 && Is(i, ops::PickBitStatic(i.opcode)); }
inline bool Movep(const Instruction& i) { return Is(i, ops::Movep); }
inline bool Multiply(const Instruction& i) { return Top(i) == 0xC && Is(i, ops::PickMultiply(i.opcode)); }
inline bool Divide(const Instruction& i) { return Top(i) == 0x8 && Is(i, ops::PickDivide(i.opcode)); }
inline bool Chk(const Instruction& i) { return Is(i, ops::Chk); }
inline bool Bcd(const Instruction& i) { return Is(i, ops::AbcdSbcd); }
inline bool Nbcd(const Instruction& i) { return Is(i, ops::Nbcd); }
inline bool MovemToMemory(const Instruction& i) { return Top(i) == 0x4 && Is(i, ops::PickMovemToMemory(i.opcode)); }
inline bool MovemFromMemory(const Instruction& i) {
    return Top(i) == 0x4 && Is(i, ops::PickMovemFromMemory(i.opcode));
}
inline bool Trap(const Instruction& i) { return Is(i, ops::Trap); }
inline bool Trapv(const Instruction& i) { return Is(i, ops::Trapv); }
inline bool Rte(const Instruction& i) { return Is(i, ops::Rte); }
inline bool Reset(const Instruction& i) { return Is(i, ops::ResetInstruction); }
inline bool Nop(const Instruction& i) { return Is(i, ops::Nop); }
inline bool MoveToSr(const Instruction& i) { return Is(i, ops::MoveToSr); }
inline bool MoveToCcr(const Instruction& i) { return Is(i, ops::MoveToCcr); }
inline bool MoveFromSr(const Instruction& i) { return Is(i, ops::MoveFromSr); }
inline bool ImmediateToStatus(const Instruction& i) { return Is(i, ops::ImmediateToStatus); }

}  // namespace pellast::kinds
