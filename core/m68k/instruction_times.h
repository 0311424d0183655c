#pragma once
// The board's 68000 times: one figure per instruction form, by size and
// effective-address class, for the interpreter's handlers, the instruction
// descriptions and the translator alike. Wait states are not part of these.
#include <cstdint>

#include "core/m68k/m68k_context.h"

namespace quillmar {

// Effective-address classes: the mode 0-6, or 7 + register for mode 7
// (12-14 are no addressing mode).
enum EaClass : uint32_t {
    kEaDataRegister = 0,
    kEaAddressRegister = 1,
    kEaIndirect = 2,
    kEaPostIncrement = 3,
    kEaPreDecrement = 4,
    kEaDisplacement = 5,
    kEaIndexed = 6,
    kEaAbsoluteShort = 7,
    kEaAbsoluteLong = 8,
    kEaPcDisplacement = 9,
    kEaPcIndexed = 10,
    kEaImmediate = 11,
};
constexpr uint32_t EaClassOf(uint32_t mode, uint32_t reg) { return mode < 7 ? mode : 7 + reg; }

// Effective-address times by class; row 0 byte and word, row 1 long.
inline constexpr uint8_t EaCycles[2][15] = {
    {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4, 0, 0, 0},
    {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8, 0, 0, 0},
};
constexpr uint32_t EaTime(uint32_t eaClass, SizeIndex size) { return EaCycles[size == SizeLong ? 1 : 0][eaClass]; }

// Times of the control and address instructions by class (0 where a class does not occur).
inline constexpr uint8_t JumpCycles[15] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0, 0, 0, 0};
inline constexpr uint8_t LeaCycles[15] = {0, 0, 4, 0, 0, 8, 12, 8, 12, 8, 12, 0, 0, 0, 0};
inline constexpr uint8_t PeaCycles[15] = {0, 0, 12, 0, 0, 16, 20, 16, 20, 16, 20, 0, 0, 0, 0};
inline constexpr uint8_t MovemToMemoryCycles[15] = {0, 0, 8, 0, 8, 12, 14, 12, 16, 0, 0, 0, 0, 0, 0};
inline constexpr uint8_t MovemFromMemoryCycles[15] = {0, 0, 16, 12, 0, 20, 22, 20, 24, 20, 22, 0, 0, 0, 0};

