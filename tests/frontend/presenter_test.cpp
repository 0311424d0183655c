// Both presenter paths against a reference written from the sharp-bilinear
// formula: the GPU path offscreen on the machine's Vulkan device, the renderer
// path through SDL's software renderer. A missing GPU device is a failure.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "port/window/picture_geometry.h"
#include "port/window/presenter.h"
#include "tests/frontend/sharp_bilinear_reference.h"

namespace port {
namespace {

constexpr int kPw = 384, kPh = 224;

std::vector<uint32_t> RandomPicture() {
    std::mt19937 random(1234);
    std::vector<uint32_t> p(kPw * kPh);
    for (uint32_t& v : p) v = random() | 0xFF000000u;
    return p;
}

using test::Channel;
using test::MaxDifference;

std::vector<uint32_t> Reference(const std::vector<uint32_t>& pic, int W, int H, PictureRectF r, int scaling) {
    return test::SharpBilinear(test::Picture{pic, kPw, kPh}, W, H, r, scaling);
}

struct Case {
    int W, H, shape, scaling;
};
const Case kCases[] = {
    {1280, 720, kShape43, kScalingSharp},   // scale 3 x 4
    {1280, 720, kShape43, kScalingWhole},   // exact 3 x 3
    {1280, 720, kShape43, kScalingSmooth},  // plain bilinear
    {800, 600, kShapeFill, kScalingSharp},
    {400, 300, kShape43, kScalingSharp},  // scale 2 x 2, below the picture's width
};

class PresenterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // No window is needed, so no display either.
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
        ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(PresenterTest, GpuPathFollowsTheFormula) {
    // Says which GPU driver the path runs on (Vulkan natively and under wine).
    SDL_GPUDevice* device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV, false, nullptr);
    ASSERT_NE(device, nullptr) << "no GPU device: " << SDL_GetError();
    std::printf("GPU path: %s\n", SDL_GetGPUDeviceDriver(device));
    RecordProperty("gpu_driver", SDL_GetGPUDeviceDriver(device));
    SDL_DestroyGPUDevice(device);
    const std::vector<uint32_t> pic = RandomPicture();
    for (const Case& c : kCases) {
        const PictureRectF r = PictureRect(c.W, c.H, kPw, kPh, c.shape, c.scaling);
        // Whole-pixel edges keep the comparison free of edge coverage rules.
        const PictureRectF whole{std::floor(r.x), std::floor(r.y), std::floor(r.w), std::floor(r.h)};
        std::vector<uint32_t> out;
        std::string error;
        ASSERT_TRUE(PresentTest(pic.data(), kPw, kPh, c.W, c.H, whole, c.scaling, out, error))
            << "no GPU device: " << error;
        ASSERT_EQ(out.size(), static_cast<size_t>(c.W) * c.H);
        EXPECT_LE(MaxDifference(out, Reference(pic, c.W, c.H, whole, c.scaling)), 1)
            << c.W << "x" << c.H << " scaling " << c.scaling;
    }
}

// Two pictures uploaded and drawn in one command buffer, before the GPU ran
// any of it: each drawing shows its own picture, so an upload never writes
// into the transfer buffer a frame still in flight has to read from.
TEST_F(PresenterTest, UploadsInFlightKeepTheirOwnPicture) {
    Presenter p;
    p.scaling = kScalingWhole;
    p.device = SDL_CreateGPUDevice(kShaderFormats, false, nullptr);
    ASSERT_NE(p.device, nullptr) << "no GPU device: " << SDL_GetError();
    std::string error;
    ASSERT_TRUE(p.CreatePipeline(SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM, error)) << error;
    std::vector<uint32_t> pictures[2] = {RandomPicture(), RandomPicture()};
    for (uint32_t& v : pictures[1]) v ^= 0x00FFFFFFu;  // every channel differs from the first
    SDL_GPUTexture* targets[2] = {};
    SDL_GPUTransferBuffer* downloads[2] = {};
    const uint32_t bytes = kPw * kPh * 4;
    for (int i = 0; i < 2; ++i) {
        SDL_GPUTextureCreateInfo t{};
        t.type = SDL_GPU_TEXTURETYPE_2D;
        t.format = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;
        t.usage = SDL_GPU_TEXTUREUSAGE_COLOR_TARGET;
        t.width = kPw;
        t.height = kPh;
        t.layer_count_or_depth = 1;
        t.num_levels = 1;
        targets[i] = SDL_CreateGPUTexture(p.device, &t);
        SDL_GPUTransferBufferCreateInfo b{};
        b.usage = SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD;
        b.size = bytes;
        downloads[i] = SDL_CreateGPUTransferBuffer(p.device, &b);
        ASSERT_TRUE(targets[i] && downloads[i]) << SDL_GetError();
    }
    SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(p.device);
    ASSERT_NE(commands, nullptr);
    const PictureRectF whole{0, 0, kPw, kPh};  // one screen pixel a picture pixel: the picture itself
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(p.Upload(commands, pictures[i].data(), kPw, kPh));
        p.DrawGpu(commands, targets[i], whole);
    }
    SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
    for (int i = 0; i < 2; ++i) {
        SDL_GPUTextureRegion region{};
        region.texture = targets[i];
        region.w = kPw;
        region.h = kPh;
        region.d = 1;
        SDL_GPUTextureTransferInfo into{};
        into.transfer_buffer = downloads[i];
        SDL_DownloadFromGPUTexture(copy, &region, &into);
    }
    SDL_EndGPUCopyPass(copy);
    SDL_GPUFence* fence = SDL_SubmitGPUCommandBufferAndAcquireFence(commands);
    ASSERT_NE(fence, nullptr);
    EXPECT_TRUE(SDL_WaitForGPUFences(p.device, true, &fence, 1));
    SDL_ReleaseGPUFence(p.device, fence);
    for (int i = 0; i < 2; ++i) {
        std::vector<uint32_t> out(kPw * kPh);
        void* mapped = SDL_MapGPUTransferBuffer(p.device, downloads[i], false);
        ASSERT_NE(mapped, nullptr);
        std::memcpy(out.data(), mapped, bytes);
        SDL_UnmapGPUTransferBuffer(p.device, downloads[i]);
        EXPECT_LE(MaxDifference(out, pictures[i]), 1) << "picture " << i;
        SDL_ReleaseGPUTransferBuffer(p.device, downloads[i]);
        SDL_ReleaseGPUTexture(p.device, targets[i]);
    }
}

