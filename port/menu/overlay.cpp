/*
 * Keeps two process-wide lists, boxes and labels, and paints them onto a 32-bit picture in memory.
 * DrawOverlay fills the boxes first, then copies the labels over them, each rendered beforehand as
 * its own opaque plate. The banner and the enlargement for the menu read neither list. Colours are
 * packed with red in the lowest byte and opacity in the highest.
 */
#include "port/menu/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "port/menu/canvas.h"

namespace port {

namespace {
constexpr uint32_t kPlateColour = 0xFF1E1614;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBannerColour = 0xDC1E1614;
}  // namespace

std::vector<OverlayBox>& OverlayBoxes() {
    // Built on the first call, so boxes can be added even before main runs; callers edit this one
    // list in place.
    static std::vector<OverlayBox> boxes;
    return boxes;
}

std::vector<OverlayLabel>& OverlayLabels() {
    static std::vector<OverlayLabel> labels;
    return labels;
}

std::vector<OverlayPlate> RenderOverlayLabels(int32_t width, int32_t height) {
    std::vector<OverlayPlate> plates;
    const auto& labels = OverlayLabels();
    if (labels.empty() || width <= 0 || height <= 0) return plates;
    // Whole-number text scale, the height in units of 224 lines rounded to nearest: 224 gives 1,
    // 336 gives 2, 672 gives 3, and tiny pictures still get 1.
    const float s = float(std::max(1, (height + 112) / 224));
    const int32_t g = int32_t(3 * s);
    for (const OverlayLabel& label : labels) {
        if (label.text.empty()) continue;
        const double textWidth = double(label.text.size()) * 6.0 * s;
        // A plate wider than any picture is skipped before it is sized.
        if (textWidth > double(width)) continue;
        const int32_t pw = 2 * g + int32_t(textWidth);
        const int32_t ph = 2 * g + int32_t(8 * s);
        if (pw > width || ph > height) continue;
        // The clamp keeps huge or infinite fractions from overflowing the integer casts; a NaN
        // passes through it and is caught by the isnan tests.
        const double fx = std::clamp(double(label.x), -4.0, 4.0) * width;
        const double fy = std::clamp(double(label.y), -4.0, 4.0) * height;
        int32_t lx = std::isnan(fx) ? 0 : int32_t(fx);
        int32_t ly = std::isnan(fy) ? 0 : int32_t(fy);
        if (label.align == 0)
            lx -= pw / 2;
        else if (label.align > 0)
            lx -= pw;
        // Keeps the whole plate inside the picture, which DrawOverlay relies on when it copies
        // rows without a bounds check.
        lx = std::clamp(lx, 0, std::max(width - pw, 0));
        ly = std::clamp(ly, 0, std::max(height - ph, 0));
        OverlayPlate plate{lx, ly, pw, ph, std::vector<uint32_t>(size_t(pw) * size_t(ph), kPlateColour)};
        Canvas canvas{plate.pixels.data(), pw, ph};
        canvas.Text(float(g), float(g), s, label.text.data(), unsigned(label.text.size()), kWhite);
        plates.push_back(std::move(plate));
    }
    return plates;
}

void DrawOverlay(uint32_t* pixels, int32_t width, int32_t height) {
    const auto& boxes = OverlayBoxes();
    if (boxes.empty() && OverlayLabels().empty()) return;
    Canvas canvas{pixels, width, height};
    for (const OverlayBox& b : boxes) {
        // Boxes wholly outside are skipped; the sums are 64-bit because x + w could overflow 32
        // bits.
        if (b.x >= width || b.y >= height || int64_t(b.x) + b.w <= 0 || int64_t(b.y) + b.h <= 0) continue;
        const uint32_t colour =
            uint32_t(b.red) | uint32_t(b.green) << 8 | uint32_t(b.blue) << 16 | uint32_t(b.opacity) << 24;
        const float x = float(b.x), y = float(b.y), w = float(b.w), h = float(b.h);
        canvas.FillRect(x, y, w, h, colour);
        if (b.opacity != 255) {
            const uint32_t edge = colour | 0xFF000000u;
            canvas.FillRect(x, y, w, 1, edge);
            canvas.FillRect(x, y + h - 1, w, 1, edge);
            canvas.FillRect(x, y, 1, h, edge);
            canvas.FillRect(x + w - 1, y, 1, h, edge);
        }
    }
    for (const OverlayPlate& plate : RenderOverlayLabels(width, height))
        for (int32_t i = 0; i < plate.h; ++i)
            std::memcpy(pixels + size_t(plate.y + i) * size_t(width) + size_t(plate.x),
                        plate.pixels.data() + size_t(i) * size_t(plate.w), size_t(plate.w) * 4);
}

void DrawBanner(uint32_t* pixels, int32_t width, int32_t height, const char* text) {
    Canvas canvas{pixels, width, height};
    const size_t length = std::strlen(text);
    // Six pixels a character: STOPPED is 42 wide, so on a 384-pixel picture it starts at 171.
    const float t = float(length * 6);
    const float bx = (float(width) - t) / 2;
    canvas.FillRect(bx - 3, 211, t + 6, 12, kBannerColour);
    canvas.Text(bx, 213, 1, text, unsigned(length), kWhite);
}

void EnlargeForMenu(const std::vector<uint32_t>& picture, int32_t width, std::vector<uint32_t>& out, int32_t& outWidth,
                    int32_t& outHeight) {
    outHeight = 672;
    outWidth = width > 0 ? int32_t(int64_t(width) * 896 / 384) : 0;
    out.resize(size_t(outWidth) * size_t(outHeight));
    // Counts complete lines only; output rows beyond them are filled black instead of reading past
    // the picture's end.
    const size_t lines = width > 0 ? picture.size() / size_t(width) : 0;
    for (int32_t i = 0; i < outHeight; ++i) {
        uint32_t* line = out.data() + size_t(i) * size_t(outWidth);
        const size_t source = size_t(i / 3);
        if (source >= lines) {
            std::fill(line, line + outWidth, 0xFF000000u);
            continue;
        }
        const uint32_t* from = picture.data() + source * size_t(width);
        // For width 384 the last column reads 384 * 895 / 896 = 383, so the index stays inside the
        // line.
        for (int32_t j = 0; j < outWidth; ++j) line[j] = from[int64_t(width) * j / outWidth];
    }
}

}  // namespace port
