#pragma once
// Flag arithmetic of the Z80: each rule takes F by reference and values, and
// returns the result, so the interpreter's context and translated routines'
// held registers share them. Flags come from table lookups and bit
// arithmetic, no branch per flag.
#include <cstdint>

#include "sound/z80/z80_tables.h"

namespace quillmar {

// ALU kind 0-7 (ADD ADC SUB SBC AND XOR OR CP) of A and an operand: the new A.
[[gnu::always_inline]] inline uint8_t Z80Alu8(uint8_t& f, int kind, uint8_t a8, uint8_t operand) {
    const uint32_t a = a8, v = operand;
    uint32_t result;
    switch (kind) {
        case 0:  // ADD
        case 1:  // ADC
            result = a + v + (kind == 1 ? (f & kFlagC) : 0);
            f = uint8_t((result & 0xA8) | (uint8_t(result) == 0 ? kFlagZ : 0) | ((a ^ v ^ result) & kFlagH) |
                        (((a ^ ~v) & (a ^ result) & 0x80) >> 5) | ((result >> 8) & kFlagC));
            return uint8_t(result);
        case 2:  // SUB
        case 3:  // SBC
        case 7:  // CP: bits 5 and 3 from the operand, A kept
            result = a - v - (kind == 3 ? (f & kFlagC) : 0);
            f = uint8_t(((kind == 7 ? v : result) & 0x28) | (result & kFlagS) | (uint8_t(result) == 0 ? kFlagZ : 0) |
                        ((a ^ v ^ result) & kFlagH) | (((a ^ v) & (a ^ result) & 0x80) >> 5) | kFlagN |
                        ((result >> 8) & kFlagC));
            return kind == 7 ? a8 : uint8_t(result);
        case 4:  // AND
            result = a & v;
            f = uint8_t(SzpTable[result] | kFlagH);
            return uint8_t(result);
        case 5:  // XOR
            result = a ^ v;
            f = SzpTable[result];
            return uint8_t(result);
        default:  // OR
            result = a | v;
            f = SzpTable[result];
            return uint8_t(result);
    }
}

// ADD HL,rr (or IX, IY): S, Z and P/V kept.
[[gnu::always_inline]] inline uint16_t Z80Add16(uint8_t& f, uint16_t target, uint16_t operand) {
    const uint32_t t = target, result = t + operand;
    f = uint8_t((f & (kFlagS | kFlagZ | kFlagPV)) | ((result >> 8) & 0x28) | (((t ^ operand ^ result) >> 8) & kFlagH) |
                ((result >> 16) & kFlagC));
    return uint16_t(result);
}

[[gnu::always_inline]] inline uint16_t Z80Adc16(uint8_t& f, uint16_t target, uint16_t operand) {
    const uint32_t hl = target, v = operand;
    const uint32_t result = hl + v + (f & kFlagC);
    f = uint8_t(((result >> 8) & 0xA8) | ((result & 0xFFFF) == 0 ? kFlagZ : 0) | (((hl ^ v ^ result) >> 8) & kFlagH) |
                (((hl ^ ~v) & (hl ^ result) & 0x8000) >> 13) | ((result >> 16) & kFlagC));
    return uint16_t(result);
}

[[gnu::always_inline]] inline uint16_t Z80Sbc16(uint8_t& f, uint16_t target, uint16_t operand) {
    const uint32_t hl = target, v = operand;
    const uint32_t result = hl - v - (f & kFlagC);
    f = uint8_t(((result >> 8) & 0xA8) | ((result & 0xFFFF) == 0 ? kFlagZ : 0) | (((hl ^ v ^ result) >> 8) & kFlagH) |
                (((hl ^ v) & (hl ^ result) & 0x8000) >> 13) | kFlagN | ((result >> 16) & kFlagC));
    return uint16_t(result);
}

[[gnu::always_inline]] inline uint8_t Z80Inc8(uint8_t& f, uint8_t value) {
    const uint8_t result = uint8_t(value + 1);
    f = uint8_t((f & kFlagC) | (result & 0xA8) | (result == 0 ? kFlagZ : 0) | ((result & 0x0F) == 0 ? kFlagH : 0) |
                (value == 0x7F ? kFlagPV : 0));
    return result;
}

[[gnu::always_inline]] inline uint8_t Z80Dec8(uint8_t& f, uint8_t value) {
    const uint8_t result = uint8_t(value - 1);
    f = uint8_t((f & kFlagC) | (result & 0xA8) | (result == 0 ? kFlagZ : 0) | ((value & 0x0F) == 0 ? kFlagH : 0) |
                (value == 0x80 ? kFlagPV : 0) | kFlagN);
    return result;
}

// BIT: bits 5 and 3 come from source (the operand, or an address's high byte).
[[gnu::always_inline]] inline void Z80Bit(uint8_t& f, int bit, uint8_t value, uint8_t source) {
    const uint8_t tested = uint8_t(value & (1u << bit));
    f = uint8_t((f & kFlagC) | kFlagH | (source & 0x28) | (tested & kFlagS) | (tested == 0 ? kFlagZ | kFlagPV : 0));
}

// The CB group's rotate or shift kind 0-7 (RLC RRC RL RR SLA SRA SLL SRL).
[[gnu::always_inline]] inline uint8_t Z80RotateShift(uint8_t& f, int kind, uint8_t value) {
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

// RLCA RRCA RLA RRA (kind 0-3): S, Z and P/V kept.
[[gnu::always_inline]] inline uint8_t Z80RotateA(uint8_t& f, int kind, uint8_t a) {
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
    f = uint8_t((f & (kFlagS | kFlagZ | kFlagPV)) | (result & 0x28) | carry);
    return result;
}

// LDI/LDD's flags: the byte moved, A, and BC after its decrement.
[[gnu::always_inline]] inline void Z80BlockTransferFlags(uint8_t& f, uint8_t moved, uint8_t a, uint16_t bc) {
    const uint8_t n = uint8_t(moved + a);
    f = uint8_t((f & (kFlagS | kFlagZ | kFlagC)) | (bc != 0 ? kFlagPV : 0) | ((n & 0x02) << 4) | (n & kFlag3));
}

}  // namespace quillmar