// With a whole-number rectangle the renderer's nearest enlargement and its
// linear step land on texel centres, so it must match the formula too.
TEST_F(PresenterTest, RendererPathAtWholeScales) {
    const std::vector<uint32_t> pic = RandomPicture();
    for (int n : {1, 2, 3}) {
        const int W = kPw * n + 40, H = kPh * n + 20;
        const PictureRectF r{20, 10, static_cast<float>(kPw * n), static_cast<float>(kPh * n)};
        SDL_Surface* surface = SDL_CreateSurface(W, H, SDL_PIXELFORMAT_XBGR8888);
        ASSERT_NE(surface, nullptr);
        Presenter p;
        p.renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(p.renderer, nullptr) << SDL_GetError();
        p.scaling = kScalingWhole;
        // A neutral table would skip the copy; this one is the identity, so the
        // adjusted copy must show the same picture.
        p.brightness = 1;
        p.table = {};
        for (int i = 0; i < 256; ++i) p.table[i] = static_cast<uint8_t>(i);
        bool overlaid = false;
        EXPECT_TRUE(p.Present(pic.data(), kPw, kPh, r, [&](SDL_Renderer*) { overlaid = true; }));
        EXPECT_TRUE(overlaid);
        EXPECT_EQ(p.factor, n);
        std::vector<uint32_t> out(static_cast<size_t>(W) * H);
        for (int y = 0; y < H; ++y)
            std::memcpy(&out[static_cast<size_t>(y) * W], static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                        static_cast<size_t>(W) * 4);
        EXPECT_LE(MaxDifference(out, Reference(pic, W, H, r, kScalingWhole)), 1) << "times " << n;
        p.Release();
        SDL_DestroySurface(surface);
    }
}

