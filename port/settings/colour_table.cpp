/*
 * Works out the output of each of the 256 channel levels once, so that changing a picture costs
 * three table reads a pixel and no floating-point work.
 */
#include "port/settings/colour_table.h"

#include <algorithm>
#include <cmath>

namespace port {

int ClampBrightness(int brightness) { return std::clamp(brightness, kMinBrightness, kMaxBrightness); }
int ClampContrast(int contrast) { return std::clamp(contrast, kMinContrast, kMaxContrast); }

// Contrast turns about level 128 and one brightness step is 2.55 levels: level 200 at brightness
// 10 and contrast 150 gives 108 + 128 + 25.5 = 261.5, rounded to 262 and held at 255.
std::uint8_t AdjustedLevel(int level, int brightness, int contrast) {
    const int b = ClampBrightness(brightness);
    const int c = ClampContrast(contrast);
    // The product stays an integer; the rest is double, rounded half away from zero.
    const long t = std::lround(((level - 128) * c) / 100.0 + 128.0 + b * 2.55);
    return static_cast<std::uint8_t>(std::clamp(t, 0L, 255L));
}

ColourTable BuildColourTable(int brightness, int contrast) {
    ColourTable table{};
    for (int i = 0; i < 256; ++i) table[i] = AdjustedLevel(i, brightness, contrast);
    return table;
}

void AdjustPixels(const ColourTable& table, const std::uint32_t* pixels, std::size_t count, std::uint32_t* out) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = pixels[i];
        // The pixel was copied to p first, so out may be the same array as pixels.
        out[i] = table[p & 0xFF] | static_cast<std::uint32_t>(table[(p >> 8) & 0xFF]) << 8 |
                 static_cast<std::uint32_t>(table[(p >> 16) & 0xFF]) << 16 | (p & 0xFF000000u);
    }
}

}  // namespace port
