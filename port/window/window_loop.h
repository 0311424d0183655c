#pragma once
// The interactive run: SDL, the window, the presenter and the sound, one
// iteration per screen tick at the board's 59.637 frames a second.
#include <cstdint>
#include <functional>

#include "port/window/picture_geometry.h"
#include "port/window/theme_frame.h"

namespace port {

class Port;
class Presenter;

// One present as the loop made it: the pixels handed to the presenter and
// where they went.
struct PresentedPicture {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    PictureRectF rect;
    int outWidth = 0;
    int outHeight = 0;
    Theme theme = Theme::Clean;
    bool menu = false;  // the menu canvas rather than the game's picture
    const Presenter* presenter = nullptr;
    const ThemeFrameCache* frameCache = nullptr;
};

// A look into a live run for tests, called on the loop's thread.
struct WindowProbe {
    std::function<void()> iteration;                         // before the event step
    std::function<void(const PresentedPicture&)> presented;  // after every present
};

// 0 when the loop ended normally, 1 when SDL, the window or the presenter
// could not start, or the move to SDL's renderer for a theme failed.
int RunWindowed(Port& port, const WindowProbe* probe = nullptr);

}  // namespace port
