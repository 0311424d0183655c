#pragma once
// The window's size as the loop keeps it: the scale the options or the
// settings ask for, made no larger than the display's usable area shows
// whole, and the window resized when the picture's width, its shape or the
// scale change.
#include <SDL3/SDL.h>

#include <cstdint>

#include "port/window/picture_geometry.h"
#include "port/window/theme_frame.h"

namespace port {

constexpr int32_t kWindowLines = 224;

class WindowGeometry {
public:
    // The first size of the window for `shape`; optionScale is the command
    // line's scale (0: the setting's, read at each look).
    void Start(int32_t optionScale, int32_t shape, int& width, int& height);
    // Resizes a window that is neither full screen nor maximised when the
    // picture's width, the shape or the scale changed since the last look.
    void Follow(SDL_Window* window, int32_t shape);

private:
    // The wanted scale, made no larger than the display's usable area shows whole.
    int32_t Scale(int32_t width, int32_t shape);

    int32_t optionScale_ = 0;
    int usableW_ = 0, usableH_ = 0;  // 0 until known (then nothing is clamped)
    int32_t warnedScale_ = 0;
    int32_t startWidth_ = 384;
    int32_t lastWidth_ = 0, lastShape_ = 0, lastScale_ = 0;
};

// Where the picture goes in an output of outW x outH: the whole output when
// clean, else the opening of the theme's frame.
PictureRectF ThemedRect(Theme theme, int outW, int outH, int32_t pictureWidth, int32_t shape, int32_t scaling);

}  // namespace port
