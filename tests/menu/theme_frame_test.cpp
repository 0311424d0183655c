// Theme frames drawn by SDL's software renderer into a surface, so no display
// is needed: sampled pixels of each theme at two output sizes, the picture's
// hole, and one texture made per size, theme and picture rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "port/window/theme_frame.h"

namespace {

using port::Theme;

// Owns a surface and the software renderer that draws into it. If either cannot be made, renderer
// stays null, which is why the tests assert on it before they draw.
struct Output {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    Output(int w, int h) {
        surface = SDL_CreateSurface(w, h, SDL_PIXELFORMAT_RGBA32);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Output() {
        // The renderer goes first because it still refers to the surface, which it does not own.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_DestroySurface(surface);
    }
    // The picture: one plain colour over the whole output before the frame.
    void Fill(uint8_t r, uint8_t g, uint8_t b) {
        // The blend mode and colour set here stay on the renderer after the clear, so a caller
        // that wants another colour must set it after Fill.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, r, g, b, 255);
        SDL_RenderClear(renderer);
    }
    std::array<int, 3> At(int x, int y) {
        // Draw calls are queued, so presenting carries them out on the surface. Without it the
        // read below could return pixels from before the last draw.
        SDL_RenderPresent(renderer);
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_ReadSurfacePixel(surface, x, y, &r, &g, &b, &a);
        return {r, g, b};
    }
};

// A 4:3 picture centred in the output's inner area.
SDL_FRect PictureRect(float W, float H) {
    // The width follows from the height, so it is 0.8 * H and fits as long as W is at least that.
    // For 1920x1080 this gives about 864x648 at (528, 216).
    const float h = H * 0.6f, w = h * 4 / 3;
    return {(W - w) / 2, (H - h) / 2, w, h};
}

TEST(ThemeFrame, SampledPixelsAndTheHoleAtTwoSizes) {
    for (auto [w, h] : {std::array<int, 2>{960, 720}, std::array<int, 2>{1920, 1080}}) {
        const float W = float(w), H = float(h);
        const SDL_FRect R = PictureRect(W, H);
        // This is 1 at 960x720 and min(2, 1.5) = 1.5 at 1920x1080. The right stripe's sample needs
        // it, as it steps back two units from an edge: 0.975 * 1920 - 3 = 1869.
        const float l = std::max(1.0f, std::min(W / 960, H / 720));  // the art's unit
        const int cx = int(R.x + R.w / 2);
        // Scanlines lie on every second row from int(R.y) + 1. The doubled quarter height keeps to
        // that row pattern near the middle, and the last + 1 steps between two lines.
        const int cy = int(R.y) + 1 + 2 * int(R.h / 4) + 1;  // not on a CRT scanline
        struct Sample {
            Theme theme;
            int x, y;
            std::array<int, 3> rgb;
        };
        const Sample samples[] = {
            {Theme::Arcade, 2, 2, {8, 10, 18}},
            {Theme::Arcade, w / 2, 0, {12, 14, 24}},                          // the gradient's first row
            {Theme::Arcade, int(0.025f * W) + 1, h / 2, {18, 142, 174}},      // the left stripe
            {Theme::Arcade, int(0.975f * W - 2 * l), h / 2, {173, 39, 103}},  // the right stripe
            {Theme::Crt, 2, 2, {13, 12, 11}},
            {Theme::Crt, int(0.885f * W), int(0.84f * H), {90, 235, 132}},  // the power light
            {Theme::Cabinet, 2, 2, {12, 13, 15}},
        };
        for (const Sample& s : samples) {
            // Each sample gets its own surface and cache, so nothing drawn for an earlier theme
            // can satisfy a later check.
            Output out(w, h);
            ASSERT_TRUE(out.renderer) << SDL_GetError();
            port::ThemeFrameCache cache;
            // Three different channel values, so that swapped channels would show up in the hole
            // check.
            out.Fill(200, 100, 50);
            port::DrawThemeFrame(cache, out.renderer, s.theme, w, h, R);
            EXPECT_EQ(out.At(s.x, s.y), s.rgb) << int(s.theme) << " at " << s.x << "," << s.y << " size " << w;
            // The hole lets the picture through untouched.
            EXPECT_EQ(out.At(cx, cy), (std::array<int, 3>{200, 100, 50})) << int(s.theme) << " size " << w;
            // Released while the renderer that made the texture still exists; out is destroyed at
            // the end of this pass.
            port::ReleaseTexture(cache);
        }
    }
}

TEST(ThemeFrame, CrtScanlinesDarkenThePicture) {
    Output out(960, 720);
    ASSERT_TRUE(out.renderer);
    const SDL_FRect R = PictureRect(960, 720);
    port::ThemeFrameCache cache;
    out.Fill(200, 200, 200);
    port::DrawThemeFrame(cache, out.renderer, Theme::Crt, 960, 720, R);
    // An even offset from the first scanline lands on another one, and the row after it must keep
    // the exact 200 of the fill.
    const int x = int(R.x + R.w / 2), line = int(R.y) + 1 + 2 * 100;
    EXPECT_LT(out.At(x, line)[0], 200);
    EXPECT_EQ(out.At(x, line + 1)[0], 200);
    port::ReleaseTexture(cache);
}

TEST(ThemeFrame, OneTexturePerSizeThemeAndRectangle) {
    Output out(1920, 1080);
    ASSERT_TRUE(out.renderer);
    port::ThemeFrameCache cache;
    // The rectangle stays the one for 960x720 even when the size below becomes 1920x1080, so the
    // second creation comes from the size alone.
    SDL_FRect R = PictureRect(960, 720);
    port::DrawThemeFrame(cache, out.renderer, Theme::Clean, 960, 720, R);
    EXPECT_EQ(cache.creations, 0u);
    EXPECT_EQ(cache.texture, nullptr);
    for (int i = 0; i < 3; ++i) port::DrawThemeFrame(cache, out.renderer, Theme::Arcade, 960, 720, R);
    EXPECT_EQ(cache.creations, 1u);
    port::DrawThemeFrame(cache, out.renderer, Theme::Arcade, 1920, 1080, R);
    port::DrawThemeFrame(cache, out.renderer, Theme::Arcade, 1920, 1080, R);
    EXPECT_EQ(cache.creations, 2u);
    R.x += 0.25f;  // a fraction of a pixel redraws
    port::DrawThemeFrame(cache, out.renderer, Theme::Arcade, 1920, 1080, R);
    port::DrawThemeFrame(cache, out.renderer, Theme::Cabinet, 1920, 1080, R);
    // Seven framed draws make four textures: the first Arcade one, then one each for the new size,
    // the shifted rectangle and the new theme.
    EXPECT_EQ(cache.creations, 4u);
    port::ReleaseTexture(cache);
    EXPECT_EQ(cache.texture, nullptr);
    EXPECT_EQ(cache.width, 0);
}

TEST(ThemeFrame, NamesAndF8Cycling) {
    Theme t = Theme::Clean;
    ASSERT_TRUE(port::ThemeFromName("cabinet", t));
    EXPECT_EQ(t, Theme::Cabinet);
    EXPECT_FALSE(port::ThemeFromName("Cabinet", t));
    Theme cycled = Theme::Clean;
    // Four steps must come round to the start; the check of a single step below rules out a
    // NextTheme that never moves.
    for (int i = 0; i < 4; ++i) cycled = port::NextTheme(cycled);
    EXPECT_EQ(cycled, Theme::Clean);
    EXPECT_EQ(port::NextTheme(Theme::Clean), Theme::Arcade);
}

TEST(ThemeFrame, RoundedRectangles) {
    Output out(64, 64);
    ASSERT_TRUE(out.renderer);
    // Draws one white shape on black and counts the pixels whose red is fully 255, so a partly
    // covered edge pixel would not count. Clearing each time keeps shapes from adding up.
    auto filled = [&](float x, float y, float w, float h, float radius) {
        out.Fill(0, 0, 0);
        SDL_SetRenderDrawColor(out.renderer, 255, 255, 255, 255);
        port::FillRoundedRect(out.renderer, x, y, w, h, radius);
        int n = 0;
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i) n += out.At(i, j)[0] == 255;
        return n;
    };
    EXPECT_EQ(filled(4, 4, 20, 10, 0), 200);                       // radius 0: a plain rectangle
    EXPECT_EQ(filled(4, 4, 20, 10, 50), filled(4, 4, 20, 10, 5));  // half the smaller side
    // With a radius of half the side the square becomes a circle, about 1257 pixels; the bounds
    // leave room for how its edge is rasterised.
    const int disc = filled(0, 0, 40, 40, 20);
    EXPECT_GT(disc, 1200);  // about pi * 400
    EXPECT_LT(disc, 1320);
}

}  // namespace