// The colour table is applied on the way: a table that maps every level to
// 255 - level inverts the picture.
TEST_F(PresenterTest, RendererAppliesTheColourTable) {
    const std::vector<uint32_t> pic = RandomPicture();
    SDL_Surface* surface = SDL_CreateSurface(kPw, kPh, SDL_PIXELFORMAT_XBGR8888);
    Presenter p;
    p.renderer = SDL_CreateSoftwareRenderer(surface);
    p.scaling = kScalingWhole;
    p.contrast = 99;
    for (int i = 0; i < 256; ++i) p.table[i] = static_cast<uint8_t>(255 - i);
    ASSERT_TRUE(p.Present(pic.data(), kPw, kPh, PictureRectF{0, 0, kPw, kPh}, nullptr));
    const uint32_t* px = static_cast<const uint32_t*>(surface->pixels);
    for (int i : {0, 1000, 50000, kPw * kPh - 1})
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Channel(px[i], c), 255 - Channel(pic[i], c));
    p.Release();
    SDL_DestroySurface(surface);
}

// Both forms of each stage are carried: SPIR-V (entry main) for Vulkan, and
// Metal Shading Language (entry main0) chosen whenever a device reads it.
TEST(ShaderForms, MetalWhereTheDeviceReadsItElseSpirv) {
    for (SDL_GPUShaderStage stage : {SDL_GPU_SHADERSTAGE_VERTEX, SDL_GPU_SHADERSTAGE_FRAGMENT}) {
        const ShaderProgram spirv = ShaderFor(SDL_GPU_SHADERFORMAT_SPIRV, stage);
        EXPECT_EQ(spirv.format, SDL_GPU_SHADERFORMAT_SPIRV);
        EXPECT_STREQ(spirv.entry, "main");
        ASSERT_GE(spirv.size, 4u);
        uint32_t magic = 0;
        std::memcpy(&magic, spirv.code, 4);
        EXPECT_EQ(magic, 0x07230203u);

        for (SDL_GPUShaderFormat formats :
             {SDL_GPUShaderFormat(SDL_GPU_SHADERFORMAT_MSL),
              SDL_GPUShaderFormat(SDL_GPU_SHADERFORMAT_MSL | SDL_GPU_SHADERFORMAT_SPIRV)}) {
            const ShaderProgram msl = ShaderFor(formats, stage);
            EXPECT_EQ(msl.format, SDL_GPU_SHADERFORMAT_MSL);
            EXPECT_STREQ(msl.entry, "main0");
            const std::string text(reinterpret_cast<const char*>(msl.code), msl.size);
            const std::string entry =
                stage == SDL_GPU_SHADERSTAGE_VERTEX ? "vertex main0_out main0(" : "fragment main0_out main0(";
            EXPECT_NE(text.find(entry), std::string::npos) << text;
        }
    }
    // The fragment program reads its uniform block and picture where SDL binds
    // them: buffer, texture and sampler slot 0.
    const ShaderProgram msl = ShaderFor(SDL_GPU_SHADERFORMAT_MSL, SDL_GPU_SHADERSTAGE_FRAGMENT);
    const std::string text(reinterpret_cast<const char*>(msl.code), msl.size);
    for (const char* binding :
         {"constant Sizes& ", "[[buffer(0)]]", "texture2d<float> picture [[texture(0)]]", "[[sampler(0)]]"})
        EXPECT_NE(text.find(binding), std::string::npos) << binding;
}

}  // namespace
}  // namespace port
