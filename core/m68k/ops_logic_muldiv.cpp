// Groups 0x8 and 0xC: OR, AND, the multiplies and divides, ABCD, SBCD and EXG.
#include "core/m68k/instructions.h"

namespace quillmar::ops {

// BcdArith takes the source before the destination, the reverse of SubFlags. The decimal result is
// one byte.
void AbcdSbcd(M68KContext& cpu, uint16_t op) {
    const bool add = (op >> 12) == 0xC;
    const uint32_t rx = RegX(op), ry = RegY(op);
    if (!(op & 8)) {
        const uint8_t r = cpu.BcdArith(add, uint8_t(cpu.d[ry]), uint8_t(cpu.d[rx]));
        // Only the low byte of the destination register changes.
        cpu.d[rx] = (cpu.d[rx] & 0xFFFFFF00u) | r;
        cpu.instructionCycles += times::kAbcdRegister;
        return;
    }
    // A7 steps by 2 even for a byte, to stay even. The source is stepped and read before the
    // destination, so with equal registers the two bytes come from successive lower addresses.
    cpu.a[ry] -= ry == 7 ? 2 : 1;
    cpu.ChargeWait(cpu.a[ry]);
    const uint8_t src = cpu.bus->Read8(cpu.a[ry] & 0xFFFFFF);
    cpu.a[rx] -= rx == 7 ? 2 : 1;
    const uint32_t at = cpu.a[rx];
    cpu.ChargeWait(at);
    const uint8_t dst = cpu.bus->Read8(at & 0xFFFFFF);
    // The result goes back to the address the destination was read from, so the register is not
    // stepped again.
    cpu.WriteWatched(at, SizeByte, cpu.BcdArith(add, src, dst));
    cpu.instructionCycles += times::kAbcdMemory;
}

void Exg(M68KContext& cpu, uint16_t op) {
    const uint32_t rx = RegX(op), ry = RegY(op);
    uint32_t* left;
    uint32_t* right;
    // The size field is 2 just for the exchange of a data with an address register. The two
    // exchanges within one register set share another value there and are told apart by the mode
    // field, 0 for data registers.
    if (Size(op) == 2) {
        left = &cpu.d[rx];
        right = &cpu.a[ry];
    } else if (Mode(op) == 0) {
        left = &cpu.d[rx];
        right = &cpu.d[ry];
    } else {
        left = &cpu.a[rx];
        right = &cpu.a[ry];
    }
    const uint32_t t = *left;
    *left = *right;
    *right = t;
    cpu.instructionCycles += times::kExg;
}

namespace {

// Variant 1: MULS (bit 8).
struct MultiplyFamily {
    template <uint32_t C, SizeIndex, uint32_t Signed>
    static void Run(M68KContext& cpu, uint16_t op) {
        const Operand operand = DecodeEa<C>(cpu, RegY(op), SizeWord);
        const uint32_t source = cpu.ReadOperand(operand, SizeWord);
        uint32_t& reg = cpu.d[RegX(op)];
        uint32_t bits;
        if constexpr (Signed != 0) {
            // Both factors are cut to 16 bits and widened with their signs: 0xFFFF times 2 is -2,
            // stored as 0xFFFFFFFE. The product replaces all 32 bits of the register.
            reg = uint32_t(int32_t(int16_t(reg)) * int32_t(int16_t(source)));
            // The time of MULS depends on how often neighbouring source bits differ, with a 0
            // placed below bit 0. Source 3 gives 3 ^ 6 = 5, two steps; 0xFFFF gives one. MULU
            // instead counts the ones, so 0xFFFF costs sixteen steps.
            bits = PopCount16(uint16_t(source ^ (source << 1)));
        } else {
            reg = (reg & 0xFFFF) * source;
            bits = PopCount16(uint16_t(source));
        }
        cpu.flagN = (reg >> 31) & 1;
        cpu.flagZ = reg == 0;
        cpu.flagV = 0;
        cpu.flagC = 0;
        cpu.instructionCycles += times::Multiply(C) + times::kMultiplyStep * bits;
    }
};

// Variant 1: DIVS (bit 8).
struct DivideFamily {
    template <uint32_t C, SizeIndex, uint32_t Signed>
    static void Run(M68KContext& cpu, uint16_t op) {
        const Operand operand = DecodeEa<C>(cpu, RegY(op), SizeWord);
        const uint32_t source = cpu.ReadOperand(operand, SizeWord);
        if (source == 0) {
            // The flags are cleared before the exception is raised, so that it finds them in their
            // final state. The destination register is left alone.
            cpu.flagN = cpu.flagZ = cpu.flagV = cpu.flagC = 0;
            // The operand is already decoded, so pc is past the extension words and execution can
            // resume at the next instruction.
            cpu.Exception(5, cpu.pc, -1);
            cpu.instructionCycles += times::kDivideByZero;
            return;
        }
        uint32_t& reg = cpu.d[RegX(op)];
        cpu.flagC = 0;
        if constexpr (Signed != 0) {
            // 64-bit arithmetic: 0x80000000 / -1 must not overflow the host.
            const int64_t dividend = int32_t(reg);
            const int64_t divisor = int16_t(source);
            // C++ division truncates towards zero and the remainder takes the sign of the
            // dividend, as DIVS needs: -7 / 2 gives -3 and remainder -1, stored as 0xFFFFFFFD.
            const int64_t q = dividend / divisor;
            const int64_t r = dividend % divisor;
            // A quotient that does not fit 16 bits sets V and leaves the register unchanged, so
            // the dividend is not lost.
            if (q < -32768 || q > 32767) {
                cpu.flagV = 1;
                cpu.flagN = 1;
                cpu.flagZ = 0;
            } else {
                reg = ((uint32_t(r) & 0xFFFF) << 16) | (uint32_t(q) & 0xFFFF);
                cpu.flagN = (q >> 15) & 1;
                cpu.flagZ = q == 0;
                cpu.flagV = 0;
            }
            cpu.instructionCycles += times::Divide(C, true);
        } else {
            const uint32_t q = reg / source;
            const uint32_t r = reg % source;
            if (q > 0xFFFF) {
                cpu.flagV = 1;
                cpu.flagN = 1;
                cpu.flagZ = 0;
            } else {
                // Remainder high, quotient low: 100007 / 10 gives 0x00072710. The remainder is
                // smaller than the 16-bit divisor, so the shift loses nothing.
                reg = (r << 16) | q;
                cpu.flagN = (q >> 15) & 1;
                cpu.flagZ = q == 0;
                cpu.flagV = 0;
            }
            cpu.instructionCycles += times::Divide(C, false);
        }
    }
};

// Variant bit 0: the operand is the destination (bit 8); bit 1: AND (group 0xC).
struct OrAndFamily {
    template <uint32_t C, SizeIndex S, uint32_t V>
    static void Run(M68KContext& cpu, uint16_t op) {
        const Operand operand = DecodeEa<C>(cpu, RegY(op), S);
        const uint32_t v = cpu.ReadOperand(operand, S);
        uint32_t& reg = cpu.d[RegX(op)];
        // Cut to the operand size here, because the merge into the register below ORs r in and
        // must not disturb the higher bits.
        const uint32_t r = ((V & 2) ? (reg & v) : (reg | v)) & SizeMask[S];
        cpu.LogicFlags(r, S);
        if constexpr ((V & 1) != 0) {
            cpu.WriteOperand(operand, S, r);
            cpu.instructionCycles += times::Arith(S, C, true);
        } else {
            reg = (reg & ~SizeMask[S]) | r;
            cpu.instructionCycles += times::Arith(S, C, false);
        }
    }
};

}  // namespace

Handler PickMultiply(uint16_t op) {
    return Pick<MultiplyFamily, 2, kEaClasses, SizeWord, 1>(EaClassOfOp(op), SizeWord, (op & 0x100) ? 1 : 0);
}
Handler PickDivide(uint16_t op) {
    return Pick<DivideFamily, 2, kEaClasses, SizeWord, 1>(EaClassOfOp(op), SizeWord, (op & 0x100) ? 1 : 0);
}

Handler PickOrAnd(uint16_t op) {
    // OR.W D0,(A0) is 0x8150: group 0x8 adds nothing and bit 8 gives 1, so variant 1. The same
    // form of AND is variant 3.
    const uint32_t variant = ((op >> 12) == 0xC ? 2 : 0) | ((op & 0x100) ? 1 : 0);
    return Pick<OrAndFamily, 4>(EaClassOfOp(op), Size(op), variant);
}

}  // namespace quillmar::ops
