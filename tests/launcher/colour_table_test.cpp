/*
 * Pins single output levels of the brightness and contrast adjustment, then checks properties of
 * whole tables over the range of settings.
 */
#include <gtest/gtest.h>

#include "port/settings/colour_table.h"

namespace port {
namespace {

TEST(ColourTable, KnownLevels) {
    struct Case {
        int brightness, contrast, level, expected;
    };
    // The rows fit (level - 128) x contrast / 100 + 128 + brightness x 2.55, rounded and limited
    // to 0..255 only at the end: -50, 150, 255 gives 318.5 - 127.5 = 191.
    const Case cases[] = {
        {50, 100, 0, 127},  // 50 x 2.55 lies just below 127.5 in double precision
        {50, 100, 200, 255},
        {-50, 150, 0, 0},
        {-50, 150, 128, 1},
        {-50, 150, 255, 191},
        {0, 50, 0, 64},
        {50, 150, 0, 63},
        {50, 150, 128, 255},
        {50, 150, 255, 255},
        {-50, 50, 0, 0},
        {-50, 50, 128, 1},
        {-50, 50, 255, 64},
        // Out of range settings are clamped first.
        {90, 100, 0, 127},
        {0, 10, 0, 64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AdjustedLevel(c.level, c.brightness, c.contrast), c.expected)
            << c.brightness << " " << c.contrast << " " << c.level;
    }
}

TEST(ColourTable, NeutralIsTheIdentityAndTablesAreMonotonic) {
    const ColourTable identity = BuildColourTable(0, 100);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(identity[i], i);
    for (int b = kMinBrightness; b <= kMaxBrightness; b += 5) {
        for (int c = kMinContrast; c <= kMaxContrast; c += 5) {
            const ColourTable table = BuildColourTable(b, c);
            // Neighbours may be equal, since limiting to 0..255 flattens the ends.
            for (int i = 1; i < 256; ++i) ASSERT_LE(table[i - 1], table[i]) << b << " " << c;
        }
    }
}

}  // namespace
}  // namespace port
