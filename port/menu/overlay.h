#pragma once
// Boxes and labels that game-specific code may put on every picture, and the
// STOPPED / SPEED banner at the picture's foot.
#include <cstdint>
#include <string>
#include <vector>

namespace port {

struct OverlayBox {
    int32_t x, y, w, h;  // picture pixels
    uint8_t red, green, blue, opacity;
};

struct OverlayLabel {
    float x, y;     // fractions of the picture's width and height
    int32_t align;  // < 0 left edge at x, 0 centred, > 0 right edge at x
    std::string text;
};

// A label rendered for one picture size.
struct OverlayPlate {
    int32_t x, y, w, h;
    std::vector<uint32_t> pixels;
};

std::vector<OverlayBox>& OverlayBoxes();
std::vector<OverlayLabel>& OverlayLabels();

void DrawOverlay(uint32_t* pixels, int32_t width, int32_t height);
std::vector<OverlayPlate> RenderOverlayLabels(int32_t width, int32_t height);

// The banner of a stopped or slowed game, centred on lines 211..222.
void DrawBanner(uint32_t* pixels, int32_t width, int32_t height, const char* text);

// The 4:3 enlargement of a picture that the menu is drawn on: 672 lines,
// width * 896 / 384 columns, nearest-lower sampling.
void EnlargeForMenu(const std::vector<uint32_t>& picture, int32_t width, std::vector<uint32_t>& out, int32_t& outWidth,
                    int32_t& outHeight);

}  // namespace port
