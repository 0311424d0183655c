// Flag arithmetic: the documented edge cases, and ADD/SUB against a plain
// signed/unsigned reference over every byte pair.
#include <gtest/gtest.h>

#include "core/m68k/m68k_flags.h"

namespace {

using namespace quillmar;

// Expected flags in the order C, V, Z, N, X, so {0, 1, 0, 1, 0} means V and N set and the other
// three clear.
struct Flags {
    int c, v, z, n, x;
};

void ExpectFlags(const M68KContext& cpu, Flags f, const char* what) {
    // The failing lines lie in this helper, so the trace is what ties a failure to its case.
    SCOPED_TRACE(what);
    EXPECT_EQ(cpu.flagC, f.c);
    EXPECT_EQ(cpu.flagV, f.v);
    EXPECT_EQ(cpu.flagZ, f.z);
    EXPECT_EQ(cpu.flagN, f.n);
    EXPECT_EQ(cpu.flagX, f.x);
}

TEST(M68KFlags, AddAndSubtractEdgeCases) {
    M68KContext cpu;
    // 127 + 1 = 128 does not fit a signed byte, so V and N are set, while no carry leaves bit 7.
    // The fourth argument adds X in and the fifth makes Z sticky; both are off here.
    EXPECT_EQ(cpu.AddFlags(0x7F, 0x01, SizeByte, false, false), 0x80u);
    ExpectFlags(cpu, {0, 1, 0, 1, 0}, "0x7F + 1");
    EXPECT_EQ(cpu.AddFlags(0xFF, 0x01, SizeByte, false, false), 0u);
    ExpectFlags(cpu, {1, 0, 1, 0, 1}, "0xFF + 1");

    // The add above left X at 1. It is cleared so that the borrow of 0 - 1 would show if it
    // reached X while the last argument, which lets SubFlags write X, is false.
    cpu.flagX = 0;
    EXPECT_EQ(cpu.SubFlags(0, 1, SizeByte, false, false, false), 0xFFu);
    ExpectFlags(cpu, {1, 0, 0, 1, 0}, "0 - 1 keeps X");
    EXPECT_EQ(cpu.SubFlags(0, 1, SizeByte, false, false, true), 0xFFu);
    EXPECT_EQ(cpu.flagX, 1);
    // -128 - 1 = -129 is below the signed byte range, so V is set although the result 0x7F looks
    // positive.
    EXPECT_EQ(cpu.SubFlags(0x80, 0x01, SizeByte, false, false, true), 0x7Fu);
    EXPECT_EQ(cpu.flagV, 1);
}

TEST(M68KFlags, StickyZeroOfExtendedForms) {
    M68KContext cpu;
    // Sticky Z can be cleared but not set, so that after a chain of extended adds it tells whether
    // the whole number was zero. Both starting values must therefore survive a zero result.
    for (int z : {0, 1}) {
        cpu.flagZ = uint8_t(z);
        // X is added in here, so a leftover 1 would make the sum 1 instead of 0.
        cpu.flagX = 0;
        EXPECT_EQ(cpu.AddFlags(0, 0, SizeLong, true, true), 0u);
        EXPECT_EQ(cpu.flagZ, z) << "zero result keeps Z";
    }
    cpu.flagZ = 1;
    cpu.AddFlags(1, 0, SizeWord, true, true);
    EXPECT_EQ(cpu.flagZ, 0) << "non-zero result clears Z";
}

// Every byte pair, with and without X, against plain integer arithmetic.
TEST(M68KFlags, AddSubMatchReferenceOnEveryBytePair) {
    M68KContext cpu;
    for (int useX = 0; useX < 2; ++useX) {
        for (int dst = 0; dst < 256; ++dst) {
            for (int src = 0; src < 256; ++src) {
                // X follows the lowest bit of dst ^ src, so both values occur in each pass; with
                // useX off, a set X must not change the sum. It is copied to x before the call,
                // because AddFlags overwrites it.
                cpu.flagX = uint8_t((dst ^ src) & 1);
                const int x = useX ? cpu.flagX : 0;
                // The high bytes 0xAB and 0xCD lie outside the byte size and must reach neither
                // the result nor the flags.
                const uint32_t r =
                    cpu.AddFlags(uint32_t(dst) | 0xAB00u, uint32_t(src) | 0xCD00u, SizeByte, useX, false);
                // The unsigned sum decides C and the signed one V. For 0x7F + 0x01 both are 128,
                // giving C = 0 and V = 1; for 0xFF + 0x01 they are 256 and 0, giving C = 1 and V =
                // 0.
                const int sum = dst + src + x;
                const int ssum = int8_t(dst) + int8_t(src) + x;
                ASSERT_EQ(r, uint32_t(sum & 0xFF));
                ASSERT_EQ(cpu.flagC, sum > 0xFF);
                ASSERT_EQ(cpu.flagX, cpu.flagC);
                ASSERT_EQ(cpu.flagV, ssum < -128 || ssum > 127);
                ASSERT_EQ(cpu.flagN, (sum & 0x80) != 0);
                ASSERT_EQ(cpu.flagZ, (sum & 0xFF) == 0);

                // The addition has replaced X with its carry, so the subtraction needs it set up
                // again.
                cpu.flagX = uint8_t((dst ^ src) & 1);
                const int bx = useX ? cpu.flagX : 0;
                const uint32_t d = cpu.SubFlags(uint32_t(dst), uint32_t(src), SizeByte, useX, false, true);
                const int diff = dst - src - bx;
                const int sdiff = int8_t(dst) - int8_t(src) - bx;
                ASSERT_EQ(d, uint32_t(diff & 0xFF));
                ASSERT_EQ(cpu.flagC, diff < 0);
                ASSERT_EQ(cpu.flagX, cpu.flagC);
                ASSERT_EQ(cpu.flagV, sdiff < -128 || sdiff > 127);
            }
        }
    }
}

TEST(M68KFlags, LongCarryAndOverflow) {
    M68KContext cpu;
    // The carry out of bit 31 does not fit in the 32-bit result, so it shows only in C and X.
    EXPECT_EQ(cpu.AddFlags(0xFFFFFFFF, 1, SizeLong, false, false), 0u);
    ExpectFlags(cpu, {1, 0, 1, 0, 1}, "long carry");
    EXPECT_EQ(cpu.SubFlags(0x80000000, 1, SizeLong, false, false, true), 0x7FFFFFFFu);
    ExpectFlags(cpu, {0, 1, 0, 0, 0}, "long overflow");
}

// Operands are packed decimal, and the subtraction is dst - src - X. The expected c also stands
// for X, since decimal arithmetic writes both alike.
struct BcdCase {
    bool add;
    uint8_t src, dst;
    int xIn, zIn;
    uint8_t result;
    int c, z;
};

TEST(M68KFlags, DecimalArithmetic) {
    const BcdCase cases[] = {
        {true, 0x38, 0x45, 0, 0, 0x83, 0, 0},                                          // 45 + 38
        {true, 0x01, 0x99, 0, 1, 0x00, 1, 1},                                          // 99 + 1 wraps, Z kept
        {true, 0x01, 0x99, 0, 0, 0x00, 1, 0},  {false, 0x01, 0x00, 0, 0, 0x99, 1, 0},  // 0 - 1
        {false, 0x00, 0x00, 0, 1, 0x00, 0, 1},                                         // NBCD 0, X = 0
        {false, 0x00, 0x00, 1, 1, 0x99, 1, 0},                                         // NBCD 0, X = 1
    };
    for (const BcdCase& k : cases) {
        M68KContext cpu;
        cpu.flagX = uint8_t(k.xIn);
        cpu.flagZ = uint8_t(k.zIn);
        // V starts at 1 so that a write of 0 by BcdArith would be noticed.
        cpu.flagV = 1;
        EXPECT_EQ(cpu.BcdArith(k.add, k.src, k.dst), k.result);
        EXPECT_EQ(cpu.flagC, k.c);
        EXPECT_EQ(cpu.flagX, k.c);
        EXPECT_EQ(cpu.flagZ, k.z);
        EXPECT_EQ(cpu.flagV, 1) << "V untouched";
    }
}

struct ShiftCase {
    const char* name;
    ShiftKind kind;
    bool left;
    uint32_t value, count;
    SizeIndex size;
    int xIn;
    uint32_t result;
    Flags flags;
};

TEST(M68KFlags, ShiftsAndRotates) {
    // ASL.B by 2 takes 0x60 to 0xC0 and then 0x80: the sign changes only in the first step, yet V
    // must stay set. LSR.L by 33 shifts a 0 out last, so C and X end at 0 although X began at 1.
    // ROXR.B turns a ring of nine bits, the byte plus X, so a count of 9 restores both.
    const ShiftCase cases[] = {
        {"ASL.B 1 of 0x40", ShiftArithmetic, true, 0x40, 1, SizeByte, 0, 0x80, {0, 1, 0, 1, 0}},
        {"ASR.W 1 of 0x8001", ShiftArithmetic, false, 0x8001, 1, SizeWord, 0, 0xC000, {1, 0, 0, 1, 1}},
        {"ROXL.B 1 of 0x80", ShiftRotateExtend, true, 0x80, 1, SizeByte, 0, 0, {1, 0, 1, 0, 1}},
        {"ROL.B 1 of 0x80", ShiftRotate, true, 0x80, 1, SizeByte, 0, 0x01, {1, 0, 0, 0, 0}},
        {"ROXR 0 keeps C = X", ShiftRotateExtend, false, 0x55, 0, SizeByte, 1, 0x55, {1, 0, 0, 0, 1}},
        {"LSR 0 clears C", ShiftLogical, false, 0x55, 0, SizeByte, 1, 0x55, {0, 0, 0, 0, 1}},
        {"LSR.L 32 of ~0", ShiftLogical, false, 0xFFFFFFFF, 32, SizeLong, 0, 0, {1, 0, 1, 0, 1}},
        {"LSR.L 33 of ~0", ShiftLogical, false, 0xFFFFFFFF, 33, SizeLong, 1, 0, {0, 0, 1, 0, 0}},
        {"ASL.B 2 of 0x60", ShiftArithmetic, true, 0x60, 2, SizeByte, 0, 0x80, {1, 1, 0, 1, 1}},
        {"ASR.B 9 of 0x80", ShiftArithmetic, false, 0x80, 9, SizeByte, 0, 0xFF, {1, 0, 0, 1, 1}},
        {"ROR.W 17 of 1", ShiftRotate, false, 1, 17, SizeWord, 0, 0x8000, {1, 0, 0, 1, 0}},
        {"ROXR.B 9 is identity", ShiftRotateExtend, false, 0x5A, 9, SizeByte, 0, 0x5A, {0, 0, 0, 0, 0}},
    };
    for (const ShiftCase& k : cases) {
        M68KContext cpu;
        // X must be loaded before the call: the ROX forms shift it in, and a count of 0 leaves it
        // as it was.
        cpu.flagX = uint8_t(k.xIn);
        EXPECT_EQ(cpu.ShiftFlags(k.kind, k.left, k.value, k.count, k.size), k.result) << k.name;
        ExpectFlags(cpu, k.flags, k.name);
    }
}

// ROL and ROR by any count agree with a rotate computed in one go.
TEST(M68KFlags, RotateMatchesClosedForm) {
    M68KContext cpu;
    const uint32_t value = 0x9E3779B9;
    for (uint32_t count = 1; count < 64; ++count) {
        // A count of 32 gives k = 0, where the formula would shift by 32, which C++ leaves
        // undefined for a 32-bit value; the value itself is then the answer.
        const uint32_t k = count % 32;
        const uint32_t left = k ? (value << k) | (value >> (32 - k)) : value;
        const uint32_t right = k ? (value >> k) | (value << (32 - k)) : value;
        EXPECT_EQ(cpu.ShiftFlags(ShiftRotate, true, value, count, SizeLong), left) << count;
        // The last bit a left rotate moves out arrives in bit 0, so C equals that bit even after a
        // full turn; for a right rotate it is bit 31.
        EXPECT_EQ(cpu.flagC, left & 1);
        EXPECT_EQ(cpu.ShiftFlags(ShiftRotate, false, value, count, SizeLong), right) << count;
        EXPECT_EQ(cpu.flagC, right >> 31);
    }
}

}  // namespace

namespace {

// MOVEM's and the multiplies' times count bits of a mask or operand: the count
// must be right for every 16-bit value, against a plain loop.
TEST(M68KFlags, RegisterMaskBitCountOnEveryMask) {
    // The counter is wider than the mask, since a 16-bit one would wrap at 0xFFFF and never end
    // the loop.
    for (uint32_t mask = 0; mask <= 0xFFFF; ++mask) {
        uint32_t expected = 0;
        for (uint32_t bit = 0; bit < 16; ++bit) expected += (mask >> bit) & 1;
        ASSERT_EQ(quillmar::PopCount16(uint16_t(mask)), expected) << mask;
    }
}

}  // namespace
