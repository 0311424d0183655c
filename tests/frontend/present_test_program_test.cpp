// --present-test as a user runs it: the synthetic set's game program draws its
// last picture through the GPU path offscreen, and the file it writes must be
// the sharp-bilinear formula applied to that picture (taken from the run's own
// last screenshot), for the default size and for chosen sizes and scalings.
// A GPU path that cannot start gives its error line and exit code 1, while
// the run's other files are still written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "port/settings/colour_table.h"
#include "port/window/picture_geometry.h"
#include "tests/frontend/frontend_temp.h"
#include "tests/frontend/game_process.h"
#include "tests/frontend/png_read.h"
#include "tests/frontend/sharp_bilinear_reference.h"
#include "tests/testset/test_set.h"

namespace port {
namespace {

constexpr int kFrames = 30;

class PresentTestRun : public ::testing::Test {
protected:
    test::FrontendTemp dir;

    test::ProcessResult Run(const std::vector<std::string>& extra, const char* videoDriver) {
        std::vector<std::string> args = {"--headless",
                                         "--rom",
                                         quillmar::TestSetFolder(),
                                         "--frames",
                                         std::to_string(kFrames),
                                         "--shot-every",
                                         std::to_string(kFrames) + ":" + dir.File("shot")};
        args.insert(args.end(), extra.begin(), extra.end());
        // The Vulkan driver keeps allocations LeakSanitizer cannot name.
        return test::RunProgram(
            GAME_PROGRAM, args,
            {{"SDL_VIDEODRIVER", videoDriver}, {"SDL_AUDIO_DRIVER", "dummy"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    }
    std::string Shot() const { return dir.File("shot0000" + std::to_string(kFrames) + ".png"); }
};

TEST_F(PresentTestRun, TheFileIsTheFormulaOverTheLastPicture) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int W, H, shape, scaling;
        int brightness = 0, contrast = 100;  // the window's picture settings, applied as its presenter does
    };
    const Case cases[] = {
        {"default size, 4:3, sharp", {}, 896, 672, kShape43, kScalingSharp},
        {"1280x720, whole pixels",
         {"--present-size", "1280x720", "--features", "display_scaling=1"},
         1280,
         720,
         kShape43,
         kScalingWhole},
        {"1000x600, smooth",
         {"--present-size", "1000x600", "--features", "display_scaling=2"},
         1000,
         600,
         kShape43,
         kScalingSmooth},
        {"square pixels, sharp",
         {"--present-size", "800x500", "--features", "display_shape=1"},
         800,
         500,
         kShapeSquare,
         kScalingSharp},
        {"brightness and contrast",
         {"--brightness", "-20", "--contrast", "130"},
         896,
         672,
         kShape43,
         kScalingSharp,
         -20,
         130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--present-test", dir.File("present.png")});
        const test::ProcessResult r = Run(args, "offscreen");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<uint32_t> picture, drawn;
        int pw = 0, ph = 0, w = 0, h = 0;
        ASSERT_TRUE(test::ReadPng(Shot(), picture, pw, ph));
        ASSERT_TRUE(test::ReadPng(dir.File("present.png"), drawn, w, h));
        ASSERT_EQ(w, c.W);
        ASSERT_EQ(h, c.H);
        int lit = 0;
        for (uint32_t p : picture) lit += (p & 0xFFFFFF) != 0;
        ASSERT_GT(lit, pw * ph / 10) << "the scene is mostly black: nothing to compare";
        AdjustPixels(BuildColourTable(c.brightness, c.contrast), picture.data(), picture.size(), picture.data());
        const PictureRectF rect = PictureRect(w, h, pw, ph, c.shape, c.scaling);
        const std::vector<uint32_t> want = test::SharpBilinear(test::Picture{picture, pw, ph}, w, h, rect, c.scaling);
        EXPECT_LE(test::MaxDifference(drawn, want), 1);
    }
}

// SDL's dummy video driver offers no GPU: the present test fails with its
// line and exit code 1, and the screenshot and the hash log are still written.
TEST_F(PresentTestRun, NoGpuPathGivesItsLineAndOne) {
    const test::ProcessResult r =
        Run({"--present-test", dir.File("present.png"), "--hash-log", dir.File("hash.log")}, "dummy");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(("\n" + r.err).find("\n--present-test: "), std::string::npos) << r.err;
    EXPECT_FALSE(dir.Exists("present.png"));
    EXPECT_TRUE(quillmar::IsRegularFile(Shot()));
    std::vector<uint8_t> log;
    ASSERT_TRUE(quillmar::ReadFile(dir.File("hash.log"), log));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), kFrames);
}

}  // namespace
}  // namespace port
