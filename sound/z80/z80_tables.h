#pragma once
// Constant tables of the Z80: flag bytes by value and base T-states by opcode.
#include <array>
#include <cstdint>

namespace quillmar {

// Flag masks of F.
inline constexpr uint8_t kFlagS = 0x80;
inline constexpr uint8_t kFlagZ = 0x40;
inline constexpr uint8_t kFlag5 = 0x20;
inline constexpr uint8_t kFlagH = 0x10;
inline constexpr uint8_t kFlag3 = 0x08;
inline constexpr uint8_t kFlagPV = 0x04;
inline constexpr uint8_t kFlagN = 0x02;
inline constexpr uint8_t kFlagC = 0x01;

constexpr std::array<uint8_t, 256> MakeSzpTable() {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int bits = 0;
        for (int b = 0; b < 8; ++b) bits += (v >> b) & 1;
        t[v] = uint8_t((v & 0xA8) | (v == 0 ? kFlagZ : 0) | ((bits & 1) == 0 ? kFlagPV : 0));
    }
    return t;
}

// S, Z, bits 5 and 3 and even parity of a byte.
inline constexpr std::array<uint8_t, 256> SzpTable = MakeSzpTable();

// Base T-states of the unprefixed opcodes: not-taken counts for conditional
// branches, 0 for the prefixes (they charge their own).
inline constexpr std::array<uint8_t, 256> Z80CycleTable = {
    //       0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
    /* 0 */ 4, 10, 7,  6,  4,  4,  7,  4,  4,  11, 7,  6,  4,  4,  7, 4,
    /* 1 */ 8, 10, 7,  6,  4,  4,  7,  4,  12, 11, 7,  6,  4,  4,  7, 4,
    /* 2 */ 7, 10, 16, 6,  4,  4,  7,  4,  7,  11, 16, 6,  4,  4,  7, 4,
    /* 3 */ 7, 10, 13, 6,  11, 11, 10, 4,  7,  11, 13, 6,  4,  4,  7, 4,
    /* 4 */ 4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,
    /* 5 */ 4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,
    /* 6 */ 4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,
    /* 7 */ 7, 7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7, 4,
    /* 8 */ 4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,
    /* 9 */ 4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,
    /* A */ 4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,
    /* B */ 4, 4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7, 4,
    /* C */ 5, 10, 10, 10, 10, 11, 7,  11, 5,  10, 10, 0,  10, 17, 7, 11,
    /* D */ 5, 10, 10, 11, 10, 11, 7,  11, 5,  4,  10, 11, 10, 0,  7, 11,
    /* E */ 5, 10, 10, 19, 10, 11, 7,  11, 5,  4,  10, 4,  10, 0,  7, 11,
    /* F */ 5, 10, 10, 4,  10, 11, 7,  11, 5,  6,  10, 4,  10, 0,  7, 11,
};

// IM n of ED 46/4E/56/5E/66/6E/76/7E, by opcode bits 3-5; the undocumented
// "IM 0/1" forms act as IM 0.
inline constexpr std::array<uint8_t, 8> Z80InterruptModeMap = {0, 0, 1, 2, 0, 0, 1, 2};

}  // namespace quillmar
