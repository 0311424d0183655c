#pragma once
// The sharp-bilinear picture written from its formula, for comparing what a
// GPU or the renderer drew: per output pixel, the texture coordinate the
// shader computes and a linear sample of the picture there (clamp to edge).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "port/window/picture_geometry.h"

namespace port::test {

inline int Channel(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }

struct Picture {
    const std::vector<uint32_t>& pixels;
    int width, height;
};

// Linear sampling with clamp to edge at a texture coordinate, in 0..255.
inline double Sample(const Picture& pic, double tx, double ty, int c) {
    const double u = tx * pic.width - 0.5, v = ty * pic.height - 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    // Filtering hardware weighs texels with 8 fraction bits (Vulkan's least
    // sub-texel precision, which the software device has).
    const double a = std::round((u - fu) * 256) / 256, b = std::round((v - fv) * 256) / 256;
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, pic.width - 1);
        y = std::clamp(y, 0, pic.height - 1);
        return Channel(pic.pixels[static_cast<size_t>(y) * pic.width + x], c);
    };
    const int x0 = static_cast<int>(fu), y0 = static_cast<int>(fv);
    return (at(x0, y0) * (1 - a) + at(x0 + 1, y0) * a) * (1 - b) +
           (at(x0, y0 + 1) * (1 - a) + at(x0 + 1, y0 + 1) * a) * b;
}

// The shader's formula for one axis: the texture coordinate for uv.
inline double SharpCoordinate(double uv, double size, double scale) {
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
inline double AxisScale(float rectSize, int pictureSize, int scaling) {
    if (scaling == kScalingSmooth) return 1.0;
    return std::floor(rectSize / static_cast<float>(pictureSize) + 0.999f);
}

// The expected output image: black outside the rectangle (pixel centres).
inline std::vector<uint32_t> SharpBilinear(const Picture& pic, int W, int H, PictureRectF r, int scaling) {
    const double scaleX = AxisScale(r.w, pic.width, scaling), scaleY = AxisScale(r.h, pic.height, scaling);
    std::vector<uint32_t> out(static_cast<size_t>(W) * H, 0xFF000000u);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            if (cx < r.x || cx >= r.x + r.w || cy < r.y || cy >= r.y + r.h) continue;
            const double tx = SharpCoordinate((cx - r.x) / r.w, pic.width, scaleX);
            const double ty = SharpCoordinate((cy - r.y) / r.h, pic.height, scaleY);
            uint32_t p = 0xFF000000u;
            for (int c = 0; c < 3; ++c) p |= static_cast<uint32_t>(std::lround(Sample(pic, tx, ty, c))) << (8 * c);
            out[static_cast<size_t>(y) * W + x] = p;
        }
    }
    return out;
}

// The largest difference of a colour channel over the image.
inline int MaxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(Channel(a[i], c) - Channel(b[i], c)));
    return a.size() == b.size() ? worst : 256;
}

}  // namespace port::test
