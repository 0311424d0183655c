#include "port/window/window_loop.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "core/machine/board_timing.h"
#include "core/machine/machine.h"
#include "port/menu/menu_draw.h"
#include "port/run/port.h"
#include "port/settings/bindings.h"
#include "port/settings/colour_table.h"
#include "port/settings/feature_registry.h"
#include "port/settings/feature_values.h"
#include "port/settings/front_features.h"
#include "port/settings/ini_file.h"
#include "port/settings/sdl_binding_names.h"
#include "port/window/audio_output.h"
#include "port/window/frame_throttle.h"
#include "port/window/launcher_ini_watch.h"
#include "port/window/picture_geometry.h"
#include "port/window/presenter.h"
#include "port/window/theme_frame.h"
#include "port/window/window_input.h"

namespace port {

namespace {

constexpr int32_t kLines = 224;
constexpr int kRate = int(quillmar::kSampleRate);
constexpr double kBytesPerSecond = double(quillmar::kSampleRate) * 4;  // stereo 16-bit frames

int32_t PictureWidthNow(int32_t fallback) {
    const FeatureRegistry& registry = FeatureRegistry::Instance();
    if (!registry.pictureWidth) return fallback;
    return std::clamp(registry.pictureWidth(), 384, 512);
}

PictureRectF ThemedRect(Theme theme, int W, int H, int32_t pw, int32_t shape, int32_t scaling) {
    struct Inner {
        float fx, fy, fw, fh;
    };
    static constexpr Inner kInner[] = {
        {0, 0, 1, 1}, {0.065f, 0.16f, 0.87f, 0.64f}, {0.045f, 0.075f, 0.78f, 0.85f}, {0.16f, 0.17f, 0.68f, 0.58f}};
    if (theme == Theme::Clean) return PictureRect(W, H, pw, kLines, shape, scaling);
    const Inner& in = kInner[static_cast<int32_t>(theme)];
    const int iw = std::max(1, static_cast<int>(static_cast<float>(W) * in.fw));
    const int ih = std::max(1, static_cast<int>(static_cast<float>(H) * in.fh));
    PictureRectF r = PictureRect(iw, ih, pw, kLines, shape, scaling);
    r.x += static_cast<float>(W) * in.fx;
    r.y += static_cast<float>(H) * in.fy;
    return r;
}

struct Loop {
    Port& port;
    SDL_Window* window = nullptr;
    Presenter presenter;
    Theme theme = Theme::Clean;
    ThemeFrameCache frameCache;
    OverlayCallback themeFrame;  // the frame over the picture, renderer path only
    std::string presenterError;
    SDL_AudioStream* mainStream = nullptr;
    bool mainSilenced = false;
    SoundtrackOutput soundtrackOut;
    bool audioLog = false;
    int32_t thrownAway = 0;
    double leastQueued = 1.0;
    WindowInput input;
    std::vector<uint32_t> menuCanvas;
    // What the menu canvas was last drawn for: a change of either size under
    // an open menu draws it again.
    int32_t menuCanvasWidth = 0, menuCanvasHeight = 0;
    int menuOutW = 0, menuOutH = 0;
    std::vector<uint32_t> picture;
    LauncherIniWatch iniWatch;
    int32_t brightness = 0, contrast = 100;
    int outW = 0, outH = 0;
    PictureRectF rect;
    int32_t lastWidth = 0, lastShape = 0, lastScale = 0;
    int32_t startWidth = 384;
    uint64_t deadline = 0;
    bool switchFailed = false;  // the run ends with 1 rather than present through nothing
    const WindowProbe* probe = nullptr;

    Loop(Port& p, const WindowProbe* look) : port(p), probe(look) {}

    // The display's usable area; 0 until known (then nothing is clamped).
    int usableW = 0, usableH = 0;
    int32_t warnedScale = 0;

    // The wanted scale, made no larger than the display's usable area shows whole.
    int32_t Scale(int32_t width, int32_t shape) {
        const int32_t wanted = port.options.scale > 0 ? port.options.scale : WindowScale();
        if (usableW <= 0 || usableH <= 0) return wanted;
        const float fill = static_cast<float>(width) * kFourThirds / 384.0f;
        const int32_t fitting = FittingScale(wanted, usableW, usableH, PixelAspect(width, kLines, shape, fill));
        if (fitting != wanted && warnedScale != wanted) {
            std::fprintf(stderr, "window size %dx is larger than the display's usable %dx%d: %dx\n", int(wanted),
                         usableW, usableH, int(fitting));
            warnedScale = wanted;
        }
        return fitting;
    }

