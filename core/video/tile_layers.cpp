// The three scrolling tile layers, drawn into one line of palette indices.
#include "core/video/line_parts.h"
#include "core/video/pens.h"
#include "core/video/pixel_runs.h"
#include "core/video/video_memory.h"
#include "core/video/video_renderer.h"

namespace quillmar {

namespace {

// A row of 8 x G pens wholly inside the line, decoded and placed without
// passing through memory; a horizontal flip also reverses the groups.
template <uint32_t G, bool OneHot>
inline void PlaceWholeRow(const uint8_t* src, const uint64_t* spread, bool flip, uint16_t* indices, uint8_t* masks,
                          uint16_t colourBase, uint8_t layerBit) {
    using video::DecodeGroup;
    using video::PlaceTileEight;
    if constexpr (G == 1) {
        PlaceTileEight<OneHot>(DecodeGroup(src, spread), indices, masks, colourBase, layerBit);
    } else if constexpr (G == 2) {
        const uint64_t v0 = DecodeGroup(src, spread), v1 = DecodeGroup(src + 4, spread);
        PlaceTileEight<OneHot>(flip ? v1 : v0, indices, masks, colourBase, layerBit);
        PlaceTileEight<OneHot>(flip ? v0 : v1, indices + 8, masks + 8, colourBase, layerBit);
    } else {
        static_assert(G == 4);
        const uint64_t v0 = DecodeGroup(src, spread), v1 = DecodeGroup(src + 4, spread);
        const uint64_t v2 = DecodeGroup(src + 8, spread), v3 = DecodeGroup(src + 12, spread);
        PlaceTileEight<OneHot>(flip ? v3 : v0, indices, masks, colourBase, layerBit);
        PlaceTileEight<OneHot>(flip ? v2 : v1, indices + 8, masks + 8, colourBase, layerBit);
        PlaceTileEight<OneHot>(flip ? v1 : v2, indices + 16, masks + 16, colourBase, layerBit);
        PlaceTileEight<OneHot>(flip ? v0 : v3, indices + 24, masks + 24, colourBase, layerBit);
    }
}

// One routine for both paths and both mask forms, with the layer's tile size
// fixed at compile time; the fast path is compiled without any of the wide
// path's shifts, hooks or margin.
template <bool Wide, bool OneHot, int32_t A>
void DrawLayer(VideoRenderer& r, int32_t scanline, uint16_t* indices, uint8_t* masks, uint8_t layerBit) {
    using video::WindowWord;
    constexpr int32_t size = 8 << A;              // tile size in pixels
    constexpr int32_t plane = 64 * size - 1;      // plane mask
    constexpr uint32_t rowsPerColumn = 32u >> A;  // map entries run down a column in blocks
    constexpr uint32_t groups = A == 0 ? 1 : uint32_t(size) / 8;
    constexpr uint64_t bytesPerRow = A == 2 ? 16 : 8;

    int32_t scrollX = r.regsA[kRegScroll1X + 2 * A];
    const int32_t scrollY = r.regsA[kRegScroll1X + 2 * A + 1];
    const uint16_t control = r.regsA[kRegVideoControl];
    const uint32_t rowScrollEntry = (uint32_t(r.regsA[kRegRowScrollStart]) + uint32_t(scanline)) & 0x3FF;
    if (A == 1 && (control & 1)) {
        const uint32_t table = (uint32_t(r.regsA[kRegRowScrollBase]) * 256) & 0x3F800;
        scrollX += WindowWord(r.videoRam, table + 2 * rowScrollEntry);
    }

    int32_t width = VideoRenderer::kLineWidth;
    int32_t left = 0;
    if constexpr (Wide) {
        const int32_t margin = int32_t(r.margin > VideoRenderer::kMaxMargin ? VideoRenderer::kMaxMargin : r.margin);
        width += 2 * margin;
        int32_t k = 0;
        if (A == 1 && (control & 1) && r.rowShift) k = r.rowShift[rowScrollEntry];
        left = margin + r.layerShift[A] + k;
    }

    const int32_t y = (scanline + scrollY) & plane;
    const uint32_t tileRow = uint32_t(y / size);
    const int32_t rowInTile = y & (size - 1);
    const int32_t x = (scrollX + 64 - left) & plane;
    uint32_t column = uint32_t(x / size);
    int32_t p = -(x & (size - 1));

    const uint32_t mapBase = (uint32_t(r.regsA[kRegMapBase1 + A]) * 256) & 0x3C000;
    const uint8_t* map = video::WindowBlock(r.videoRam, mapBase, 0x4000);
    const uint32_t rowPart = (tileRow & (63 & ~(rowsPerColumn - 1))) * 64 + (tileRow & (rowsPerColumn - 1));
    constexpr uint16_t layerPalette = uint16_t(32 * (A + 1));
    // Byte offsets of the row in a tile, upright and flipped vertically.
    const uint64_t rowOffset[2] = {uint64_t(rowInTile) * bytesPerRow, uint64_t(size - 1 - rowInTile) * bytesPerRow};

    // Locals: stores into the byte masks may alias anything the renderer holds.
    const uint8_t* const graphics = r.graphics;
    const uint64_t graphicsSize = r.graphicsSize;
    for (; p < width; p += size, column = (column + 1) & 63) {
        const uint8_t* entry = map + 4 * (rowPart + column * rowsPerColumn);
        uint16_t code = uint16_t((entry[0] << 8) | entry[1]);
        uint16_t attribute = entry[3];
        if constexpr (Wide) {
            if (r.tileOverride && (p < left || p + size > left + VideoRenderer::kLineWidth)) {
                uint16_t newCode = 0, newAttribute = 0;
                if (r.tileOverride(A, int32_t(column), int32_t(tileRow), p, newCode, newAttribute)) {
                    code = newCode;
                    attribute = newAttribute;
                }
            }
        }
        uint64_t address = rowOffset[(attribute >> 6) & 1];
        if constexpr (A == 2)
            address += VideoRenderer::kTileGraphicsBase + uint64_t(code & 0x3FFF) * 512;
        else
            address += VideoRenderer::kTileGraphicsBase + uint64_t(code) * (A == 0 ? 64 : 128);
        if (address + bytesPerRow > graphicsSize) continue;  // transparent on this line
        const uint8_t* src = graphics + address;
        if (A == 0 && (column & 1)) src += 4;  // odd map columns show the right half
        const bool flip = attribute & 0x20;
        const uint64_t* spread = flip ? video::kPlaneSpread.rightFirst : video::kPlaneSpread.leftFirst;
        const uint16_t colourBase = uint16_t((layerPalette | (attribute & 0x1F)) * 16);
        if (p >= 0 && p + size <= width) {
            PlaceWholeRow<groups, OneHot>(src, spread, flip, indices + p, masks + p, colourBase, layerBit);
            continue;
        }
        // A tile cut by an edge of the line.
        uint8_t pens[size];
        video::DecodeRow(src, groups, flip, pens);
        const int32_t first = p < 0 ? -p : 0;
        const int32_t last = p + size > width ? width - p : size;
        for (int32_t i = first; i < last; ++i)
            video::PlaceTilePixel<OneHot>(pens[i], indices[p + i], masks[p + i], colourBase, layerBit);
    }
}

template <bool Wide, bool OneHot>
void DrawAnyLayer(VideoRenderer& r, int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks,
                  uint8_t layerBit) {
    switch (layer) {
        case 0: DrawLayer<Wide, OneHot, 0>(r, scanline, indices, masks, layerBit); break;
        case 1: DrawLayer<Wide, OneHot, 1>(r, scanline, indices, masks, layerBit); break;
        case 2: DrawLayer<Wide, OneHot, 2>(r, scanline, indices, masks, layerBit); break;
        default: break;
    }
}

}  // namespace

namespace video {

template <bool Wide>
void DrawTileLayerOneBit(VideoRenderer& r, int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks,
                         uint8_t layerBit) {
    DrawAnyLayer<Wide, true>(r, layer, scanline, indices, masks, layerBit);
}
template void DrawTileLayerOneBit<false>(VideoRenderer&, int32_t, int32_t, uint16_t*, uint8_t*, uint8_t);
template void DrawTileLayerOneBit<true>(VideoRenderer&, int32_t, int32_t, uint16_t*, uint8_t*, uint8_t);

}  // namespace video

void VideoRenderer::DrawTileLayer(int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks,
                                  uint8_t layerBit) {
    DrawAnyLayer<false, false>(*this, layer, scanline, indices, masks, layerBit);
}

void VideoRenderer::DrawTileLayerWide(int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks,
                                      uint8_t layerBit) {
    DrawAnyLayer<true, false>(*this, layer, scanline, indices, masks, layerBit);
}

}  // namespace quillmar