namespace times {

constexpr bool IsLong(SizeIndex s) { return s == SizeLong; }

constexpr uint32_t Move(SizeIndex s, uint32_t src, uint32_t dst) { return 4 + EaTime(src, s) + EaTime(dst, s); }
constexpr uint32_t Movea(SizeIndex s, uint32_t src) { return 4 + EaTime(src, s); }
inline constexpr uint32_t kMoveq = 4;

// ADD, SUB, AND, OR: to a data register, or to the operand in memory.
constexpr uint32_t Arith(SizeIndex s, uint32_t ea, bool toOperand) {
    return EaTime(ea, s) + (toOperand ? (IsLong(s) ? 12 : 8) : (IsLong(s) ? 6 : 4));
}
constexpr uint32_t AddaSuba(SizeIndex s, uint32_t ea) { return EaTime(ea, s) + (IsLong(s) ? 6 : 8); }
constexpr uint32_t Cmp(SizeIndex s, uint32_t ea) { return EaTime(ea, s) + (IsLong(s) ? 6 : 4); }
constexpr uint32_t Cmpa(SizeIndex s, uint32_t ea) { return EaTime(ea, s) + 6; }
constexpr uint32_t Cmpm(SizeIndex s) { return IsLong(s) ? 20 : 12; }
// EOR Dn,<ea>: a register destination pays the memory form's figure.
constexpr uint32_t Eor(SizeIndex s, uint32_t ea) { return EaTime(ea, s) + (IsLong(s) ? 12 : 8); }
constexpr uint32_t AddxSubx(SizeIndex s, bool memory, bool sub) {
    return memory ? (IsLong(s) ? 30 : 18) : (IsLong(s) ? 8 : (sub ? 6 : 4));
}
constexpr uint32_t Addq(SizeIndex s, uint32_t ea, bool sub) {
    if (ea == 1) return 8;
    if (ea == 0) return IsLong(s) ? 8 : 4;
    return EaTime(ea, s) + (IsLong(s) ? 12 : (sub ? 8 : 12));
}
// ORI, ANDI, SUBI, ADDI, EORI (cmp false) and CMPI.
constexpr uint32_t Immediate(SizeIndex s, uint32_t ea, bool cmp) {
    if (ea == 0) return cmp ? (IsLong(s) ? 14 : 8) : (IsLong(s) ? 16 : 8);
    return EaTime(ea, s) + (cmp ? (IsLong(s) ? 12 : 8) : (IsLong(s) ? 20 : 12));
}
inline constexpr uint32_t kImmediateToStatus = 20;
// NEGX, CLR, NEG, NOT.
constexpr uint32_t OneOperand(SizeIndex s, uint32_t ea) {
    return ea <= 1 ? (IsLong(s) ? 6 : 4) : EaTime(ea, s) + (IsLong(s) ? 12 : 8);
}
constexpr uint32_t Tst(SizeIndex s, uint32_t ea) { return EaTime(ea, s) + 4; }
constexpr uint32_t Tas(uint32_t ea) { return ea == 0 ? 4 : EaTime(ea, SizeByte) + 10; }
inline constexpr uint32_t kSwap = 4, kExt = 4, kExg = 6;

// BTST, BCHG, BCLR, BSET (kind 0-3), with the bit number in a register or an immediate word.
constexpr uint32_t BitOp(uint32_t kind, uint32_t ea, bool immediateNumber) {
    constexpr uint8_t kRegister[4] = {6, 8, 10, 8};
    const uint32_t extra = immediateNumber ? 4 : 0;
    if (ea == 0) return kRegister[kind & 3] + extra;
    return EaTime(ea, SizeByte) + (kind == 0 ? 4 : 8) + extra;
}
constexpr uint32_t Movep(bool isLong) { return isLong ? 24 : 16; }

// MULU/MULS: this plus 2 per counted bit of the source.
constexpr uint32_t Multiply(uint32_t ea) { return 38 + EaTime(ea, SizeWord); }
constexpr uint32_t Divide(uint32_t ea, bool isSigned) { return (isSigned ? 158 : 140) + EaTime(ea, SizeWord); }
inline constexpr uint32_t kDivideByZero = 42;
inline constexpr uint32_t kMultiplyStep = 2;  // per counted bit of a multiply's source
// CHK: this when in bounds, and kChkTrap more when it raises its exception.
constexpr uint32_t Chk(uint32_t ea) { return EaTime(ea, SizeWord) + 10; }
inline constexpr uint32_t kChkTrap = 30;

inline constexpr uint32_t kAbcdRegister = 6, kAbcdMemory = 18;
constexpr uint32_t Nbcd(uint32_t ea) { return ea == 0 ? 6 : EaTime(ea, SizeByte) + 8; }

constexpr uint32_t Lea(uint32_t ea) { return LeaCycles[ea]; }
constexpr uint32_t Pea(uint32_t ea) { return PeaCycles[ea]; }
constexpr uint32_t Jmp(uint32_t ea) { return JumpCycles[ea]; }
constexpr uint32_t Jsr(uint32_t ea) { return JumpCycles[ea] + 8; }
inline constexpr uint32_t kBsr = 18;
inline constexpr uint32_t kRts = 16, kRte = 20, kRtr = 20;
inline constexpr uint32_t kLink = 16, kUnlk = 12, kMoveUsp = 4;
inline constexpr uint32_t kNop = 4, kReset = 132, kStop = 4;
inline constexpr uint32_t kTrap = 38;
inline constexpr uint32_t kTrapv = 4, kTrapvTaken = 34;
inline constexpr uint32_t kIllegal = 34;

constexpr uint32_t MoveFromSr(uint32_t ea) { return ea == 0 ? 6 : EaTime(ea, SizeWord) + 8; }
constexpr uint32_t MoveToSr(uint32_t ea) { return EaTime(ea, SizeWord) + 12; }  // and to CCR

// MOVEM: this plus per register moved (MovemPerRegister).
constexpr uint32_t MovemToMemory(uint32_t ea) { return MovemToMemoryCycles[ea]; }
constexpr uint32_t MovemFromMemory(uint32_t ea) { return MovemFromMemoryCycles[ea]; }
constexpr uint32_t MovemPerRegister(SizeIndex s) { return IsLong(s) ? 8 : 4; }

// Bcc and BRA: taken, or not taken with a byte or a word displacement.
inline constexpr uint32_t kBranchTaken = 10;
constexpr uint32_t BranchNotTaken(bool wordDisplacement) { return wordDisplacement ? 12 : 8; }
// DBcc: the condition holds; the counter runs out; the loop goes round.
inline constexpr uint32_t kDbccHolds = 12, kDbccExpired = 14, kDbccLoops = 10;
// Scc: to a register, by whether the condition holds; to memory whatever it is.
constexpr uint32_t SccRegister(bool holds) { return holds ? 6 : 4; }
constexpr uint32_t SccMemory(uint32_t ea) { return EaTime(ea, SizeByte) + 8; }

// Shifts of a register: this plus 2 per step; of a memory word: one step.
constexpr uint32_t ShiftRegister(SizeIndex s) { return IsLong(s) ? 8 : 6; }
inline constexpr uint32_t kShiftStep = 2;
constexpr uint32_t ShiftMemory(uint32_t ea) { return EaTime(ea, SizeWord) + 8; }

}  // namespace times
}  // namespace quillmar