    void ThemeSwitch() {
        if (presenter.device) {
            ReleaseTexture(frameCache);
            presenter.Release();
            if (!presenter.Open(window, false, presenterError)) {
                std::fprintf(stderr, "SDL window: %s\n", presenterError.c_str());
                input.running = false;
                switchFailed = true;
                return;
            }
        }
        theme = NextTheme(theme);
    }

    void FollowWindowSize(int32_t shape) {
        const int32_t width = PictureWidthNow(startWidth);
        const int32_t scale = Scale(width, shape);
        if (width != lastWidth || shape != lastShape || scale != lastScale) {
            const SDL_WindowFlags flags = SDL_GetWindowFlags(window);
            if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
                int w = 0, h = 0;
                SDL_GetWindowSize(window, &w, &h);
                if (scale != lastScale) h = scale * kLines;
                const float fill = static_cast<float>(width) * kFourThirds / 384.0f;
                w = static_cast<int>(std::lroundf(static_cast<float>(h) * PixelAspect(width, kLines, shape, fill)));
                SDL_SetWindowSize(window, w, h);
            }
        }
        lastWidth = width;
        lastShape = shape;
        lastScale = scale;
    }

    void WatchIni() {
        if (!iniWatch.Poll(SDL_GetTicks(), brightness, contrast)) return;
        if (port.options.stats)
            std::fprintf(stderr, "image adjustments: brightness=%d contrast=%d\n", brightness, contrast);
    }

    void UpdateColourTable() {
        const int32_t b = ClampBrightness(brightness), c = ClampContrast(contrast);
        if (b == presenter.brightness && c == presenter.contrast) return;
        presenter.brightness = b;
        presenter.contrast = c;
        presenter.table = BuildColourTable(b, c);
    }

    // Both streams keep playing while silenced, so the queues stay in step.
    bool Silenced() const { return port.menu.muted || audioLog; }

    void RunStep() {
        const int32_t divisor = port.stopped ? 1 : port.menu.SpeedDivisor();
        const bool ran = port.Tick();
        std::vector<int16_t>& samples = port.machine->samples;
        if (mainStream) SilenceStream(mainStream, Silenced(), mainSilenced);
        if (mainStream && ran && !samples.empty()) {
            const QueueStep step = ControlQueue(mainStream, kBytesPerSecond, divisor);
            if (step.cleared) ++thrownAway;
            leastQueued = std::min(leastQueued, step.queued);
            if (audioLog && port.frameCount % 60 == 0) {
                std::fprintf(stderr,
                             "audio: frame %llu, %.0f ms waiting (least %.0f), ratio %.4f, thrown away %d times\n",
                             static_cast<unsigned long long>(port.frameCount), step.queued * 1000, leastQueued * 1000,
                             step.ratio, thrownAway);
                leastQueued = 1.0;
            }
            SDL_PutAudioStreamData(mainStream, samples.data(), static_cast<int>(samples.size() * 2));
        }
        samples.clear();
        if (ran && port.soundtrackOn)
            soundtrackOut.Frame(port.soundtrack, port.machine->music, port.soundtrackChunk, divisor, Silenced());

        port.Picture(picture);
        Show(picture.data(), port.machine->lineWidth, kLines, false);

        if (port.options.unthrottled) return;
        if (const uint64_t wait = NextFrameWait(deadline, SDL_GetTicksNS())) SDL_DelayPrecise(wait);
    }

    void Show(const uint32_t* pixels, int32_t width, int32_t height, bool menu) {
        if (switchFailed) return;
        presenter.Present(pixels, width, height, rect, themeFrame);
        if (probe && probe->presented)
            probe->presented(
                PresentedPicture{pixels, width, height, rect, outW, outH, theme, menu, &presenter, &frameCache});
    }

    void ShowMenu() {
        const bool resized = input.snapshotWidth != menuCanvasWidth || input.snapshotHeight != menuCanvasHeight ||
                             outW != menuOutW || outH != menuOutH;
        if (input.menuRedraw || resized) {
            input.menuRedraw = false;
            menuCanvas = input.snapshot;
            menuCanvasWidth = input.snapshotWidth;
            menuCanvasHeight = input.snapshotHeight;
            menuOutW = outW;
            menuOutH = outH;
            DrawMenu(port.menu.model, menuCanvas.data(), menuCanvasWidth, menuCanvasHeight);
        }
        if (!menuCanvas.empty()) Show(menuCanvas.data(), menuCanvasWidth, menuCanvasHeight, true);
    }

