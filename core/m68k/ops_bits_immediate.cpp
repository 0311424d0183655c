// Group 0x0: MOVEP, bit operations, immediate operations and those on CCR and SR.
#include "core/m68k/instructions.h"

namespace quillmar::ops {

void Movep(M68KContext& cpu, uint16_t op) {
    const uint32_t address = cpu.a[RegY(op)] + SignExtend16(cpu.NextWord());
    const bool isLong = (op & 0x40) != 0;
    const uint32_t n = isLong ? 4 : 2;
    uint32_t& reg = cpu.d[RegX(op)];
    if (op & 0x80) {
        for (uint32_t i = 0; i < n; ++i) cpu.WriteWatched(address + 2 * i, SizeByte, reg >> (8 * (n - 1 - i)));
    } else {
        uint32_t value = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t at = address + 2 * i;
            cpu.ChargeWait(at);
            value = (value << 8) | cpu.bus->Read8(at & 0xFFFFFF);
        }
        reg = isLong ? value : ((reg & 0xFFFF0000u) | value);
    }
    cpu.instructionCycles += isLong ? 24 : 16;
}

namespace {

constexpr uint32_t kBitOpRegisterCycles[4] = {6, 8, 10, 8};  // BTST, BCHG, BCLR, BSET

void BitOperation(M68KContext& cpu, uint16_t op, uint32_t number, bool isStatic) {
    const uint32_t kind = (op >> 6) & 3;
    const uint32_t extra = isStatic ? 4 : 0;
    if (Mode(op) == 0) {
        uint32_t& reg = cpu.d[RegY(op)];
        const uint32_t bit = 1u << (number & 31);
        cpu.flagZ = (reg & bit) == 0;
        if (kind == 1) reg ^= bit;
        if (kind == 2) reg &= ~bit;
        if (kind == 3) reg |= bit;
        cpu.instructionCycles += kBitOpRegisterCycles[kind] + extra;
        return;
    }
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), SizeByte);
    uint32_t value = cpu.ReadOperand(operand, SizeByte);
    const uint32_t bit = 1u << (number & 7);
    cpu.flagZ = (value & bit) == 0;
    if (kind != 0) {
        if (kind == 1) value ^= bit;
        if (kind == 2) value &= ~bit;
        if (kind == 3) value |= bit;
        cpu.WriteOperand(operand, SizeByte, value & 0xFF);
    }
    cpu.instructionCycles += EaTime(EaClassOfOp(op), SizeByte) + (kind == 0 ? 4 : 8) + extra;
}

}  // namespace

void BitDynamic(M68KContext& cpu, uint16_t op) { BitOperation(cpu, op, cpu.d[RegX(op)], false); }

void BitStatic(M68KContext& cpu, uint16_t op) {
    const uint32_t number = cpu.NextWord();
    BitOperation(cpu, op, number, true);
}

void ImmediateToStatus(M68KContext& cpu, uint16_t op) {
    const uint32_t imm = cpu.NextWord();
    const uint32_t sr = cpu.StatusRegister();
    const bool ccr = Size(op) == 0;
    const uint32_t m = ccr ? 0xFF : 0xFFFF;
    uint32_t r;
    switch (RegX(op)) {
        case 0: r = sr | (imm & m); break;
        case 1: r = ccr ? (sr & (0xFF00 | imm)) : (sr & imm); break;
        default: r = sr ^ (imm & m); break;
    }
    if (ccr) {
        cpu.SetSR(uint16_t((sr & 0xFF00) | (r & 0x1F)));
    } else {
        cpu.SetSR(uint16_t(r & kSrImplemented));
    }
    cpu.instructionCycles += 20;
}

void Immediate(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = Size(op);
    const uint32_t imm = size == SizeLong ? cpu.NextLong() : (cpu.NextWord() & SizeMask[size]);
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), size);
    const uint32_t dst = cpu.ReadOperand(operand, size);
    const uint32_t which = RegX(op);
    const bool dn = Mode(op) == 0;
    const uint32_t ea = EaTime(EaClassOfOp(op), size);
    if (which == 6) {  // CMPI
        cpu.SubFlags(dst, imm, size, false, false, false);
        cpu.instructionCycles += dn ? (size == SizeLong ? 14 : 8) : ea + (size == SizeLong ? 12 : 8);
        return;
    }
    uint32_t r;
    switch (which) {
        case 0: r = dst | imm; cpu.LogicFlags(r, size); break;
        case 1: r = dst & imm; cpu.LogicFlags(r, size); break;
        case 2: r = cpu.SubFlags(dst, imm, size, false, false, true); break;
        case 3: r = cpu.AddFlags(dst, imm, size, false, false); break;
        default: r = dst ^ imm; cpu.LogicFlags(r, size); break;  // 5: EORI
    }
    cpu.WriteOperand(operand, size, r);
    cpu.instructionCycles += dn ? (size == SizeLong ? 16 : 8) : ea + (size == SizeLong ? 20 : 12);
}

}  // namespace quillmar::ops
