// End to end: a 68000 program draws a scene through the board's memory map,
// the board runs frames, and its picture must match the reference renderer.
// The picture is also written as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/base/files.h"
#include "core/machine/machine.h"
#include "tests/video/png_writer.h"
#include "tests/video/reference_renderer.h"
#include "tests/video/scene.h"

namespace quillmar::test {
namespace {

// Shapes a person can tell apart: round objects, brick tiles, stripes and a
// large gradient, with transparent pens where layers should show through.
std::vector<uint8_t> SceneGraphics() {
    VideoScene scene;
    scene.graphics.assign(0x800000 + 0x40000, 0);
    uint8_t pens[32];
    for (int code = 0; code < 16; ++code)  // objects: discs of 16 x 16
        for (int row = 0; row < 16; ++row) {
            for (int c = 0; c < 16; ++c) {
                const int dx = 2 * c - 15, dy = 2 * row - 15;
                const int d = dx * dx + dy * dy;
                pens[c] = d > 225 ? 15 : uint8_t((d / 18 + code) % 15);
            }
            scene.PutPens(uint64_t(code) * 128 + row * 8, pens, 16);
        }
    for (int code = 0; code < 64; ++code)  // layer 1: bricks with holes
        for (int row = 0; row < 8; ++row) {
            for (int c = 0; c < 16; ++c) pens[c] = (row == 7 || c % 8 == 0) ? 15 : uint8_t((code + row) % 15);
            scene.PutPens(0x800000 + uint64_t(code) * 64 + row * 8, pens, 16);
        }
    for (int code = 0; code < 32; ++code)  // layer 2 (overlaps layer 1's codes 64+): diagonal stripes
        for (int row = 0; row < 16; ++row) {
            for (int c = 0; c < 16; ++c) pens[c] = ((c + row) / 4) % 2 ? 15 : uint8_t((code + c) % 15);
            scene.PutPens(0x800000 + 0x1000 + uint64_t(code) * 128 + row * 8, pens, 16);
        }
    for (int code = 0; code < 8; ++code)  // layer 3: gradients with a round window
        for (int row = 0; row < 32; ++row) {
            for (int c = 0; c < 32; ++c) {
                const int dx = 2 * c - 31, dy = 2 * row - 31;
                pens[c] = dx * dx + dy * dy < 500 ? 15 : uint8_t((row / 3 + c / 5 + code) % 15);
            }
            scene.PutPens(0x800000 + 0x10000 + uint64_t(code) * 512 + row * 16, pens, 32);
        }
    return scene.graphics;
}

std::vector<uint8_t> LoadProgram() {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ReadFile(VIDEO_SCENE_PROGRAM, bytes, &error)) << error;
    bytes.resize((bytes.size() + 0xFFFF) & ~size_t(0xFFFF), 0xFF);
    return bytes;
}

TEST(VideoScene, ProgramDrawsThroughTheMemoryMapAndMatchesTheReference) {
    RomSet set;
    set.program = LoadProgram();
    set.opcodes = set.program;
    set.graphics = SceneGraphics();
    auto machine = std::make_unique<Machine>(set);
    machine->Reset();
    int frames = 0;
    while (machine->workRam[0x100 + 1] != 1 && frames < 30) {
        machine->RunFrame();
        ++frames;
    }
    ASSERT_LT(frames, 30) << "the program never finished its scene";
    machine->RunFrame();  // latches the list at VBLANK and draws every line
    machine->RunFrame();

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

    const std::string png = std::string(VIDEO_TEST_OUTPUT_DIR) + "/video_scene.png";
    ASSERT_TRUE(WritePng(png, machine->frameBuffer.data(), width, 224, width));
    std::vector<uint8_t> written;
    ASSERT_TRUE(ReadFile(png, written));
    EXPECT_GT(written.size(), 1000u);
    std::printf("picture: %s\n", png.c_str());
}

}  // namespace
}  // namespace quillmar::test
