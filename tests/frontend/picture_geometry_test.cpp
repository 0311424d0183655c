// The picture rectangle, the window's width factor, the shader's and the
// renderer's whole-number scales and the audio queue controller.
#include <gtest/gtest.h>

#include <cmath>

#include "port/settings/colour_table.h"
#include "port/window/picture_geometry.h"

namespace port {
namespace {

// Each row fixes PictureRect's result for a 224-line picture. Sharp and Smooth give the same
// rectangle, while Whole takes the height down to a multiple of 224: 720 lines hold 3 x 224 = 672,
// centred at y = 24.
TEST(PictureGeometry, PictureRectTable) {
    struct Case {
        int W, H, pw, shape, scaling;
        float x, y, w, h;
    };
    // The 1920x1080 row shows the rounding: 1080 lines hold 4 x 224 = 896, the width 896 x 4 / 3 =
    // 1194.67 becomes 1195, and the left edge (1920 - 1195) / 2 = 362.5 becomes 362.
    const Case cases[] = {
        {1280, 720, 384, kShape43, kScalingSharp, 160, 0, 960, 720},
        {1280, 720, 384, kShape43, kScalingWhole, 192, 24, 896, 672},
        {1280, 720, 384, kShape43, kScalingSmooth, 160, 0, 960, 720},
        {1920, 1080, 384, kShape43, kScalingWhole, 362, 92, 1195, 896},
        {1280, 720, 384, kShapeSquare, kScalingWhole, 64, 24, 1152, 672},
        {1280, 720, 384, kShapeSquare, kScalingSharp, 1280 * 0.5f - 720 * (384.0f / 224) * 0.5f, 0,
         720 * (384.0f / 224), 720},
        {1280, 720, 384, kShapeSquare, kScalingSmooth, 1280 * 0.5f - 720 * (384.0f / 224) * 0.5f, 0,
         720 * (384.0f / 224), 720},
        {1280, 720, 384, kShapeFill, kScalingSharp, 0, 0, 1280, 720},
        {1280, 720, 384, kShapeFill, kScalingSmooth, 0, 0, 1280, 720},
        {1280, 720, 384, kShapeFill, kScalingWhole, 0, 24, 1280, 672},
        {1280, 720, 448, kShape43, kScalingSmooth, 1280 * 0.5f - 720 * (448 * kFourThirds / 384) * 0.5f, 0,
         720 * (448 * kFourThirds / 384), 720},
        // Narrow output: the height follows the width.
        {640, 720, 384, kShape43, kScalingSharp, 0, 360 - 240, 640, 480},
        // Shorter than the picture: no whole multiple fits, so Sharp's rule.
        {300, 200, 384, kShape43, kScalingWhole, (300 - 200 * kFourThirds) * 0.5f, 0, 200 * kFourThirds, 200},
        {0, 0, 384, kShapeFill, kScalingWhole, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const PictureRectF r = PictureRect(c.W, c.H, c.pw, 224, c.shape, c.scaling);
        const std::string where = std::to_string(c.W) + "x" + std::to_string(c.H) + " shape " +
                                  std::to_string(c.shape) + " scaling " + std::to_string(c.scaling);
        EXPECT_NEAR(r.x, c.x, 0.01) << where;
        EXPECT_NEAR(r.y, c.y, 0.01) << where;
        EXPECT_NEAR(r.w, c.w, 0.01) << where;
        EXPECT_NEAR(r.h, c.h, 0.01) << where;
    }
}

// PixelAspect is the window's width for each unit of height. In the 4:3 shape it grows with the
// picture's width, 448 / 384 x 4 / 3 = 1.5556; in the fill shape it is the last argument
// unchanged.
TEST(PictureGeometry, WindowWidths) {
    EXPECT_FLOAT_EQ(PixelAspect(384, 224, kShape43, 0), 1.3333334f);
    EXPECT_FLOAT_EQ(PixelAspect(384, 224, kShapeSquare, 0), 1.7142857f);
    EXPECT_FLOAT_EQ(PixelAspect(448, 224, kShape43, 0), 1.5555557f);
    EXPECT_FLOAT_EQ(PixelAspect(384, 224, kShapeFill, 1.25f), 1.25f);
    // At 3x these widths must equal the 896 and 1152 that kScalingWhole gives in PictureRectTable,
    // so a window of that size shows no side bars.
    EXPECT_EQ(std::lroundf(3 * 224 * PixelAspect(384, 224, kShape43, 0)), 896);
    EXPECT_EQ(std::lroundf(3 * 224 * PixelAspect(384, 224, kShapeSquare, 0)), 1152);
}

// Both functions round up, and RendererFactor stops at 8: 700 / 224 = 3.125 gives 4, while 2000 /
// 224 = 8.9 would give 9 and is held to 8.
TEST(PictureGeometry, WholeNumberScales) {
    EXPECT_EQ(RendererFactor(672, 224), 3);
    EXPECT_EQ(RendererFactor(700, 224), 4);
    EXPECT_EQ(RendererFactor(2000, 224), 8);
    EXPECT_EQ(RendererFactor(100, 224), 1);
    EXPECT_EQ(ShaderScale(960, 384), 3);
    EXPECT_EQ(ShaderScale(720, 224), 4);
    EXPECT_EQ(ShaderScale(672, 224), 3);
    EXPECT_EQ(ShaderScale(672.2f, 224), 3);  // at most 0.001 above a whole number keeps it
    EXPECT_EQ(ShaderScale(673, 224), 4);
}

TEST(PictureGeometry, QueueControllerSteps) {
    struct Case {
        double queued;
        int divisor;
        double ratio;
    };
    // The ratio is 1 at 28 ms queued and moves by 0.5 for each second away from that, held within
    // 0.98 to 1.02: 38 ms gives 1 + 0.010 x 0.5 = 1.005. The divisor is applied after the limits,
    // so 68 ms at divisor 4 gives 1.02 / 4.
    const Case cases[] = {
        {0.028, 1, 1.0}, {0.038, 1, 1.005}, {0.068, 1, 1.02}, {0.2, 1, 1.02},       {0.018, 1, 0.995},
        {0.0, 1, 0.986}, {-1.0, 1, 0.98},   {0.028, 2, 0.5},  {0.068, 4, 1.02 / 4},
    };
    for (const Case& c : cases) EXPECT_NEAR(QueueRatio(c.queued, c.divisor), c.ratio, 1e-12) << c.queued;
    // 60 ms of input at divisor 2 counts as 120 ms: over the limit.
    EXPECT_GT(0.060 * 2, kQueueLimit);
    EXPECT_LT(0.060, kQueueLimit);
}

TEST(PictureGeometry, ColourTableExamples) {
    const ColourTable identity = BuildColourTable(0, 100);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(identity[i], i);
    EXPECT_EQ(BuildColourTable(50, 100)[0], 127);
    EXPECT_EQ(BuildColourTable(50, 100)[200], 255);
    // These values fit contrast stretching levels about the middle, 127.5, and brightness then
    // shifting them by 2.55 a step: 255 becomes 127.5 x 1.5 + 127.5 - 127.5 = 191.25, stored as
    // 191. Results below 0 or above 255 stop at the ends.
    EXPECT_EQ(BuildColourTable(-50, 150)[0], 0);
    EXPECT_EQ(BuildColourTable(-50, 150)[128], 1);
    EXPECT_EQ(BuildColourTable(-50, 150)[255], 191);
    EXPECT_EQ(BuildColourTable(0, 50)[0], 64);
    EXPECT_EQ(BuildColourTable(80, 100)[0], BuildColourTable(50, 100)[0]);  // clamped
}

// The result is the largest scale, up to the wanted one, whose 224-line height and rounded width
// both fit, and it is never below 1. An exact fit counts: a usable width of 1195 keeps scale 4,
// while 1194 drops to 3.
TEST(FittingScale, TheWindowFitsTheUsableArea) {
    struct Case {
        int32_t wanted, usableW, usableH;
        float aspect;
        int32_t scale;
    };
    const Case cases[] = {
        {3, 1920, 1040, 4.0f / 3, 3},                                       // fits as asked
        {6, 1280, 984, 4.0f / 3, 4},                                        // 6x and 5x are taller than 984 lines
        {4, 1280, 984, 16.0f / 9, 3},                                       // 4x is 1593 wide
        {50000, 1024, 768, 4.0f / 3, 3},                                    // no product overflows
        {2147483647, 1024, 768, 4.0f / 3, 3}, {2, 300, 200, 4.0f / 3, 1},   // nothing fits: the smallest window
        {0, 1920, 1080, 4.0f / 3, 1},         {4, 1195, 896, 4.0f / 3, 4},  // 896 x 1.3333334 rounds to 1195
        {4, 1194, 896, 4.0f / 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittingScale(c.wanted, c.usableW, c.usableH, c.aspect), c.scale)
            << c.wanted << " in " << c.usableW << "x" << c.usableH;
}

}  // namespace
}  // namespace port
