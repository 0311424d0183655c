// The live window on a display of the test's own (Xvfb), the synthetic set run
// in this process with a probe on the loop: F8 moves the picture to SDL's
// renderer and cycles the theme frames back to the clean picture, the
// presenter is handed the picture with its STOPPED banner, and an open menu is
// drawn again when the window's size changes under it, and --fullscreen with
// F11 (on SDL's dummy video driver). The checks read what
// the presenter was given, and the frame's cached texture, not the screen.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "core/machine/machine.h"
#include "port/menu/menu_draw.h"
#include "port/run/port.h"
#include "port/settings/feature_values.h"
#include "port/settings/front_features.h"
#include "port/window/picture_geometry.h"
#include "port/window/presenter.h"
#include "port/window/theme_frame.h"
#include "port/window/window_loop.h"
#include "tests/frontend/xvfb_display.h"
#include "tests/testset/test_set.h"

namespace port {
namespace {

constexpr int kLines = 224;

class WindowMenuTest : public ::testing::Test {
protected:
    static inline test::Display* display = nullptr;

    static void SetUpTestSuite() { display = new test::Display; }
    static void TearDownTestSuite() {
        delete display;
        display = nullptr;
    }

    std::unique_ptr<Port> port;

    void SetUp() override {
        ASSERT_FALSE(display->Name().empty()) << "Xvfb did not start: the window tests need it";
        setenv("DISPLAY", display->Name().c_str(), 1);
        setenv("SDL_AUDIO_DRIVER", "dummy", 1);
        ClearFeaturesForTest();
        port = std::make_unique<Port>();
        port->options.rom = quillmar::TestSetFolder();
        port->options.cpu = "interp";
        port->options.unthrottled = 1;
        std::string error;
        ASSERT_TRUE(port->Prepare(error)) << error;
    }

    // Runs the window with a script called at the top of every iteration
    // (its count from 0) and a look at every present.
    int Run(const std::function<void(int)>& step, const std::function<void(const PresentedPicture&)>& look) {
        int iteration = 0;
        WindowProbe probe;
        probe.iteration = [&] {
            step(iteration++);
            if (iteration > 5000) port->quit = 1;  // a script that never ends fails, never hangs
        };
        probe.presented = look;
        return RunWindowed(*port, &probe);
    }

