#pragma once
// Internal to the interpreter: the handler type of the decode table and the
// handlers of each instruction family.
#include <array>
#include <cstddef>
#include <utility>

#include "core/m68k/m68k_interpreter.h"

namespace quillmar::ops {

using Handler = void (*)(M68KContext& cpu, uint16_t op);

// The handler of every opcode, filled by the first DecodeTable call.
extern Handler decodeTable[65536];
const Handler* DecodeTable();

// Opcode fields.
inline uint32_t RegX(uint16_t op) { return (op >> 9) & 7; }
inline uint32_t RegY(uint16_t op) { return op & 7; }
inline uint32_t Mode(uint16_t op) { return (op >> 3) & 7; }
inline SizeIndex Size(uint16_t op) { return SizeIndex((op >> 6) & 3); }
inline uint32_t EaClassOfOp(uint16_t op) { return EaClassOf(Mode(op), RegY(op)); }
inline uint32_t SignExtend16(uint32_t v) { return uint32_t(int32_t(int16_t(v))); }
inline uint32_t SignExtend8(uint32_t v) { return uint32_t(int32_t(int8_t(v))); }

inline bool Condition(const M68KContext& cpu, uint32_t cc) {
    switch (cc & 15) {
        case 0: return true;
        case 1: return false;
        case 2: return !cpu.flagC && !cpu.flagZ;
        case 3: return cpu.flagC || cpu.flagZ;
        case 4: return !cpu.flagC;
        case 5: return cpu.flagC;
        case 6: return !cpu.flagZ;
        case 7: return cpu.flagZ;
        case 8: return !cpu.flagV;
        case 9: return cpu.flagV;
        case 10: return !cpu.flagN;
        case 11: return cpu.flagN;
        case 12: return cpu.flagN == cpu.flagV;
        case 13: return cpu.flagN != cpu.flagV;
        case 14: return !cpu.flagZ && cpu.flagN == cpu.flagV;
        default: return cpu.flagZ || cpu.flagN != cpu.flagV;
    }
}

// --- handlers built per addressing mode -------------------------------------------
// The busy families are templates on the effective-address class, the size and
// a small variant number (direction, operation) taken from the opcode when the
// table is built, so the decoding switches fold away. Every access and charge is
// the one the generic decoding makes, in the same order; every time is the
// instruction description's (instruction_times.h).

// Mode and register of a class: the register comes from the opcode below mode 7.
template <uint32_t C>
QUILLMAR_M68K_INLINE Operand DecodeEa(M68KContext& cpu, uint32_t reg, SizeIndex size) {
    return DecodeOperand(cpu, C < 7 ? C : 7, C < 7 ? reg : C - 7, size);
}

inline constexpr uint32_t kEaClasses = 15;

template <class F, uint32_t Variants, uint32_t FirstSize, uint32_t Sizes, std::size_t... I>
constexpr std::array<Handler, sizeof...(I)> BuildFamily(std::index_sequence<I...>) {
    return {{&F::template Run<uint32_t(I / (Sizes * Variants)), SizeIndex(FirstSize + (I / Variants) % Sizes),
                              uint32_t(I % Variants)>...}};
}

// The instance of family F for one class, size and variant. A family that does
// not depend on the class passes Classes = 1 and class 0; one that has fewer
// sizes gives the first and their number.
template <class F, uint32_t Variants = 1, uint32_t Classes = kEaClasses, uint32_t FirstSize = 0, uint32_t Sizes = 3>
Handler Pick(uint32_t eaClass, uint32_t size, uint32_t variant = 0) {
    static constexpr std::array<Handler, Classes* Sizes* Variants> table =
        BuildFamily<F, Variants, FirstSize, Sizes>(std::make_index_sequence<Classes * Sizes * Variants>());
    return table[(eaClass * Sizes + (size - FirstSize)) * Variants + variant];
}

// Choosers of the templated families, each beside its family.
Handler PickMove(uint16_t op);
Handler PickMovea(uint16_t op);
Handler PickAddSub(uint16_t op);
Handler PickAddaSuba(uint16_t op);
Handler PickCmp(uint16_t op);
Handler PickCmpa(uint16_t op);
Handler PickEor(uint16_t op);
Handler PickOrAnd(uint16_t op);
Handler PickAddqSubq(uint16_t op);
Handler PickImmediate(uint16_t op);
Handler PickTst(uint16_t op);
Handler PickNegxClrNegNot(uint16_t op);
Handler PickLea(uint16_t op);
Handler PickBranch(uint16_t op);
Handler PickDbcc(uint16_t op);
Handler PickBitDynamic(uint16_t op);
Handler PickBitStatic(uint16_t op);
Handler PickShiftRegister(uint16_t op);
Handler PickMultiply(uint16_t op);
Handler PickDivide(uint16_t op);
Handler PickMovemToMemory(uint16_t op);
Handler PickMovemFromMemory(uint16_t op);
Handler PickJsrJmp(uint16_t op);
Handler PickPea(uint16_t op);
Handler PickScc(uint16_t op);

// Not run (interpreter.cpp).
void NotRun(M68KContext& cpu, uint16_t op);
void NotRunAfterImmediateWord(M68KContext& cpu, uint16_t op);
void NotRunAfterOperand(M68KContext& cpu, uint16_t op);

// Group 0x0.
void Movep(M68KContext& cpu, uint16_t op);
void ImmediateToStatus(M68KContext& cpu, uint16_t op);

// Groups 0x1-0x3 and 0x7.
void Moveq(M68KContext& cpu, uint16_t op);

// Group 0x4.
void Nop(M68KContext& cpu, uint16_t op);
void Rts(M68KContext& cpu, uint16_t op);
void Rte(M68KContext& cpu, uint16_t op);
void Rtr(M68KContext& cpu, uint16_t op);
void ResetInstruction(M68KContext& cpu, uint16_t op);
void Stop(M68KContext& cpu, uint16_t op);
void Trapv(M68KContext& cpu, uint16_t op);
void Trap(M68KContext& cpu, uint16_t op);
void Link(M68KContext& cpu, uint16_t op);
void Unlk(M68KContext& cpu, uint16_t op);
void MoveUsp(M68KContext& cpu, uint16_t op);
void Chk(M68KContext& cpu, uint16_t op);
void MoveFromSr(M68KContext& cpu, uint16_t op);
void MoveToCcr(M68KContext& cpu, uint16_t op);
void MoveToSr(M68KContext& cpu, uint16_t op);
void Nbcd(M68KContext& cpu, uint16_t op);
void Swap(M68KContext& cpu, uint16_t op);
void Ext(M68KContext& cpu, uint16_t op);
void Tas(M68KContext& cpu, uint16_t op);

// Groups 0x5 and 0x6.
void Bsr(M68KContext& cpu, uint16_t op);

// Groups 0x8 and 0xC.
void AbcdSbcd(M68KContext& cpu, uint16_t op);
void Exg(M68KContext& cpu, uint16_t op);

// Groups 0x9, 0xB and 0xD.
void AddxSubx(M68KContext& cpu, uint16_t op);
void Cmpm(M68KContext& cpu, uint16_t op);

// Group 0xE.
void ShiftMemory(M68KContext& cpu, uint16_t op);

}  // namespace quillmar::ops
