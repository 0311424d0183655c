// The brightness and contrast table that a colour channel passes through on its
// way to the screen. The game's presenter and the launcher's preview build it the
// same way, so the preview shows what the game will show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace port {

constexpr int kMinBrightness = -50;
constexpr int kMaxBrightness = 50;
constexpr int kMinContrast = 50;
constexpr int kMaxContrast = 150;

using ColourTable = std::array<std::uint8_t, 256>;

int ClampBrightness(int brightness);
int ClampContrast(int contrast);

// Output level of one channel level; brightness and contrast are clamped first.
std::uint8_t AdjustedLevel(int level, int brightness, int contrast);

// All 256 levels at once.
ColourTable BuildColourTable(int brightness, int contrast);

// Each of the three colour channels of `count` pixels through the table; alpha kept.
void AdjustPixels(const ColourTable& table, const std::uint32_t* pixels, std::size_t count, std::uint32_t* out);

}  // namespace port
