// The dump's rate converter against the sound it stands for: a sine made at
// one rate, converted, is the same sine made at the other.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "soundtrack/rate_converter.h"

namespace {

// Stereo: 660 Hz on the left, 440 Hz on the right, from frame 0.
std::vector<float> Tone(int32_t rate, size_t frames) {
    std::vector<float> out(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        out[2 * i] = float(0.5 * std::sin(2 * std::numbers::pi * 660 * t));
        out[2 * i + 1] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * t));
    }
    return out;
}

TEST(RateConverter, ToneKeepsItsPitchAndLengthInPiecesOfAnySize) {
    const struct { int32_t from, to; } cases[] = {{48000, 44100}, {22050, 44100}, {44100, 48000}, {32000, 44100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        const size_t frames = size_t(c.from);  // one second
        const std::vector<float> in = Tone(c.from, frames);
        port::RateConverter converter;
        std::vector<float> out;
        // Pieces the size of a board frame's, and smaller and larger ones.
        for (size_t at = 0, piece = 1; at < frames; at += piece, piece = piece * 7 % 1500 + 1)
            converter.Convert(in.data() + 2 * at, std::min(piece, frames - at), c.from, c.to, out);
        // Output frame k falls at input frame k * from / to: every one that
        // falls within the input is made, none past it.
        const size_t expected = size_t((double(frames) - 1.0) * c.to / c.from) + 1;
        ASSERT_EQ(out.size(), 2 * expected);
        const std::vector<float> want = Tone(c.to, expected);
        // Linear interpolation's error on a sine of frequency f sampled at r
        // is below (pi f / r)^2 / 2 of its amplitude.
        const double bound = 0.5 * std::pow(std::numbers::pi * 660 / std::min(c.from, c.to), 2) / 2 + 1e-5;
        for (size_t i = 0; i < out.size(); ++i) ASSERT_NEAR(out[i], want[i], bound) << "sample " << i;
    }
}

TEST(RateConverter, EqualRatesCopyAndTheNextConversionGoesOnFromThem) {
    const std::vector<float> in = Tone(44100, 1000);
    port::RateConverter converter;
    std::vector<float> out;
    converter.Convert(in.data(), 500, 44100, 44100, out);
    EXPECT_EQ(out, std::vector<float>(in.begin(), in.begin() + 1000));
    // The next piece, at twice the output's rate, goes on one frame after the
    // last copied and takes every second frame: 500, 502, ..., 998.
    out.clear();
    converter.Convert(in.data() + 1000, 500, 88200, 44100, out);
    ASSERT_EQ(out.size(), 2u * 250);
    for (size_t k = 0; k < 250; ++k) ASSERT_EQ(out[2 * k], in[2 * (500 + 2 * k)]) << k;
}

}  // namespace
