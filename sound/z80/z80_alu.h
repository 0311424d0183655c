#pragma once
// Flag arithmetic of the Z80, shared by the interpreter and translated code.
// Flags come from table lookups and bit arithmetic, no branch per flag.
#include "sound/z80/z80_context.h"
#include "sound/z80/z80_tables.h"

namespace quillmar {

inline void Z80Context::Alu8(int kind, uint8_t operand) {
    uint32_t a = regs[kRegA];
    uint32_t v = operand;
    uint32_t result;
    switch (kind) {
        case 0:  // ADD
        case 1:  // ADC
            result = a + v + (kind == 1 ? (f & kFlagC) : 0);
            regs[kRegA] = uint8_t(result);
            f = uint8_t((result & 0xA8) | (uint8_t(result) == 0 ? kFlagZ : 0) | ((a ^ v ^ result) & kFlagH) |
                        (((a ^ ~v) & (a ^ result) & 0x80) >> 5) | ((result >> 8) & kFlagC));
            return;
        case 2:  // SUB
        case 3:  // SBC
        case 7:  // CP: bits 5 and 3 from the operand, A kept
            result = a - v - (kind == 3 ? (f & kFlagC) : 0);
            f = uint8_t(((kind == 7 ? v : result) & 0x28) | (result & kFlagS) | (uint8_t(result) == 0 ? kFlagZ : 0) |
                        ((a ^ v ^ result) & kFlagH) | (((a ^ v) & (a ^ result) & 0x80) >> 5) | kFlagN |
                        ((result >> 8) & kFlagC));
            if (kind != 7) regs[kRegA] = uint8_t(result);
            return;
        case 4:  // AND
            regs[kRegA] = uint8_t(a & v);
            f = uint8_t(SzpTable[regs[kRegA]] | kFlagH);
            return;
        case 5:  // XOR
            regs[kRegA] = uint8_t(a ^ v);
            f = SzpTable[regs[kRegA]];
            return;
        default:  // OR
            regs[kRegA] = uint8_t(a | v);
            f = SzpTable[regs[kRegA]];
            return;
    }
}

inline void Z80Context::Add16(int target, uint16_t operand) {
    uint32_t t = GetPair(2, target);
    uint32_t result = t + operand;
    f = uint8_t((f & (kFlagS | kFlagZ | kFlagPV)) | ((result >> 8) & 0x28) | (((t ^ operand ^ result) >> 8) & kFlagH) |
                ((result >> 16) & kFlagC));
    SetPair(2, target, uint16_t(result));
}

inline void Z80Context::Adc16(uint16_t operand) {
    uint32_t hl = HL();
    uint32_t v = operand;
    uint32_t result = hl + v + (f & kFlagC);
    f = uint8_t(((result >> 8) & 0xA8) | ((result & 0xFFFF) == 0 ? kFlagZ : 0) | (((hl ^ v ^ result) >> 8) & kFlagH) |
                (((hl ^ ~v) & (hl ^ result) & 0x8000) >> 13) | ((result >> 16) & kFlagC));
    SetHL(uint16_t(result));
}

inline void Z80Context::Sbc16(uint16_t operand) {
    uint32_t hl = HL();
    uint32_t v = operand;
    uint32_t result = hl - v - (f & kFlagC);
    f = uint8_t(((result >> 8) & 0xA8) | ((result & 0xFFFF) == 0 ? kFlagZ : 0) | (((hl ^ v ^ result) >> 8) & kFlagH) |
                (((hl ^ v) & (hl ^ result) & 0x8000) >> 13) | kFlagN | ((result >> 16) & kFlagC));
    SetHL(uint16_t(result));
}

inline uint8_t Z80Context::Inc8(uint8_t value) {
    uint8_t result = uint8_t(value + 1);
    f = uint8_t((f & kFlagC) | (result & 0xA8) | (result == 0 ? kFlagZ : 0) | ((result & 0x0F) == 0 ? kFlagH : 0) |
                (value == 0x7F ? kFlagPV : 0));
    return result;
}

inline uint8_t Z80Context::Dec8(uint8_t value) {
    uint8_t result = uint8_t(value - 1);
    f = uint8_t((f & kFlagC) | (result & 0xA8) | (result == 0 ? kFlagZ : 0) | ((value & 0x0F) == 0 ? kFlagH : 0) |
                (value == 0x80 ? kFlagPV : 0) | kFlagN);
    return result;
}

inline void Z80Context::Bit(int bit, uint8_t value, uint8_t source) {
    uint8_t tested = uint8_t(value & (1u << bit));
    f = uint8_t((f & kFlagC) | kFlagH | (source & 0x28) | (tested & kFlagS) | (tested == 0 ? kFlagZ | kFlagPV : 0));
}

inline uint8_t Z80Context::RotateShift(int kind, uint8_t value) {
    uint8_t result, carry;
    switch (kind) {
        case 0:
            result = uint8_t(value << 1 | value >> 7);
            carry = value >> 7;
            break;  // RLC
        case 1:
            result = uint8_t(value >> 1 | value << 7);
            carry = value & 1;
            break;  // RRC
        case 2:
            result = uint8_t(value << 1 | (f & kFlagC));
            carry = value >> 7;
            break;  // RL
        case 3:
            result = uint8_t(value >> 1 | (f & kFlagC) << 7);
            carry = value & 1;
            break;  // RR
        case 4:
            result = uint8_t(value << 1);
            carry = value >> 7;
            break;  // SLA
        case 5:
            result = uint8_t(value >> 1 | (value & 0x80));
            carry = value & 1;
            break;  // SRA
        case 6:
            result = uint8_t(value << 1 | 1);
            carry = value >> 7;
            break;  // SLL
        default:
            result = uint8_t(value >> 1);
            carry = value & 1;
            break;  // SRL
    }
    f = uint8_t(SzpTable[result] | carry);
    return result;
}

inline void Z80Context::RotateA(int kind) {
    uint8_t a = regs[kRegA];
    uint8_t result, carry;
    switch (kind) {
        case 0:
            result = uint8_t(a << 1 | a >> 7);
            carry = a >> 7;
            break;  // RLCA
        case 1:
            result = uint8_t(a >> 1 | a << 7);
            carry = a & 1;
            break;  // RRCA
        case 2:
            result = uint8_t(a << 1 | (f & kFlagC));
            carry = a >> 7;
            break;  // RLA
        default:
            result = uint8_t(a >> 1 | (f & kFlagC) << 7);
            carry = a & 1;
            break;  // RRA
    }
    regs[kRegA] = result;
    f = uint8_t((f & (kFlagS | kFlagZ | kFlagPV)) | (result & 0x28) | carry);
}

inline bool Z80Context::BlockTransfer(int step, bool repeat) {
    uint16_t hl = HL(), de = DE();
    uint8_t v = Read8(hl);
    Write8(de, v);
    SetHL(uint16_t(hl + step));
    SetDE(uint16_t(de + step));
    uint16_t bc = uint16_t(BC() - 1);
    SetBC(bc);
    uint8_t n = uint8_t(v + regs[kRegA]);
    f = uint8_t((f & (kFlagS | kFlagZ | kFlagC)) | (bc != 0 ? kFlagPV : 0) | ((n & 0x02) << 4) | (n & kFlag3));
    return repeat && bc != 0;
}

inline void Z80Context::ExAf() {
    uint8_t a = regs[kRegA];
    regs[kRegA] = altRegs[kRegA];
    altRegs[kRegA] = a;
    uint8_t t = f;
    f = altF;
    altF = t;
}

inline void Z80Context::Exx() {
    for (int k = 0; k < 6; ++k) {
        uint8_t t = regs[k];
        regs[k] = altRegs[k];
        altRegs[k] = t;
    }
}

}  // namespace quillmar
