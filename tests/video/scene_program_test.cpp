// End to end: the synthetic set is loaded as a user's set is (folder or zip,
// under the test profile's manifest), the board is built from it, and the
// set's own 68000 program draws its scene through the memory map while frames
// run. The picture must match the reference renderer pixel for pixel, and is
// written as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "core/machine/machine.h"
#include "core/romset/rom_loader.h"
#include "tests/testset/scene_graphics.h"
#include "tests/testset/test_set.h"
#include "tests/video/png_writer.h"
#include "tests/video/reference_renderer.h"

namespace quillmar::test {
namespace {

// The program's frame counter, a long at the start of work RAM.
uint32_t FrameCounter(const Machine& m) {
    const uint8_t* p = m.workRam.data();
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

class SetProgramScene : public ::testing::TestWithParam<const char*> {};

TEST_P(SetProgramScene, DrawsThroughTheMemoryMapAndMatchesTheReference) {
    const std::string form = GetParam();
    RomSet set;
    std::string message;
    ASSERT_TRUE(LoadRomSet(form == "folder" ? TestSetFolder() : TestSetZip(), ManifestFromProfile(TestSetProfile()),
                           set, message))
        << message;
    {
        // The scene's tiles came through the loader's reordering to where the
        // renderer reads them: drawing them again changes nothing.
        std::vector<uint8_t> expected = set.graphics;
        DrawSceneGraphics(expected);
        ASSERT_EQ(expected.size(), set.graphics.size());
        EXPECT_TRUE(expected == set.graphics) << "the scene's tiles are not where the renderer reads them";
    }

    auto machine = std::make_unique<Machine>(set, TestSetProfile().soundProgramId);
    int frames = 0;
    while (FrameCounter(*machine) == 0 && frames < 30) {
        machine->RunFrame();
        ++frames;
    }
    ASSERT_LT(frames, 30) << "the program never reached its main loop";
    // The scene is written before the main loop; every later frame's VBLANK
    // is seen by the main loop once.
    const uint32_t counted = FrameCounter(*machine);
    for (int i = 0; i < 3; ++i) machine->RunFrame();
    EXPECT_EQ(FrameCounter(*machine), counted + 3);

    VideoRenderer& r = machine->renderer;
    ASSERT_EQ(r.lastObject, 63 * 4);
    EXPECT_EQ(r.palette[0xBFF], VideoRenderer::ConvertColour(0xF113));
    const int width = machine->lineWidth;
    std::vector<uint32_t> reference(static_cast<size_t>(width));
    int differing = 0;
    for (int line = 0; line < 224; ++line) {
        ReferenceRenderLine(r, line, reference.data());
        for (int x = 0; x < width; ++x)
            if (machine->frameBuffer[size_t(line) * width + x] != reference[x] && differing++ < 5)
                ADD_FAILURE() << "line " << line << " x " << x;
    }
    EXPECT_EQ(differing, 0);

    // Every layer and the objects show somewhere: leaving each out changes the picture.
    std::vector<uint32_t> without(static_cast<size_t>(width));
    for (uint32_t bit = 0; bit < 4; ++bit) {
        r.layerMask = 15u & ~(1u << bit);
        int changed = 0;
        for (int line = 0; line < 224; ++line) {
            r.RenderLine(line, without.data());
            for (int x = 0; x < width; ++x) changed += without[x] != machine->frameBuffer[size_t(line) * width + x];
        }
        EXPECT_GT(changed, 1000) << "layer bit " << bit;
    }
    r.layerMask = 15;

    const std::string png = std::string(VIDEO_TEST_OUTPUT_DIR) + "/testset_scene_" + form + ".png";
    ASSERT_TRUE(WritePng(png, machine->frameBuffer.data(), width, 224, width));
    std::vector<uint8_t> written;
    ASSERT_TRUE(ReadFile(png, written));
    EXPECT_GT(written.size(), 1000u);
    std::printf("picture: %s\n", png.c_str());
}

INSTANTIATE_TEST_SUITE_P(FromEachForm, SetProgramScene, ::testing::Values("folder", "zip"));

}  // namespace
}  // namespace quillmar::test
