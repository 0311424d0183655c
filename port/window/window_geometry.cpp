/*
 * Works out the window's size from a whole-number scale, the picture's width and its shape, and
 * places the picture inside the output. Start records the display's usable area and the first
 * width, shape and scale; Follow compares against these, so Start comes first. Height leads
 * throughout, and width is derived from it.
 */
#include "port/window/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "port/settings/feature_registry.h"
#include "port/settings/front_features.h"

namespace port {

namespace {

// A width from the registry is held to 384 to 512; the fallback is returned as given.
int32_t PictureWidthNow(int32_t fallback) {
    const quillmar::FeatureRegistry& registry = quillmar::FeatureRegistry::Instance();
    if (!registry.pictureWidth) return fallback;
    return std::clamp(registry.pictureWidth(), 384, 512);
}

// The window's width for each unit of height. The fill value grows with the picture's width, so
// 512 columns get a third more than 384.
float WidthFactor(int32_t width, int32_t shape) {
    const float fill = static_cast<float>(width) * kFourThirds / 384.0f;
    return PixelAspect(width, kWindowLines, shape, fill);
}

}  // namespace

void WindowGeometry::Start(int32_t optionScale, int32_t shape, int& width, int& height) {
    optionScale_ = optionScale;
    startWidth_ = PictureWidthNow(384);
    SDL_Rect usable{};
    // On failure both sizes stay 0, and Scale then returns the wanted scale unchanged.
    if (SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &usable)) {
        usableW_ = usable.w;
        usableH_ = usable.h;
    }
    const int32_t scale = Scale(startWidth_, shape);
    height = scale * kWindowLines;
    width = static_cast<int>(std::lroundf(static_cast<float>(height) * WidthFactor(startWidth_, shape)));
    lastWidth_ = startWidth_;
    lastShape_ = shape;
    lastScale_ = scale;
}

int32_t WindowGeometry::Scale(int32_t width, int32_t shape) {
    const int32_t wanted = optionScale_ > 0 ? optionScale_ : WindowScale();
    if (usableW_ <= 0 || usableH_ <= 0) return wanted;
    const int32_t fitting = FittingScale(wanted, usableW_, usableH_, WidthFactor(width, shape));
    // Warns once for a wanted scale, not at each look, until a different one fails to fit.
    if (fitting != wanted && warnedScale_ != wanted) {
        std::fprintf(stderr, "window size %dx is larger than the display's usable %dx%d: %dx\n", int(wanted), usableW_,
                     usableH_, int(fitting));
        warnedScale_ = wanted;
    }
    return fitting;
}

void WindowGeometry::Follow(SDL_Window* window, int32_t shape) {
    const int32_t width = PictureWidthNow(startWidth_);
    const int32_t scale = Scale(width, shape);
    if (width != lastWidth_ || shape != lastShape_ || scale != lastScale_) {
        const SDL_WindowFlags flags = SDL_GetWindowFlags(window);
        if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            // A new scale sets the height; otherwise the current height stays, including one the
            // user dragged, and just the width adapts.
            if (scale != lastScale_) h = scale * kWindowLines;
            w = static_cast<int>(std::lroundf(static_cast<float>(h) * WidthFactor(width, shape)));
            SDL_SetWindowSize(window, w, h);
        }
    }
    lastWidth_ = width;
    lastShape_ = shape;
    lastScale_ = scale;
}

PictureRectF ThemedRect(Theme theme, int outW, int outH, int32_t pictureWidth, int32_t shape, int32_t scaling) {
    // Each theme's opening, as fractions of the output.
    struct Inner {
        float fx, fy, fw, fh;
    };
    // Indexed by the Theme value, so the rows keep the enum's order.
    static constexpr Inner kInner[] = {
        {0, 0, 1, 1}, {0.065f, 0.16f, 0.87f, 0.64f}, {0.045f, 0.075f, 0.78f, 0.85f}, {0.16f, 0.17f, 0.68f, 0.58f}};
    if (theme == Theme::Clean) return PictureRect(outW, outH, pictureWidth, kWindowLines, shape, scaling);
    const Inner& in = kInner[static_cast<int32_t>(theme)];
    // For arcade at 960 x 720 the opening is 835 x 460. The picture is fitted into that size at
    // the origin, then moved by 62.4 and 115.2. The minimum of 1 keeps tiny outputs from giving an
    // empty opening.
    const int iw = std::max(1, static_cast<int>(static_cast<float>(outW) * in.fw));
    const int ih = std::max(1, static_cast<int>(static_cast<float>(outH) * in.fh));
    PictureRectF r = PictureRect(iw, ih, pictureWidth, kWindowLines, shape, scaling);
    r.x += static_cast<float>(outW) * in.fx;
    r.y += static_cast<float>(outH) * in.fy;
    return r;
}

}  // namespace port
