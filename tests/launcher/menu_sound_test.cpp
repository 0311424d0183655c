/*
 * Checks the WAV data that SynthesizeMenuSound builds in memory for each kind of menu sound. Small
 * readers take little-endian numbers and samples straight from the bytes, with the samples
 * starting after a 44 byte header. The tests go from the header fields to the loudness limits and
 * the volume's effect, then to one sample computed by hand. No sound is played.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "launcher/core/menu_sound.h"

namespace launcher {
namespace {

std::uint32_t U32(const MenuSound& s, std::size_t at) {
    // The top byte is widened first, because a value of 128 or more shifted by 24 would not fit a
    // signed int.
    return s.bytes[at] | s.bytes[at + 1] << 8 | s.bytes[at + 2] << 16 | std::uint32_t(s.bytes[at + 3]) << 24;
}
std::uint16_t U16(const MenuSound& s, std::size_t at) { return std::uint16_t(s.bytes[at] | s.bytes[at + 1] << 8); }
std::int16_t Sample(const MenuSound& s, std::size_t i) { return static_cast<std::int16_t>(U16(s, 44 + 2 * i)); }

int Peak(const MenuSound& s) {
    int peak = 0;
    for (std::size_t i = 0; i < (s.bytes.size() - 44) / 2; ++i) peak = std::max(peak, std::abs(int(Sample(s, i))));
    return peak;
}

const MenuSoundKind kKinds[] = {MenuSoundKind::Focus, MenuSoundKind::Click, MenuSoundKind::Back, MenuSoundKind::Launch};

TEST(MenuSound, SizesAndHeader) {
    // One size for each entry of kKinds, in the same order. 5336 bytes hold (5336 - 44) / 2 = 2646
    // samples, which is 0.12 seconds at 22050 a second.
    const std::size_t sizes[] = {2028, 5336, 4012, 14156};
    for (int k = 0; k < 4; ++k) {
        const MenuSound s = SynthesizeMenuSound(kKinds[k], 25);
        ASSERT_EQ(s.bytes.size(), sizes[k]);
        const std::uint32_t n = (sizes[k] - 44) / 2;
        EXPECT_EQ(std::memcmp(s.bytes.data(), "RIFF", 4), 0);
        EXPECT_EQ(U32(s, 4), 36 + 2 * n);
        EXPECT_EQ(std::memcmp(s.bytes.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(U32(s, 16), 16u);
        EXPECT_EQ(U16(s, 20), 1);
        EXPECT_EQ(U16(s, 22), 1);
        EXPECT_EQ(U32(s, 24), 22050u);
        EXPECT_EQ(U32(s, 28), 44100u);
        EXPECT_EQ(U16(s, 32), 2);
        EXPECT_EQ(U16(s, 34), 16);
        EXPECT_EQ(std::memcmp(s.bytes.data() + 36, "data", 4), 0);
        EXPECT_EQ(U32(s, 40), 2 * n);
    }
}

TEST(MenuSound, FirstSamplesAndPeaks) {
    for (MenuSoundKind kind : kKinds) {
        const MenuSound full = SynthesizeMenuSound(kind, 100);
        EXPECT_EQ(Sample(full, 0), 0);
        // Full volume is 0.3 of full scale before the envelope: a little under 27 %.
        EXPECT_LE(Peak(full), 8700);
        EXPECT_GE(Peak(full), 7000);
        // The volume scales the samples: half the volume, half the peak.
        EXPECT_NEAR(Peak(SynthesizeMenuSound(kind, 50)), Peak(full) / 2.0, 1.0);
        // Out-of-range volumes are clamped.
        EXPECT_EQ(SynthesizeMenuSound(kind, 250).bytes, full.bytes);
    }
}

TEST(MenuSound, SilentAtVolumeZero) {
    for (MenuSoundKind kind : kKinds) {
        EXPECT_EQ(Peak(SynthesizeMenuSound(kind, 0)), 0);
        EXPECT_EQ(Peak(SynthesizeMenuSound(kind, -3)), 0);
    }
}

// The phase steps before every sample, so the second sample holds two steps.
TEST(MenuSound, SecondSampleOfTheClick) {
    const double t = 1.0 / 22050, d = 0.12;
    // The factor 2 stands for the two phase steps, at 660 Hz.
    const double phase = 2 * 660.0 * 6.283185307179586 / 22050;
    const double wave = (0.15 * std::sin(2 * phase) + std::sin(phase)) * 0.85;
    // The level rises in a straight line over the first 4 ms, which is why the first sample, at
    // time 0, is zero.
    const double expected = 1.0 * (t / 0.004) * (1 - 0.5 * t / d) * wave * 0.3 * 32767;
    EXPECT_EQ(Sample(SynthesizeMenuSound(MenuSoundKind::Click, 100), 1), std::lround(expected));
}

}  // namespace
}  // namespace launcher
