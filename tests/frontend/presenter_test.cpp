// Both presenter paths against a reference written from the sharp-bilinear
// formula: the GPU path offscreen on the machine's Vulkan device, the renderer
// path through SDL's software renderer. A missing GPU device is a failure.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "port/picture_geometry.h"
#include "port/presenter.h"

namespace port {
namespace {

constexpr int kPw = 384, kPh = 224;

std::vector<uint32_t> RandomPicture() {
    std::mt19937 random(1234);
    std::vector<uint32_t> p(kPw * kPh);
    for (uint32_t& v : p) v = random() | 0xFF000000u;
    return p;
}

int Channel(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }

// Linear sampling with clamp to edge at a texture coordinate, in 0..255.
double Sample(const std::vector<uint32_t>& pic, double tx, double ty, int c) {
    const double u = tx * kPw - 0.5, v = ty * kPh - 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    // Filtering hardware weighs texels with 8 fraction bits (Vulkan's least
    // sub-texel precision, which the software device has).
    const double a = std::round((u - fu) * 256) / 256, b = std::round((v - fv) * 256) / 256;
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, kPw - 1);
        y = std::clamp(y, 0, kPh - 1);
        return Channel(pic[static_cast<size_t>(y) * kPw + x], c);
    };
    const int x0 = static_cast<int>(fu), y0 = static_cast<int>(fv);
    return (at(x0, y0) * (1 - a) + at(x0 + 1, y0) * a) * (1 - b) + (at(x0, y0 + 1) * (1 - a) + at(x0 + 1, y0 + 1) * a) * b;
}

// The shader's formula for one axis: the texture coordinate for uv.
double SharpCoordinate(double uv, double size, double scale) {
    const double at = uv * size;
    const double pixel = std::floor(at);
    const double within = at - pixel - 0.5;
    const double s = std::max(scale, 1.0);
    const double flat = 0.5 - 0.5 / s;
    const double blend = (within - std::clamp(within, -flat, flat)) * s;
    return (pixel + 0.5 + blend) / size;
}

// The shader's whole-number scale for one axis: the ratio rounded up, except
// that a ratio at most 0.001 above a whole number keeps it; 1 when smooth.
double AxisScale(float rectSize, int pictureSize, int scaling) {
    if (scaling == kScalingSmooth) return 1.0;
    return std::floor(rectSize / static_cast<float>(pictureSize) + 0.999f);
}

// The expected output image: black outside the (whole-pixel) rectangle.
std::vector<uint32_t> Reference(const std::vector<uint32_t>& pic, int W, int H, PictureRectF r, int scaling) {
    const double scaleX = AxisScale(r.w, kPw, scaling), scaleY = AxisScale(r.h, kPh, scaling);
    std::vector<uint32_t> out(static_cast<size_t>(W) * H, 0xFF000000u);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            if (cx < r.x || cx >= r.x + r.w || cy < r.y || cy >= r.y + r.h) continue;
            const double tx = SharpCoordinate((cx - r.x) / r.w, kPw, scaleX);
            const double ty = SharpCoordinate((cy - r.y) / r.h, kPh, scaleY);
            uint32_t p = 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                p |= static_cast<uint32_t>(std::lround(Sample(pic, tx, ty, c))) << (8 * c);
            out[static_cast<size_t>(y) * W + x] = p;
        }
    }
    return out;
}

// The largest difference of a colour channel over the image.
int MaxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(Channel(a[i], c) - Channel(b[i], c)));
    return worst;
}

struct Case {
    int W, H, shape, scaling;
};
const Case kCases[] = {
    {1280, 720, kShape43, kScalingSharp},   // scale 3 x 4
    {1280, 720, kShape43, kScalingWhole},   // exact 3 x 3
    {1280, 720, kShape43, kScalingSmooth},  // plain bilinear
    {800, 600, kShapeFill, kScalingSharp},
    {400, 300, kShape43, kScalingSharp},    // scale 2 x 2, below the picture's width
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

}  // namespace
}  // namespace port
