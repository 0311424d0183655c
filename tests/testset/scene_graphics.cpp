#include "tests/testset/scene_graphics.h"

#include <cstdlib>

namespace quillmar::test {
namespace {

constexpr uint64_t kTileBase = 0x800000;  // tile layers read from 8 MB up; objects from 0
constexpr uint8_t kClear = 15;            // the transparent pen

// Pens into groups of 4 bit-plane bytes (byte n holds bit n of 8 pens, the
// leftmost pen in bit 7); count a multiple of 8.
void PutPens(std::vector<uint8_t>& region, uint64_t offset, const uint8_t* pens, int count) {
    for (int g = 0; g < count / 8; ++g)
        for (int plane = 0; plane < 4; ++plane) {
            uint8_t byte = 0;
            for (int i = 0; i < 8; ++i) byte |= uint8_t(((pens[8 * g + i] >> plane) & 1) << (7 - i));
            region[offset + 4 * g + plane] = byte;
        }
}

}  // namespace

void DrawSceneGraphics(std::vector<uint8_t>& region) {
    if (region.size() < kSceneGraphicsEnd) region.resize(kSceneGraphicsEnd);
    uint8_t pens[32];
    // Objects 0-47, the codes the program's objects and their blocks use:
    // discs, then rings, then diamonds, so a block from the wrong row shows.
    for (int code = 0; code < 48; ++code)
        for (int row = 0; row < 16; ++row) {
            for (int c = 0; c < 16; ++c) {
                const int dx = 2 * c - 15, dy = 2 * row - 15;
                const int d = dx * dx + dy * dy;
                const bool inside = code < 16   ? d <= 225
                                    : code < 32 ? d <= 225 && d >= 81
                                                : std::abs(dx) + std::abs(dy) <= 16;
                pens[c] = inside ? uint8_t((d / 18 + code) % 15) : kClear;
            }
            PutPens(region, uint64_t(code) * 128 + row * 8, pens, 16);
        }
    for (int code = 0; code < 64; ++code)  // layer 1, codes 0-63: bricks with holes
        for (int row = 0; row < 8; ++row) {
            for (int c = 0; c < 16; ++c) pens[c] = (row == 7 || c % 8 == 0) ? kClear : uint8_t((code + row) % 15);
            PutPens(region, kTileBase + uint64_t(code) * 64 + row * 8, pens, 16);
        }
    for (int code = 32; code < 64; ++code)  // layer 2, codes 32-63: diagonal stripes
        for (int row = 0; row < 16; ++row) {
            for (int c = 0; c < 16; ++c) pens[c] = ((c + row) / 4) % 2 ? kClear : uint8_t((code + c) % 15);
            PutPens(region, kTileBase + uint64_t(code) * 128 + row * 8, pens, 16);
        }
    for (int code = 128; code < 136; ++code)  // layer 3, codes 128-135: gradients with a round window
        for (int row = 0; row < 32; ++row) {
            for (int c = 0; c < 32; ++c) {
                const int dx = 2 * c - 31, dy = 2 * row - 31;
                pens[c] = dx * dx + dy * dy < 500 ? kClear : uint8_t((row / 3 + c / 5 + code) % 15);
            }
            PutPens(region, kTileBase + uint64_t(code) * 512 + row * 16, pens, 32);
        }
}

}  // namespace quillmar::test