    static void PushKey(SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.scancode = code;
        e.key.down = true;
        SDL_PushEvent(&e);
    }
};

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// One pixel of the frame's cached texture, read back through its renderer.
Rgba CachePixel(const PresentedPicture& p, int x, int y) {
    SDL_Renderer* renderer = p.presenter->renderer;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, p.frameCache->texture);
    const SDL_Rect one{x, y, 1, 1};
    SDL_Surface* s = SDL_RenderReadPixels(renderer, &one);
    SDL_SetRenderTarget(renderer, previous);
    if (!s) return {-1, -1, -1, -1};
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_ReadSurfacePixel(s, 0, 0, &r, &g, &b, &a);
    SDL_DestroySurface(s);
    return {r, g, b, a};
}

// Where a theme places the picture: its inner area of the output, as a
// fraction of the output's width and height.
PictureRectF InnerRect(Theme theme, int W, int H, int32_t pictureWidth, int32_t shape, int32_t scaling) {
    struct Inner {
        Theme theme;
        float fx, fy, fw, fh;
    };
    static constexpr Inner kInner[] = {{Theme::Arcade, 0.065f, 0.16f, 0.87f, 0.64f},
                                       {Theme::Crt, 0.045f, 0.075f, 0.78f, 0.85f},
                                       {Theme::Cabinet, 0.16f, 0.17f, 0.68f, 0.58f}};
    for (const Inner& in : kInner) {
        if (in.theme != theme) continue;
        const int iw = std::max(1, int(float(W) * in.fw)), ih = std::max(1, int(float(H) * in.fh));
        PictureRectF r = PictureRect(iw, ih, pictureWidth, kLines, shape, scaling);
        r.x += float(W) * in.fx;
        r.y += float(H) * in.fy;
        return r;
    }
    return PictureRect(W, H, pictureWidth, kLines, shape, scaling);
}

bool SameRect(const PictureRectF& a, const PictureRectF& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST_F(WindowMenuTest, F8MovesToTheRendererAndCyclesTheFramesBackToClean) {
    // Four presses, each after a few presents; the run ends after the last.
    constexpr int kGap = 12;
    struct Seen {
        Theme theme;
        bool gpu;
        bool rendererPath;
        bool rectAsThemed;
        bool cacheMatches;
        Rgba corner, hole, scanline;
    };
    std::vector<Seen> seen;
    bool firstOnGpu = false, sawFirst = false;
    uint64_t creations = 0;
    const int code = Run(
        [&](int i) {
            if (i > 0 && i % kGap == 0 && i <= 4 * kGap) PushKey(SDL_SCANCODE_F8);
            if (i == 5 * kGap) port->quit = 1;
        },
        [&](const PresentedPicture& p) {
            if (!sawFirst) {
                sawFirst = true;
                firstOnGpu = p.presenter->device != nullptr;
            }
            const PictureRectF want =
                InnerRect(p.theme, p.outWidth, p.outHeight, port->machine->lineWidth, DisplayShape(), DisplayScaling());
            Seen s{p.theme,
                   p.presenter->device != nullptr,
                   p.presenter->renderer != nullptr,
                   SameRect(p.rect, want),
                   false,
                   {},
                   {},
                   {}};
            const ThemeFrameCache& c = *p.frameCache;
            if (p.theme != Theme::Clean) {
                s.cacheMatches = c.texture && c.theme == p.theme && c.width == p.outWidth && c.height == p.outHeight &&
                                 c.rect.x == p.rect.x && c.rect.y == p.rect.y && c.rect.w == p.rect.w &&
                                 c.rect.h == p.rect.h;
                if (c.texture) {
                    // Crt darkens every step-th line of the hole from its second
                    // line on: one row on a scanline, one between two.
                    const int step = int(p.rect.h / kLines) > 2 ? int(p.rect.h / kLines) : 2;
                    const int first = int(p.rect.y) + 1, mid = int(p.rect.y + p.rect.h / 2);
                    const int on = first + (mid - first) / step * step;
                    const int x = int(p.rect.x + p.rect.w / 2);
                    s.corner = CachePixel(p, 0, 0);
                    s.hole = CachePixel(p, x, on + 1);
                    s.scanline = CachePixel(p, x, on);
                }
            }
            creations = c.creations;
            seen.push_back(s);
        });
    EXPECT_EQ(code, 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(firstOnGpu) << "the clean picture starts on the GPU (Mesa's software Vulkan)";

    // The themes in the order they were shown, each once.
    std::vector<Theme> order;
    for (const Seen& s : seen)
        if (order.empty() || order.back() != s.theme) order.push_back(s.theme);
    const std::vector<Theme> cycle = {Theme::Clean, Theme::Arcade, Theme::Crt, Theme::Cabinet, Theme::Clean};
    EXPECT_EQ(order, cycle);

    // Each frame theme's art, at the output's corner: the first fill of each table.
    const Rgba corners[] = {{8, 10, 18, 255}, {13, 12, 11, 255}, {12, 13, 15, 255}};
    bool leftGpu = false;
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.rectAsThemed) << "theme " << int(s.theme) << ": the picture is not in its inner area";
        if (leftGpu) {
            EXPECT_FALSE(s.gpu) << "the renderer path, once taken, stays";
        }
        if (s.theme == Theme::Clean) continue;
        leftGpu = true;
        EXPECT_FALSE(s.gpu);
        EXPECT_TRUE(s.rendererPath);
        EXPECT_TRUE(s.cacheMatches) << "theme " << int(s.theme);
        EXPECT_EQ(s.corner, corners[int(s.theme) - 1]) << "theme " << int(s.theme);
        EXPECT_EQ(s.hole, (Rgba{0, 0, 0, 0})) << "theme " << int(s.theme) << ": the picture's hole";
        const Rgba scanline = s.theme == Theme::Crt ? Rgba{0, 0, 0, 43} : Rgba{0, 0, 0, 0};
        EXPECT_EQ(s.scanline, scanline) << "theme " << int(s.theme);
    }
    // One texture for each frame theme, however many presents it served.
    EXPECT_EQ(creations, 3u);
}

TEST_F(WindowMenuTest, FrameThemeFromTheCommandLineStartsOnTheRenderer) {
    port->options.theme = "cabinet";
    bool gpu = true, sawCabinet = false;
    const int code = Run(
        [&](int i) {
            if (i == 6) port->quit = 1;
        },
        [&](const PresentedPicture& p) {
            gpu = gpu && p.presenter->device != nullptr;
            sawCabinet = p.theme == Theme::Cabinet && p.frameCache->texture && p.frameCache->theme == Theme::Cabinet;
        });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(gpu) << "a frame theme is drawn only by SDL's renderer";
    EXPECT_TRUE(sawCabinet);
}

// --fullscreen starts the window fullscreen and F11 gives it back. Xvfb has
// no window manager to grant fullscreen, so this runs on SDL's dummy video
// driver, whose one screen the output then fills.
TEST_F(WindowMenuTest, FullscreenFromTheStartUntilF11) {
    setenv("SDL_VIDEO_DRIVER", "dummy", 1);
    port->options.fullscreen = 1;
    std::vector<std::pair<bool, std::pair<int, int>>> seen;  // fullscreen, output size
    std::pair<int, int> screen{0, 0};
    const int code = Run(
        [&](int i) {
            if (i == 20) PushKey(SDL_SCANCODE_F11);
            if (i == 40) port->quit = 1;
        },
        [&](const PresentedPicture& p) {
            const bool full = (SDL_GetWindowFlags(p.presenter->window) & SDL_WINDOW_FULLSCREEN) != 0;
            const auto now = std::make_pair(full, std::make_pair(p.outWidth, p.outHeight));
            if (const SDL_DisplayMode* mode = SDL_GetDesktopDisplayMode(SDL_GetDisplayForWindow(p.presenter->window)))
                screen = {mode->w, mode->h};
            if (seen.empty() || seen.back() != now) seen.push_back(now);
        });
    unsetenv("SDL_VIDEO_DRIVER");
    EXPECT_EQ(code, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].first);
    EXPECT_NE(screen.first, 896);
    EXPECT_EQ(seen[0].second, screen);
    EXPECT_FALSE(seen[1].first);
    EXPECT_EQ(seen[1].second, std::make_pair(896, 672)) << "F11 gives back the window's own size";
}