    int Run();
};

int Loop::Run() {
    SDL_SetHint("SDL_AUDIO_DEVICE_SAMPLE_FRAMES", "256");
    if (!port.options.settings.empty())
        LiveBindings = LoadBindings(port.options.settings, GetDefaultBindings(), SdlBindingNames());
    if (!SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    startWidth = PictureWidthNow(384);
    const int32_t shape = DisplayShape();
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &usable)) {
        usableW = usable.w;
        usableH = usable.h;
    }
    const int32_t scale = Scale(startWidth, shape);
    const float fill = static_cast<float>(startWidth) * kFourThirds / 384.0f;
    const int height = scale * kLines;
    const int width =
        static_cast<int>(std::lroundf(static_cast<float>(height) * PixelAspect(startWidth, kLines, shape, fill)));
    SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE;
    if (port.options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    if (std::getenv("QUILLMAR_HIDDEN_WINDOW")) flags |= SDL_WINDOW_HIDDEN;
    window = SDL_CreateWindow("TOLVEK - experimental", width, height, flags);
    lastWidth = startWidth;
    lastShape = shape;
    lastScale = scale;

    ThemeFromName(port.options.theme, theme);  // anything else stays clean
    brightness = port.options.brightness;
    contrast = port.options.contrast;
    const char* base = SDL_GetBasePath();
    iniWatch.Start((base ? std::string(base) : std::string()) + "launcher.ini");

    const char* videoDriver = SDL_GetCurrentVideoDriver();
    const bool gpuWanted = theme == Theme::Clean && port.options.renderer != "sdl" &&
                           !(videoDriver && std::string(videoDriver) == "dummy");
    if (!window) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    if (!presenter.Open(window, gpuWanted, presenterError)) {
        std::fprintf(stderr, "SDL window: %s\n", presenterError.c_str());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    if (gpuWanted && !presenter.device)
        std::fprintf(stderr, "no GPU device (%s): the picture goes through SDL's renderer\n", presenterError.c_str());
    if (port.options.stats)
        std::fprintf(
            stderr, "picture: %s\n",
            presenter.device ? SDL_GetGPUDeviceDriver(presenter.device) : SDL_GetRendererName(presenter.renderer));

    audioLog = std::getenv("QUILLMAR_AUDIO_LOG") != nullptr;
    port.menu.muted = port.options.mute;
    const SDL_AudioSpec spec{SDL_AUDIO_S16LE, 2, kRate};
    mainStream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    if (mainStream) {
        SDL_ResumeAudioStreamDevice(mainStream);
        if (audioLog) {
            SDL_AudioSpec device{};
            int frames = 0;
            SDL_GetAudioDeviceFormat(SDL_GetAudioStreamDevice(mainStream), &device, &frames);
            std::fprintf(stderr, "audio: device %d Hz, %d channels, %d frames a buffer (%s)\n", device.freq,
                         device.channels, frames, SDL_GetCurrentAudioDriver());
        }
    } else {
        std::fprintf(stderr, "Audio: %s\n", SDL_GetError());
    }

    input.window = window;
    input.themeSwitch = [this] { ThemeSwitch(); };
    // Read at the time of the call: F8 and the window size change them.
    themeFrame = [this](SDL_Renderer* renderer) {
        DrawThemeFrame(frameCache, renderer, theme, outW, outH, SDL_FRect{rect.x, rect.y, rect.w, rect.h});
    };
    deadline = SDL_GetTicksNS();

    for (;;) {
        if (port.quit || (port.options.frames != 0 && port.frameCount >= port.options.frames)) break;
        if (probe && probe->iteration) probe->iteration();
        EventStep(port, input);
        if (port.options.movie.empty() && !port.options.autoInput) {
            int numKeys = 0;
            const bool* keys = SDL_GetKeyboardState(&numKeys);
            LiveInputStep(port, input, keys, numKeys, SDL_GetModState());
        }
        const int32_t shape = DisplayShape();
        FollowWindowSize(shape);
        presenter.OutputSize(outW, outH);
        WatchIni();
        UpdateColourTable();
        presenter.scaling = DisplayScaling();
        rect = ThemedRect(theme, outW, outH, port.machine->lineWidth, shape, presenter.scaling);
        if (port.menu.IsOpen()) {
            ShowMenu();
            SDL_Delay(8);
            deadline = SDL_GetTicksNS();
        } else {
            RunStep();
        }
        if (!input.running) break;
    }

    input.CloseAll();
    if (mainStream) SDL_DestroyAudioStream(mainStream);
    soundtrackOut.Close();
    ReleaseTexture(frameCache);
    presenter.Release();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return switchFailed ? 1 : 0;
}

}  // namespace

int RunWindowed(Port& port, const WindowProbe* probe) {
    Loop loop(port, probe);
    return loop.Run();
}

}  // namespace port
