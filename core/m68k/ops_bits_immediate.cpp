// Group 0x0: MOVEP, bit operations, immediate operations and those on CCR and SR.
#include "core/m68k/instructions.h"

namespace quillmar::ops {

// Moves a register to or from every other byte address, high byte first, and changes no flags. The
// long 0x11223344 goes out as 0x11 at address, 0x22 at address + 2, 0x33 at + 4 and 0x44 at + 6.
void Movep(M68KContext& cpu, uint16_t op) {
    const uint32_t address = cpu.a[RegY(op)] + SignExtend16(cpu.NextWord());
    const bool isLong = (op & 0x40) != 0;
    const uint32_t n = isLong ? 4 : 2;
    uint32_t& reg = cpu.d[RegX(op)];
    if (op & 0x80) {
        // The shift falls by 8 with each byte: 24, 16, 8, 0 for a long and 8, 0 for a word.
        for (uint32_t i = 0; i < n; ++i) cpu.WriteWatched(address + 2 * i, SizeByte, reg >> (8 * (n - 1 - i)));
    } else {
        uint32_t value = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t at = address + 2 * i;
            // The wait is charged for each byte before its bus access, as the bus is called
            // directly here and the address is cut to 24 bits only for that call.
            cpu.ChargeWait(at);
            value = (value << 8) | cpu.bus->Read8(at & 0xFFFFFF);
        }
        // The word form replaces just the low half of the register.
        reg = isLong ? value : ((reg & 0xFFFF0000u) | value);
    }
    cpu.instructionCycles += times::Movep(isLong);
}

namespace {

// Variant: the operation (bits 6-7) and 4 for the static form.
struct BitFamily {
    template <uint32_t C, SizeIndex, uint32_t V>
    static void Run(M68KContext& cpu, uint16_t op) {
        constexpr uint32_t kind = V & 3;
        constexpr bool isStatic = (V & 4) != 0;
        // The static bit number is an extension word that precedes those of the effective address,
        // so it must be fetched before DecodeEa runs.
        const uint32_t number = isStatic ? cpu.NextWord() : cpu.d[RegX(op)];
        if constexpr (C == 0) {
            uint32_t& reg = cpu.d[RegY(op)];
            // A data register is operated on as 32 bits, so the number counts modulo 32; in memory
            // the operand is a byte and it counts modulo 8. Bit number 10 is thus bit 10 of a
            // register but bit 2 of a memory byte.
            const uint32_t bit = 1u << (number & 31);
            // Z reports the bit as it was before the change, and no other flag is touched.
            cpu.flagZ = (reg & bit) == 0;
            if (kind == 1) reg ^= bit;
            if (kind == 2) reg &= ~bit;
            if (kind == 3) reg |= bit;
            cpu.instructionCycles += times::BitOp(kind, C, isStatic);
        } else {
            const Operand operand = DecodeEa<C>(cpu, RegY(op), SizeByte);
            uint32_t value = cpu.ReadOperand(operand, SizeByte);
            const uint32_t bit = 1u << (number & 7);
            cpu.flagZ = (value & bit) == 0;
            // Kind 0 only tests, so it must not write the operand back.
            if constexpr (kind != 0) {
                if (kind == 1) value ^= bit;
                if (kind == 2) value &= ~bit;
                if (kind == 3) value |= bit;
                cpu.WriteOperand(operand, SizeByte, value & 0xFF);
            }
            cpu.instructionCycles += times::BitOp(kind, C, isStatic);
        }
    }
};

}  // namespace

Handler PickBitDynamic(uint16_t op) {
    return Pick<BitFamily, 8, kEaClasses, SizeByte, 1>(EaClassOfOp(op), SizeByte, (op >> 6) & 3);
}
Handler PickBitStatic(uint16_t op) {
    // Adding 4 selects the static half of the eight variants; the low two bits keep the operation.
    return Pick<BitFamily, 8, kEaClasses, SizeByte, 1>(EaClassOfOp(op), SizeByte, 4 | ((op >> 6) & 3));
}

void ImmediateToStatus(M68KContext& cpu, uint16_t op) {
    const uint32_t imm = cpu.NextWord();
    const uint32_t sr = cpu.StatusRegister();
    const bool ccr = Size(op) == 0;
    const uint32_t m = ccr ? 0xFF : 0xFFFF;
    uint32_t r;
    switch (RegX(op)) {
        case 0: r = sr | (imm & m); break;
        // The byte form of ANDI fills the mask's upper byte with ones to keep the system byte: SR
        // 0x2705 with immediate 0xFE gives 0x2704.
        case 1: r = ccr ? (sr & (0xFF00 | imm)) : (sr & imm); break;
        default: r = sr ^ (imm & m); break;
    }
    if (ccr) {
        // Whatever the operation did, the upper byte is taken from the old SR and only the five
        // condition code bits from the result.
        cpu.SetSR(uint16_t((sr & 0xFF00) | (r & 0x1F)));
    } else {
        cpu.SetSR(uint16_t(r & kSrImplemented));
    }
    cpu.instructionCycles += times::kImmediateToStatus;
}

namespace {

// Variant: bits 9-11, 0 ORI, 1 ANDI, 2 SUBI, 3 ADDI, 5 EORI, 6 CMPI.
struct ImmediateFamily {
    template <uint32_t C, SizeIndex S, uint32_t Which>
    static void Run(M68KContext& cpu, uint16_t op) {
        // A byte immediate still takes a whole word of the instruction stream, of which the low
        // byte counts: 0x1234 gives 0x34. It comes before the operand's extension words, so the
        // order of these two lines matters.
        const uint32_t imm = S == SizeLong ? cpu.NextLong() : (cpu.NextWord() & SizeMask[S]);
        const Operand operand = DecodeEa<C>(cpu, RegY(op), S);
        const uint32_t dst = cpu.ReadOperand(operand, S);
        if constexpr (Which == 6) {  // CMPI
            // CMPI sets the flags from operand minus immediate, passes false last to leave X
            // alone, and returns before the write.
            cpu.SubFlags(dst, imm, S, false, false, false);
            cpu.instructionCycles += times::Immediate(S, C, true);
            return;
        } else {
            uint32_t r;
            if constexpr (Which == 0) {
                r = dst | imm;
                cpu.LogicFlags(r, S);
            } else if constexpr (Which == 1) {
                r = dst & imm;
                cpu.LogicFlags(r, S);
            } else if constexpr (Which == 2) {
                r = cpu.SubFlags(dst, imm, S, false, false, true);
            } else if constexpr (Which == 3) {
                r = cpu.AddFlags(dst, imm, S, false, false);
            } else {  // 5: EORI
                r = dst ^ imm;
                cpu.LogicFlags(r, S);
            }
            cpu.WriteOperand(operand, S, r);
            cpu.instructionCycles += times::Immediate(S, C, false);
        }
    }
};

}  // namespace

Handler PickImmediate(uint16_t op) { return Pick<ImmediateFamily, 8>(EaClassOfOp(op), Size(op), RegX(op)); }

}  // namespace quillmar::ops