TEST_F(WindowMenuTest, FailedMoveToTheRendererEndsTheRunWithOne) {
    // No renderer can be made once the GPU is given up: F8 cannot show a frame.
    setenv("SDL_RENDER_DRIVER", "no such driver", 1);
    int presents = 0, afterF8 = 0;
    bool pressed = false;
    testing::internal::CaptureStderr();
    const int code = Run(
        [&](int i) {
            if (i == 5) {
                PushKey(SDL_SCANCODE_F8);
                pressed = true;
            }
            if (i == 40) port->quit = 1;
        },
        [&](const PresentedPicture& p) {
            EXPECT_NE(p.presenter->device, nullptr);
            ++presents;
            afterF8 += pressed;
        });
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("SDL_RENDER_DRIVER");
    EXPECT_EQ(code, 1);
    EXPECT_GT(presents, 0);
    EXPECT_EQ(afterF8, 0) << "presents went on after the failed switch";
    EXPECT_NE(err.find("SDL window: "), std::string::npos) << err;
    EXPECT_LT(port->frameCount, 40u) << "the run went on after the failed switch";
}

TEST_F(WindowMenuTest, StoppedBannerReachesThePresenter) {
    // P stops the game; the presents after it carry the banner over the last frame.
    constexpr int kStopAt = 20;
    std::vector<uint32_t> frame, given, expected;
    uint64_t stoppedAt = 0;
    int afterStop = 0;
    const int code = Run(
        [&](int i) {
            if (i == kStopAt) PushKey(SDL_SCANCODE_P);
            if (afterStop >= 3) port->quit = 1;
        },
        [&](const PresentedPicture& p) {
            if (!port->stopped) return;
            ++afterStop;
            stoppedAt = port->frameCount;
            const quillmar::Machine& m = *port->machine;
            frame.assign(m.frameBuffer.begin(), m.frameBuffer.begin() + size_t(m.lineWidth) * kLines);
            given.assign(p.pixels, p.pixels + size_t(p.width) * size_t(p.height));
            port->Picture(expected);
            EXPECT_EQ(p.width, m.lineWidth);
            EXPECT_EQ(p.height, kLines);
        });
    EXPECT_EQ(code, 0);
    ASSERT_GE(afterStop, 3) << "the game never stopped";
    EXPECT_GT(stoppedAt, 0u);
    ASSERT_EQ(given, expected) << "the presenter was not given the picture with its banner";

    // Lines above 211 and line 223 are the frame as the board drew it; the
    // banner's panel is the panel colour at opacity 220 over it, with white text.
    const int width = port->machine->lineWidth;
    const std::string text = "STOPPED  frame " + std::to_string(stoppedAt);
    const float t = float(text.size() * 6);
    const int x0 = int((float(width) - t) / 2 - 3), x1 = int((float(width) - t) / 2 - 3 + t + 6);
    int white = 0, wrong = 0;
    for (int y = 0; y < kLines; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t f = frame[size_t(y) * width + x], g = given[size_t(y) * width + x];
            uint32_t want = f;
            const bool panel = y >= 211 && y <= 222 && x >= x0 && x < x1;
            if (panel) {
                if ((g & 0xFFFFFF) == 0xFFFFFF) {
                    ++white;
                    continue;
                }
                const uint32_t panelColour[3] = {0x14, 0x16, 0x1E};
                want = 0xFF000000;
                for (int c = 0; c < 3; ++c)
                    want |= (panelColour[c] * 220 + ((f >> (8 * c)) & 0xFF) * 35) / 255 << (8 * c);
            }
            if ((g & 0xFFFFFF) != (want & 0xFFFFFF) && wrong++ < 8)
                ADD_FAILURE() << x << "," << y << std::hex << " want " << want << " got " << g;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(white, int(text.size()) * 5) << "no banner text";
}

TEST_F(WindowMenuTest, OpenMenuIsDrawnAgainWhenTheWindowSizeChanges) {
    // Escape opens the menu. A status put into the model without a key shows
    // only when something makes the menu draw again: here the window's size.
    constexpr int kOpenAt = 10, kStatusAt = 20, kResizeAt = 30, kEndAt = 60;
    SDL_Window* window = nullptr;
    std::vector<uint32_t> opened, beforeResize, afterResize;
    int32_t menuW = 0, menuH = 0;
    int outBefore = 0, outAfter = 0;
    const int code = Run(
        [&](int i) {
            if (i == kOpenAt) PushKey(SDL_SCANCODE_ESCAPE);
            if (i == kStatusAt) port->menu.model.status = "Drawn again for the new size.";
            if (i == kResizeAt && window) SDL_SetWindowSize(window, 1000, 640);
            if (i == kEndAt) port->quit = 1;
        },
        [&](const PresentedPicture& p) {
            window = p.presenter->window;
            if (!p.menu) return;
            std::vector<uint32_t> pixels(p.pixels, p.pixels + size_t(p.width) * size_t(p.height));
            menuW = p.width;
            menuH = p.height;
            if (opened.empty()) opened = pixels;
            if (p.outWidth == 1000 && p.outHeight == 640) {
                afterResize = pixels;
                outAfter = p.outWidth;
            } else {
                beforeResize = pixels;
                outBefore = p.outWidth;
            }
        });
    EXPECT_EQ(code, 0);
    ASSERT_FALSE(opened.empty()) << "the menu never showed";
    ASSERT_FALSE(afterResize.empty()) << "no menu present at the new size";
    EXPECT_NE(outBefore, outAfter);
    EXPECT_EQ(menuW, 896);
    EXPECT_EQ(menuH, 672);
    EXPECT_EQ(beforeResize, opened) << "the menu was drawn again with nothing changed";

    std::vector<uint32_t> expected;
    int32_t w = 0, h = 0;
    port->MenuSnapshot(expected, w, h);
    DrawMenu(port->menu.model, expected.data(), w, h);
    EXPECT_NE(afterResize, opened);
    EXPECT_EQ(afterResize, expected) << "the menu at the new size does not show the model as it stands";
}

}  // namespace
}  // namespace port
