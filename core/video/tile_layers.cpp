// The three scrolling tile layers, drawn into one line of palette indices.
#include "core/video/pens.h"
#include "core/video/pixel_runs.h"
#include "core/video/video_memory.h"
#include "core/video/video_renderer.h"

namespace quillmar {

namespace {

// Places decoded pens at line positions p.. , clipped to [0, width). Branchless:
// pens are often transparent at random, and mispredictions cost more than stores.
inline void PlaceTileRow(const uint8_t* pens, int32_t count, int32_t p, int32_t width, uint16_t colourBase,
                         uint16_t* indices, uint8_t* masks, uint8_t layerBit) {
    if (p >= 0 && p + count <= width) {
        for (int32_t i = 0; i < count; i += 8)
            video::PlaceTileEight(pens + i, indices + p + i, masks + p + i, colourBase, layerBit);
        return;
    }
    const int32_t first = p < 0 ? -p : 0;
    const int32_t last = p + count > width ? width - p : count;
    for (int32_t i = first; i < last; ++i) {
        const uint8_t pen = pens[i];
        const bool opaque = pen != video::kTransparentPen;
        const int32_t q = p + i;
        indices[q] = opaque ? uint16_t(colourBase + pen) : indices[q];
        masks[q] = uint8_t(masks[q] | (opaque ? layerBit : 0));
    }
}

}  // namespace

// One routine for both paths; the fast one is compiled without any of the
// wide path's shifts, hooks or margin.
template <bool Wide>
static void DrawLayer(VideoRenderer& r, int32_t a, int32_t scanline, uint16_t* indices, uint8_t* masks,
                      uint8_t layerBit) {
    using video::WindowWord;
    const int32_t size = 8 << a;            // tile size in pixels
    const int32_t plane = 64 * size - 1;    // plane mask
    const uint32_t rowsPerColumn = 32u >> a;  // map entries run down a column in blocks
    const uint32_t groups = uint32_t(size) / 8;

    int32_t scrollX = r.regsA[video::kRegScroll1X + 2 * a];
    const int32_t scrollY = r.regsA[video::kRegScroll1X + 2 * a + 1];
    const uint16_t control = r.regsA[video::kRegVideoControl];
    const uint32_t rowScrollEntry = (uint32_t(r.regsA[video::kRegRowScrollStart]) + uint32_t(scanline)) & 0x3FF;
    if (a == 1 && (control & 1)) {
        const uint32_t table = (uint32_t(r.regsA[video::kRegRowScrollBase]) * 256) & 0x3F800;
        scrollX += WindowWord(r.videoRam, table + 2 * rowScrollEntry);
    }

    int32_t width = VideoRenderer::kLineWidth;
    int32_t left = 0;
    if constexpr (Wide) {
        const int32_t margin = int32_t(r.margin > VideoRenderer::kMaxMargin ? VideoRenderer::kMaxMargin : r.margin);
        width += 2 * margin;
        int32_t k = 0;
        if (a == 1 && (control & 1) && r.rowShift) k = r.rowShift[rowScrollEntry];
        left = margin + r.layerShift[a] + k;
    }

    const int32_t y = (scanline + scrollY) & plane;
    const uint32_t tileRow = uint32_t(y / size);
    const int32_t rowInTile = y & (size - 1);
    const int32_t x = (scrollX + 64 - left) & plane;
    uint32_t column = uint32_t(x / size);
    int32_t p = -(x & (size - 1));

    const uint32_t mapBase = (uint32_t(r.regsA[video::kRegMapBase1 + a]) * 256) & 0x3C000;
    const uint8_t* map = video::WindowBlock(r.videoRam, mapBase, 0x4000);
    const uint32_t rowPart = (tileRow & (63 & ~(rowsPerColumn - 1))) * 64 + (tileRow & (rowsPerColumn - 1));
    const uint64_t bytesPerRow = a == 2 ? 16 : 8;
    const uint16_t layerPalette = uint16_t(32 * (a + 1));

    // Locals: stores into the byte masks may alias anything the renderer holds.
    const uint8_t* const graphics = r.graphics;
    const uint64_t graphicsSize = r.graphicsSize;
    uint8_t pens[32];
    for (; p < width; p += size, column = (column + 1) & 63) {
        const uint8_t* entry = map + 4 * (rowPart + column * rowsPerColumn);
        uint16_t code = uint16_t((entry[0] << 8) | entry[1]);
        uint16_t attribute = uint16_t((entry[2] << 8) | entry[3]);
        if constexpr (Wide) {
            if (r.tileOverride && (p < left || p + size > left + VideoRenderer::kLineWidth)) {
                uint16_t newCode = 0, newAttribute = 0;
                if (r.tileOverride(a, int32_t(column), int32_t(tileRow), p, newCode, newAttribute)) {
                    code = newCode;
                    attribute = newAttribute;
                }
            }
        }
        const uint64_t row = (attribute & 0x40) ? uint64_t(size - 1 - rowInTile) : uint64_t(rowInTile);
        uint64_t address;
        if (a == 2)
            address = VideoRenderer::kTileGraphicsBase + uint64_t(code & 0x3FFF) * 512 + row * 16;
        else
            address = VideoRenderer::kTileGraphicsBase + uint64_t(code) * (a == 0 ? 64 : 128) + row * 8;
        if (address + bytesPerRow > graphicsSize) continue;  // transparent on this line
        const uint8_t* src = graphics + address;
        if (a == 0 && (column & 1)) src += 4;  // odd map columns show the right half
        const bool flip = attribute & 0x20;
        video::DecodeRow(src, groups, flip, pens);
        const uint16_t colourBase = uint16_t((layerPalette | (attribute & 0x1F)) * 16);
        PlaceTileRow(pens, size, p, width, colourBase, indices, masks, layerBit);
    }
}

void VideoRenderer::DrawTileLayer(int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks,
                                  uint8_t layerBit) {
    DrawLayer<false>(*this, layer, scanline, indices, masks, layerBit);
}

void VideoRenderer::DrawTileLayerWide(int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks,
                                      uint8_t layerBit) {
    DrawLayer<true>(*this, layer, scanline, indices, masks, layerBit);
}

}  // namespace quillmar
