// The model against a literal, step-by-step reference on random register
// programs, from quiet settings to ones that wrap every sum.
#include <gtest/gtest.h>

#include <random>

#include "tests/qsound/qsound_fixture.h"
#include "tests/qsound/reference_model.h"

using quillmar::QSound;
using namespace qsound_test;

namespace {

// One random run. The name and seed appear in failure messages, so a failing run can be found and
// repeated.
struct Program {
    const char* what;
    uint32_t seed;
    bool loud;  // extreme volumes, sends and feedback
};

// Picks data that suits the register, so that quiet programs stay in plausible ranges while loud
// ones use all 16 bits for rates, volumes, sends and feedback.
uint16_t RandomData(std::mt19937& rng, uint8_t reg, bool loud) {
    auto any = [&] { return uint16_t(rng()); };
    auto near = [&](int lo, int hi) { return uint16_t(std::uniform_int_distribution<int>(lo, hi)(rng)); };
    if (reg < 0x80) {
        switch (reg & 7) {
            // The ROM has 0x30000 bytes, so banks 0 to 2 lie inside it and bank 3 past its end,
            // where the reference reads 0. The top bit is set half the time and must not affect
            // the address.
            case 0: return near(0, 3) | (rng() & 1 ? 0x8000 : 0);  // banks, some past the ROM
            case 1: return near(0, 0xFFFF);
            case 2: return loud ? any() : near(0, 0x3000);
            case 3: return any();
            case 4: return near(0, 0x200);
            case 5: return rng() % 4 == 0 ? any() : near(0x100, 0x7FFF);
            case 6: return loud ? any() : near(0, 0x4000);
            default: return any();
        }
    }
    // Goes past both ends of the effective range, 0x110 to 0x130, so the clamp is exercised too.
    if (reg < 0x90) return near(0x100, 0x140);
    if (reg == 0x93 || (reg >= 0xBA && reg <= 0xC9)) return loud ? any() : near(0, 0x2000);
    // The reference subtracts 1364, or 1340 with the program flag set, and clamps to 0 to 1024:
    // 1300 turns the echo off and 2500 reaches the maximum.
    if (reg == 0xD9) return near(1300, 2500);
    // The two values that make the reference reset itself when it next checks the select, on every
    // sixth non-silent frame.
    if (reg == 0xE3) return rng() % 2 ? 0x288 : 0x61A;
    return any();
}

// Seven draws in ten hit the voice registers, one the pans, one the sends and one the rare list,
// in which 0x91 and 0xFF are registers that do nothing.
uint8_t RandomRegister(std::mt19937& rng) {
    switch (rng() % 10) {
        case 0: return uint8_t(0x80 + rng() % 16);
        case 1: return uint8_t(0xBA + rng() % 16);
        case 2: {
            const uint8_t rare[] = {0x93, 0xD9, 0xD9, 0xE3, 0x91, 0xFF};
            return rare[rng() % 6];
        }
        default: return uint8_t(rng() % 0x80);
    }
}

}  // namespace

TEST(QSoundReference, RandomProgramsMatchFrameByFrame) {
    const Program programs[] = {
        {"quiet", 1, false}, {"quiet", 2, false}, {"quiet", 3, false},
        {"loud", 11, true},  {"loud", 12, true},  {"loud", 13, true},
    };
    std::mt19937 romRng(99);
    auto rom = MakeRom(0x30000, [&](size_t) { return romRng(); });
    for (const Program& p : programs) {
        std::mt19937 rng(p.seed);
        QSound model(rom.data(), rom.size());
        // Copied before any write, so both sides start from the same state.
        QSound reference = model;
        for (int frame = 0; frame < 20000; ++frame) {
            // A burst of writes now and then, as a sound program's tick would make.
            if (rng() % 16 == 0) {
                int writes = 1 + int(rng() % 24);
                for (int w = 0; w < writes; ++w) {
                    uint8_t reg = RandomRegister(rng);
                    uint16_t data = RandomData(rng, reg, p.loud);
                    // The skip comes after the data is drawn and before either side is written, so
                    // the two always receive the same writes.
                    if (reg == 0xE3 && rng() % 8 != 0) continue;  // program resets stay rare
                    WriteRegister(model, reg, data);
                    ReferenceWriteRegister(reference, reg, data);
                }
            }
            int16_t a[2], b[2];
            model.RenderSample(a);
            ReferenceRender(reference, b);
            // Fatal, because once the outputs differ the later frames would only repeat the
            // failure.
            ASSERT_EQ(a[0], b[0]) << p.what << " seed " << p.seed << " frame " << frame;
            ASSERT_EQ(a[1], b[1]) << p.what << " seed " << p.seed << " frame " << frame;
        }
        // Finds differences in state that never reached the output.
        EXPECT_EQ(StateBytes(model), StateBytes(reference)) << p.what << " seed " << p.seed;
    }
}
