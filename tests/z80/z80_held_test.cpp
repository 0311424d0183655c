// The registers a translated routine holds: BC, DE and HL as pairs, each
// 8-bit half read and written in place, taken from and put back where the
// context keeps them; EXX and EX AF,AF' against the alternate set.
#include <gtest/gtest.h>

#include "sound/z80/z80_flat_bus.h"
#include "sound/z80/z80_held.h"

namespace quillmar::testing {
namespace {

constexpr uint8_t kStart[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0x77};  // B C D E H L - A
constexpr uint8_t kAlternate[8] = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0, 0x87};

struct HeldFixture {
    Z80FlatBus bus;
    Z80Context z;
    HeldFixture() {
        z.bus = &bus;
        for (int k = 0; k < 8; ++k) {
            z.regs[k] = kStart[k];
            z.altRegs[k] = kAlternate[k];
        }
        z.f = 0xC5;
        z.altF = 0x3A;
    }
};

TEST(Z80Held, EachRegisterIsWrittenAloneAndGoesBackWhereTheContextKeepsIt) {
    for (int code : {kRegB, kRegC, kRegD, kRegE, kRegH, kRegL, kRegA}) {
        SCOPED_TRACE(code);
        HeldFixture t;
        Z80Held h(t.z);
        for (int k : {kRegB, kRegC, kRegD, kRegE, kRegH, kRegL, kRegA}) EXPECT_EQ(h.Reg(k), kStart[k]);
        h.Reg(code) = 0xA0;
        uint8_t expected[8];
        for (int k = 0; k < 8; ++k) expected[k] = k == code ? 0xA0 : kStart[k];
        for (int k : {kRegB, kRegC, kRegD, kRegE, kRegH, kRegL, kRegA}) EXPECT_EQ(h.Reg(k), expected[k]) << k;
        EXPECT_EQ(h.BC(), expected[kRegB] << 8 | expected[kRegC]);
        EXPECT_EQ(h.DE(), expected[kRegD] << 8 | expected[kRegE]);
        EXPECT_EQ(h.HL(), expected[kRegH] << 8 | expected[kRegL]);
        h.Reg(kRegA) = h.Reg(code);  // a copy of the value, not of the place
        h.Reg(code) = 0x5A;
        EXPECT_EQ(h.Reg(kRegA), code == kRegA ? 0x5A : 0xA0);
        h.Store();
        expected[code] = 0x5A;
        if (code != kRegA) expected[kRegA] = 0xA0;
        for (int k : {kRegB, kRegC, kRegD, kRegE, kRegH, kRegL, kRegA}) EXPECT_EQ(t.z.regs[k], expected[k]) << k;
    }
}

// DJNZ's step: B alone, through zero.
TEST(Z80Held, DecrementingBLeavesC) {
    HeldFixture t;
    t.z.regs[kRegB] = 1;
    t.z.regs[kRegC] = 0x00;
    Z80Held h(t.z);
    EXPECT_EQ(h.DecrementB(), 0);
    EXPECT_EQ(h.DecrementB(), 0xFF);
    EXPECT_EQ(h.BC(), 0xFF00);
}

TEST(Z80Held, ExchangesSwapWithTheAlternateSet) {
    HeldFixture t;
    Z80Held h(t.z);
    h.SetHL(0xBEEF);
    h.Exx();
    EXPECT_EQ(h.BC(), 0x8182);
    EXPECT_EQ(h.DE(), 0x8384);
    EXPECT_EQ(h.HL(), 0x8586);
    EXPECT_EQ(h.Reg(kRegA), 0x77);  // not swapped by EXX
    h.ExAf();
    EXPECT_EQ(h.Reg(kRegA), 0x87);
    EXPECT_EQ(h.f, 0x3A);
    h.Store();
    const uint8_t alternate[8] = {0x11, 0x22, 0x33, 0x44, 0xBE, 0xEF, 0, 0x77};
    for (int k : {kRegB, kRegC, kRegD, kRegE, kRegH, kRegL, kRegA}) EXPECT_EQ(t.z.altRegs[k], alternate[k]) << k;
    EXPECT_EQ(t.z.altF, 0xC5);
    EXPECT_EQ(t.z.regs[kRegB], 0x81);
    EXPECT_EQ(t.z.regs[kRegL], 0x86);
}

}  // namespace
}  // namespace quillmar::testing
