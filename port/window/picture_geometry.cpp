/*
 * Works out picture placement, enlargement factors, window scale and audio speed from plain
 * numbers, without any state. PictureRect builds on PixelAspect, which turns a shape into a width
 * for each unit of height.
 */
#include "port/window/picture_geometry.h"

#include <algorithm>
#include <cmath>

namespace port {

float PixelAspect(int32_t width, int32_t height, int32_t shape, float fill) {
    if (shape == kShapeSquare) return static_cast<float>(width) / static_cast<float>(height);
    if (shape == kShapeFill) return fill;
    // 384 pixels give 4:3 whatever the height; 448 give about 1.556.
    return static_cast<float>(width) * kFourThirds / 384.0f;
}

PictureRectF PictureRect(int32_t outW, int32_t outH, int32_t pictureW, int32_t pictureH, int32_t shape,
                         int32_t scaling) {
    const float W = static_cast<float>(outW), H = static_cast<float>(outH);
    const float ph = static_cast<float>(pictureH);
    const float a = PixelAspect(pictureW, pictureH, shape, outH > 0 ? W / H : 1.0f);

    if (scaling == kScalingWhole && pictureH > 0) {
        // Tries the largest multiple first. For 384x224 at 4:3 in 700x500, n = 2 gives 597x448 at
        // (51, 26). When none fits, the code below scales freely.
        for (int32_t n = outH / pictureH; n >= 1; --n) {
            const float h = ph * static_cast<float>(n);
            const float w = shape == kShapeFill ? W : std::roundf(h * a);
            if (w <= W) return {std::floor((W - w) * 0.5f), std::floor((H - h) * 0.5f), w, h};
        }
    }
    const float w = std::min(H * a, W);
    const float h = shape == kShapeFill ? H : w / a;
    return {(W - w) * 0.5f, (H - h) * 0.5f, w, h};
}

float ShaderScale(float rectSize, float pictureSize) { return std::floor(rectSize / pictureSize + 0.999f); }

int32_t RendererFactor(float rectHeight, int32_t pictureHeight) {
    const int32_t f = static_cast<int32_t>(rectHeight / static_cast<float>(pictureHeight) + 0.999f);
    return std::clamp(f, 1, 8);
}

double QueueRatio(double queued, int32_t divisor) {
    // Corrects by half the error in seconds, at most 2 percent: a queue of 0.05 plays at 1.011 /
    // divisor, and from 0.068 up it stays at 1.02.
    return (1.0 + std::clamp((queued - kQueueTarget) * 0.5, -0.02, 0.02)) / divisor;
}

int32_t FittingScale(int32_t wanted, int32_t usableW, int32_t usableH, float aspect) {
    int32_t scale = std::max(wanted, 1);
    // The height alone bounds it first, so no product below can overflow.
    scale = std::min(scale, std::max(usableH / 224, 1));
    while (scale > 1 && std::lroundf(float(scale * 224) * aspect) > usableW) --scale;
    return scale;
}

}  // namespace port
