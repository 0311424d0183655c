#include "port/colour_table.h"

#include <algorithm>
#include <cmath>

namespace port {

int ClampBrightness(int brightness) { return std::clamp(brightness, kMinBrightness, kMaxBrightness); }
int ClampContrast(int contrast) { return std::clamp(contrast, kMinContrast, kMaxContrast); }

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

}  // namespace port
