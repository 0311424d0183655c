/*
 * Runs the game in a window, from starting SDL to shutting it down. RunWindowed builds one Loop,
 * whose Run opens everything, repeats Iterate and closes again. Each pass takes in events and
 * input, brings the output size, colours and picture rectangle up to date, and then shows either
 * the menu or a new game frame. Both end in Show, which relies on the rectangle worked out earlier
 * in the same pass. The picture goes through a GPU device or SDL's renderer, and a theme switch
 * moves it from the first to the second.
 */
#include "port/window/window_loop.h"

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/machine/machine.h"
#include "port/menu/menu_draw.h"
#include "port/run/port.h"
#include "port/settings/bindings.h"
#include "port/settings/colour_table.h"
#include "port/settings/front_features.h"
#include "port/settings/sdl_binding_names.h"
#include "port/window/frame_throttle.h"
#include "port/window/launcher_ini_watch.h"
#include "port/window/presenter.h"
#include "port/window/theme_frame.h"
#include "port/window/window_audio.h"
#include "port/window/window_geometry.h"
#include "port/window/window_input.h"

namespace port {

namespace {

// Open stores callbacks that capture this object's address, so a Loop must stay where it is once
// opened.
struct Loop {
    Port& port;
    SDL_Window* window = nullptr;
    Presenter presenter;
    Theme theme = Theme::Clean;
    ThemeFrameCache frameCache;
    OverlayCallback themeFrame;  // the frame over the picture, renderer path only
    std::string presenterError;
    WindowAudio audio;
    WindowInput input;
    std::vector<uint32_t> menuCanvas;
    // What the menu canvas was last drawn for: a change of either size under
    // an open menu draws it again.
    int32_t menuCanvasWidth = 0, menuCanvasHeight = 0;
    int menuOutW = 0, menuOutH = 0;
    std::vector<uint32_t> picture;
    LauncherIniWatch iniWatch;
    // Kept as given; UpdateColourTable clamps them before use.
    int32_t brightness = 0, contrast = 100;
    int outW = 0, outH = 0;
    PictureRectF rect;
    WindowGeometry geometry;
    uint64_t deadline = 0;
    bool switchFailed = false;  // the run ends with 1 rather than present through nothing
    const WindowProbe* probe = nullptr;

    Loop(Port& p, const WindowProbe* look) : port(p), probe(look) {}

    // Called from inside the event step. The theme's frame is drawn with SDL's renderer, so a GPU
    // presenter is replaced before the theme changes; nothing here goes back to the GPU.
    void ThemeSwitch() {
        if (presenter.device) {
            // The cached texture goes before the presenter whose renderer it depends on; Close
            // keeps the same order.
            ReleaseTexture(frameCache);
            presenter.Release();
            if (!presenter.Open(window, false, presenterError)) {
                std::fprintf(stderr, "SDL window: %s\n", presenterError.c_str());
                // The current pass still runs to its end, so Show checks switchFailed to avoid
                // presenting through a presenter that did not open.
                input.running = false;
                switchFailed = true;
                return;
            }
        }
        theme = NextTheme(theme);
    }

    void WatchIni() {
        if (!iniWatch.Poll(SDL_GetTicks(), brightness, contrast)) return;
        if (port.options.stats)
            std::fprintf(stderr, "image adjustments: brightness=%d contrast=%d\n", brightness, contrast);
    }

    void UpdateColourTable() {
        const int32_t b = ClampBrightness(brightness), c = ClampContrast(contrast);
        // Compares clamped values, so two settings beyond the same limit do not rebuild the table.
        // The presenter's brightness and contrast record what its table was built for and must
        // change together with it.
        if (b == presenter.brightness && c == presenter.contrast) return;
        presenter.brightness = b;
        presenter.contrast = c;
        presenter.table = BuildColourTable(b, c);
    }

    void RunStep() {
        // Read before Tick, so the sound gets the speed that applied when the frame began.
        const int32_t divisor = port.stopped ? 1 : port.menu.SpeedDivisor();
        const bool ran = port.Tick();
        audio.Frame(port, ran, divisor);

        // Fetched and shown even when Tick reports that no frame ran, so the window is still
        // refreshed while the game is stopped.
        port.Picture(picture);
        Show(picture.data(), port.machine->lineWidth, kWindowLines, false);

        if (port.options.unthrottled) return;
        // Both times are in nanoseconds; a wait of 0 means the next frame is due at once.
        if (const uint64_t wait = NextFrameWait(deadline, SDL_GetTicksNS())) SDL_DelayPrecise(wait);
    }

    void Show(const uint32_t* pixels, int32_t width, int32_t height, bool menu) {
        if (switchFailed) return;
        presenter.Present(pixels, width, height, rect, themeFrame);
        // The probe gets borrowed pointers: the pixels belong to a buffer that a later pass
        // overwrites, so it must copy whatever it wants to keep.
        if (probe && probe->presented)
            probe->presented(
                PresentedPicture{pixels, width, height, rect, outW, outH, theme, menu, &presenter, &frameCache});
    }

    void ShowMenu() {
        const bool resized = input.snapshotWidth != menuCanvasWidth || input.snapshotHeight != menuCanvasHeight ||
                             outW != menuOutW || outH != menuOutH;
        if (input.menuRedraw || resized) {
            input.menuRedraw = false;
            // Starts again from the untouched snapshot, because DrawMenu paints into the canvas
            // and a second drawing would land on top of the first.
            menuCanvas = input.snapshot;
            menuCanvasWidth = input.snapshotWidth;
            menuCanvasHeight = input.snapshotHeight;
            menuOutW = outW;
            menuOutH = outH;
            DrawMenu(port.menu.model, menuCanvas.data(), menuCanvasWidth, menuCanvasHeight);
        }
        // Presented on every pass, though redrawn only on a change; an empty canvas has no pixels
        // to hand over.
        if (!menuCanvas.empty()) Show(menuCanvas.data(), menuCanvasWidth, menuCanvasHeight, true);
    }

    // SDL, the window, the presenter and the sound; false (said on stderr,
    // everything made so far undone) when one cannot start.
    bool Open();
    // One screen tick: events and input, the window's size and picture
    // settings, then the menu or a frame of the game.
    void Iterate();
    void Close();
    int Run();
};

bool Loop::Open() {
    // Must be set before the audio device opens, which is when SDL reads it.
    SDL_SetHint("SDL_AUDIO_DEVICE_SAMPLE_FRAMES", "256");
    if (!port.options.settings.empty())
        LiveBindings = LoadBindings(port.options.settings, GetDefaultBindings(), SdlBindingNames());
    if (!SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return false;
    }
    int width = 0, height = 0;
    geometry.Start(port.options.scale, DisplayShape(), width, height);
    SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE;
    if (port.options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    // Only the variable's presence counts, not its value.
    if (std::getenv("QUILLMAR_HIDDEN_WINDOW")) flags |= SDL_WINDOW_HIDDEN;
    window = SDL_CreateWindow("TOLVEK - experimental", width, height, flags);

    ThemeFromName(port.options.theme, theme);  // anything else stays clean
    brightness = port.options.brightness;
    contrast = port.options.contrast;
    const char* base = SDL_GetBasePath();
    // The base path may be null, which std::string cannot be built from; the file name then stands
    // alone, relative to the working directory.
    iniWatch.Start((base ? std::string(base) : std::string()) + "launcher.ini");

    const char* videoDriver = SDL_GetCurrentVideoDriver();
    // Any theme but the clean one needs SDL's renderer for its frame, so the GPU is tried only
    // without one, and not under SDL's dummy video driver.
    const bool gpuWanted = theme == Theme::Clean && port.options.renderer != "sdl" &&
                           !(videoDriver && std::string(videoDriver) == "dummy");
    if (!window) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        SDL_Quit();
        return false;
    }
    if (!presenter.Open(window, gpuWanted, presenterError)) {
        std::fprintf(stderr, "SDL window: %s\n", presenterError.c_str());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return false;
    }
    // Open can succeed without a device, having fallen back to the renderer; presenterError then
    // tells why.
    if (gpuWanted && !presenter.device)
        std::fprintf(stderr, "no GPU device (%s): the picture goes through SDL's renderer\n", presenterError.c_str());
    if (port.options.stats)
        std::fprintf(
            stderr, "picture: %s\n",
            presenter.device ? SDL_GetGPUDeviceDriver(presenter.device) : SDL_GetRendererName(presenter.renderer));

    audio.Open();
    port.menu.muted = port.options.mute;

    input.window = window;
    input.themeSwitch = [this] { ThemeSwitch(); };
    // Read at the time of the call: F8 and the window size change them.
    themeFrame = [this](SDL_Renderer* renderer) {
        DrawThemeFrame(frameCache, renderer, theme, outW, outH, SDL_FRect{rect.x, rect.y, rect.w, rect.h});
    };
    // Set last, so the time spent starting up does not count against the first frame.
    deadline = SDL_GetTicksNS();
    return true;
}

void Loop::Iterate() {
    if (probe && probe->iteration) probe->iteration();
    EventStep(port, input);
    // Movies and automatic input supply the players' words themselves, so the live state must not
    // overwrite them. Events are handled either way, which keeps the menu and quitting available.
    if (port.options.movie.empty() && !port.options.autoInput) {
        int numKeys = 0;
        const bool* keys = SDL_GetKeyboardState(&numKeys);
        LiveInputStep(port, input, keys, numKeys, SDL_GetModState());
    }
    const int32_t shape = DisplayShape();
    // The order matters from here on: following the display shape can change the window, the
    // output size is read after that, and the rectangle needs both the size and the scaling.
    geometry.Follow(window, shape);
    presenter.OutputSize(outW, outH);
    WatchIni();
    UpdateColourTable();
    presenter.scaling = DisplayScaling();
    rect = ThemedRect(theme, outW, outH, port.machine->lineWidth, shape, presenter.scaling);
    if (port.menu.IsOpen()) {
        ShowMenu();
        SDL_Delay(8);
        // Moves the deadline along with the menu, so time spent there is not treated as lateness
        // when the game resumes.
        deadline = SDL_GetTicksNS();
    } else {
        RunStep();
    }
}

// Pads, sound, texture and presenter all go before the window and SDL they rest on.
void Loop::Close() {
    input.CloseAll();
    audio.Close();
    ReleaseTexture(frameCache);
    presenter.Release();
    SDL_DestroyWindow(window);
    SDL_Quit();
}

int Loop::Run() {
    // A failed Open has already undone its own work, so Close must not run.
    if (!Open()) return 1;
    // A frame limit of 0 means no limit. Otherwise the limit is on port.frameCount rather than on
    // passes of this loop.
    while (!port.quit && (port.options.frames == 0 || port.frameCount < port.options.frames)) {
        Iterate();
        if (!input.running) break;
    }
    Close();
    return switchFailed ? 1 : 0;
}

}  // namespace

// The probe is only borrowed and has to outlive the call.
int RunWindowed(Port& port, const WindowProbe* probe) {
    Loop loop(port, probe);
    return loop.Run();
}

}  // namespace port
