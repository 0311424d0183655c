// The three scrolling tile layers, drawn into one line of palette indices.
#include <cstring>

#include "core/video/avx2_paths.h"
#include "core/video/kept_rows.h"
#include "core/video/layer_position.h"
#include "core/video/pens.h"
#include "core/video/pixel_runs.h"
#include "core/video/video_memory.h"
#include "core/video/video_renderer.h"

namespace quillmar {

namespace {

// What every tile of one layer's line shares.
struct LayerLine {
    const uint8_t* graphics;
    uint64_t rowOffset[2];  // byte offset of the row in a tile, upright and flipped vertically
    // The highest row address with a whole row behind it; 0 when the region
    // holds none, as every row address lies above the tile base.
    uint64_t lastAddress;
};

// The graphics row of a tile; false when it lies past the region's end.
template <int32_t A>
inline bool TileRow(const LayerLine& line, uint16_t code, uint8_t attribute, uint32_t column, const uint8_t*& src) {
    uint64_t address = line.rowOffset[(attribute >> 6) & 1] + VideoRenderer::kTileGraphicsBase;
    if constexpr (A == 2)
        address += uint64_t(code & 0x3FFF) * 512;
    else
        address += uint64_t(code) * (A == 0 ? 64 : 128);
    if (address > line.lastAddress) return false;
    src = line.graphics + address;
    if (A == 0 && (column & 1)) src += 4;  // odd map columns show the right half
    return true;
}

constexpr uint16_t ColourBase(int32_t A, uint8_t attribute) {
    return uint16_t(((32 * (A + 1)) | (attribute & 0x1F)) * 16);
}

// A tile wholly inside the line: its groups placed straight from the planes
// (sixteen pixels at a time where the tile has them), in reverse order when
// flipped horizontally.
template <int32_t A>
inline void PlaceWholeTile(const uint8_t* src, uint8_t attribute, uint16_t* indices, uint8_t* masks, uint8_t layerBit) {
    using video::DecodeGroup;
    constexpr uint32_t groups = A == 0 ? 1 : 2u << (A - 1);
    if (video::RowClear<groups>(src)) return;
    const uint16_t colourBase = ColourBase(A, attribute);
    const bool flip = attribute & 0x20;
    const video::SpreadTable& spread = flip ? video::kPlaneSpread.rightFirst : video::kPlaneSpread.leftFirst;
    if constexpr (groups == 1) {
        video::PlaceTileEight(DecodeGroup(src, spread), indices, masks, colourBase, layerBit);
    } else {
        for (uint32_t g = 0; g < groups; g += 2) {
            const uint64_t first = DecodeGroup(src + 4 * g, spread), second = DecodeGroup(src + 4 * g + 4, spread);
            const uint32_t at = flip ? 8 * (groups - 2 - g) : 8 * g;
            video::PlaceTileSixteen(flip ? second : first, flip ? first : second, indices + at, masks + at, colourBase,
                                    layerBit);
        }
    }
}

// A tile cut by an edge of the line: pixels first to last - 1 of it, at p.
// Its groups wholly inside go eight at a time; only the group the edge
// splits goes pixel by pixel.
template <int32_t A>
inline void PlaceCutTile(const uint8_t* src, uint8_t attribute, int32_t p, int32_t first, int32_t last,
                         uint16_t* indices, uint8_t* masks, uint8_t layerBit) {
    constexpr int32_t groups = A == 0 ? 1 : 2 << (A - 1);
    const bool flip = attribute & 0x20;
    const video::SpreadTable& spread = flip ? video::kPlaneSpread.rightFirst : video::kPlaneSpread.leftFirst;
    const uint16_t colourBase = ColourBase(A, attribute);
    for (int32_t g = 0; g < groups; ++g) {
        const int32_t from = 8 * g, to = from + 8;  // the group's pixels as shown
        if (to <= first || from >= last) continue;
        const uint64_t pens = video::DecodeGroup(src + 4 * (flip ? groups - 1 - g : g), spread);
        if (from >= first && to <= last) {
            video::PlaceTileEight(pens, indices + p + from, masks + p + from, colourBase, layerBit);
            continue;
        }
        const int32_t begin = from > first ? from : first, end = to < last ? to : last;
        for (int32_t i = begin; i < end; ++i)
            video::PlaceTilePixel(uint8_t(pens >> (8 * (i - from))), indices[p + i], masks[p + i], colourBase,
                                  layerBit);
    }
}

// One routine for both paths, with the layer's tile size fixed at compile
// time; the fast path is compiled without any of the wide path's shifts,
// hooks or margin.
template <bool Wide, int32_t A>
void DrawLayer(VideoRenderer& r, int32_t scanline, uint16_t* indices, uint8_t* masks, uint8_t layerBit) {
    using G = video::LayerGeometry<A>;
    constexpr int32_t size = G::kSize;
    constexpr uint32_t rowsPerColumn = G::kRowsPerColumn;
    constexpr uint64_t bytesPerRow = A == 2 ? 16 : 8;

    const video::LayerPosition at = video::LocateLayer<Wide, A>(r, scanline);
    const int32_t width = at.width;
    [[maybe_unused]] const int32_t left = at.left;
    const uint32_t tileRow = uint32_t(at.y / size);
    const int32_t rowInTile = at.y & (size - 1);
    uint32_t column = uint32_t(at.x / size);
    int32_t p = -(at.x & (size - 1));
    const uint8_t* const map = at.map;

    LayerLine line;
    line.graphics = r.graphics;
    line.rowOffset[0] = uint64_t(rowInTile) * bytesPerRow;
    line.rowOffset[1] = uint64_t(size - 1 - rowInTile) * bytesPerRow;
    line.lastAddress = r.graphicsSize >= bytesPerRow ? r.graphicsSize - bytesPerRow : 0;

    // The map entry of a column; the tile-override hook may replace it on a
    // wide line, for tiles not wholly inside the normal picture.
    auto entryOf = [&](uint32_t c, int32_t at, uint16_t& code, uint8_t& attribute) {
        const uint8_t* entry = map + 4 * c * rowsPerColumn;
        code = uint16_t((entry[0] << 8) | entry[1]);
        attribute = entry[3];
        if constexpr (Wide) {
            if (r.tileOverride && (at < left || at + size > left + VideoRenderer::kLineWidth)) {
                uint16_t newCode = 0, newAttribute = 0;
                if (r.tileOverride(A, int32_t(c), int32_t(tileRow), at, newCode, newAttribute)) {
                    code = newCode;
                    attribute = uint8_t(newAttribute);
                }
            }
        }
    };
    auto cutTile = [&](uint32_t c, int32_t at) {
        uint16_t code;
        uint8_t attribute;
        entryOf(c, at, code, attribute);
        const uint8_t* src;
        if (!TileRow<A>(line, code, attribute, c, src)) return;
        const int32_t first = at < 0 ? -at : 0;
        const int32_t last = at + size > width ? width - at : size;
        PlaceCutTile<A>(src, attribute, at, first, last, indices, masks, layerBit);
    };

    if (p < 0) {
        cutTile(column, p);
        p += size;
        column = (column + 1) & 63;
    }
    // The tiles wholly inside the line, in at most two runs of map columns.
    const uint8_t* const graphics = line.graphics;
    const uint64_t lastAddress = line.lastAddress;
    const uint64_t rowOffset[2] = {line.rowOffset[0], line.rowOffset[1]};
    uint32_t whole = uint32_t((width - p) / size);
    while (whole > 0) {
        const uint32_t run = whole < 64 - column ? whole : 64 - column;
        const uint8_t* entry = map + 4 * column * rowsPerColumn;
        for (uint32_t c = column; c < column + run; ++c, p += size, entry += 4 * rowsPerColumn) {
            uint16_t code = uint16_t((entry[0] << 8) | entry[1]);
            uint8_t attribute = entry[3];
            if constexpr (Wide) {
                if (r.tileOverride && (p < left || p + size > left + VideoRenderer::kLineWidth)) {
                    uint16_t newCode = 0, newAttribute = 0;
                    if (r.tileOverride(A, int32_t(c), int32_t(tileRow), p, newCode, newAttribute)) {
                        code = newCode;
                        attribute = uint8_t(newAttribute);
                    }
                }
            }
            uint64_t address = rowOffset[(attribute >> 6) & 1] + VideoRenderer::kTileGraphicsBase;
            if constexpr (A == 2)
                address += uint64_t(code & 0x3FFF) * 512;
            else
                address += uint64_t(code) * (A == 0 ? 64 : 128);
            if (address > lastAddress) continue;  // transparent on this line
            if (A == 0) address += (c & 1) * 4;   // odd map columns show the right half
            PlaceWholeTile<A>(graphics + address, attribute, indices + p, masks + p, layerBit);
        }
        whole -= run;
        column = (column + run) & 63;
    }
    if (p < width) cutTile(column, p);
}

// Column c of a kept plane line, decoded from its map entry: size indices,
// mirrored when flipped, all clear when the row lies past the region's end.
template <int32_t A>
void DecodeColumn(const LayerLine& line, uint16_t code, uint8_t attribute, uint32_t c, uint16_t* to) {
    constexpr uint32_t groups = A == 0 ? 1 : 2u << (A - 1);
    const uint8_t* src;
    if (!TileRow<A>(line, code, attribute, c, src)) {
        for (uint32_t i = 0; i < 8 * groups; ++i) to[i] = video::kClearIndex;
        return;
    }
    const bool flip = attribute & 0x20;
    const video::SpreadTable& spread = flip ? video::kPlaneSpread.rightFirst : video::kPlaneSpread.leftFirst;
    const uint16_t colourBase = ColourBase(A, attribute);
    for (uint32_t g = 0; g < groups; ++g)
        video::ExpandEight(video::DecodeGroup(src + 4 * (flip ? groups - 1 - g : g), spread), colourBase, to + 8 * g);
}

// The normal line from the kept plane line: the columns it meets brought up
// to the map, then laid over the line in at most two runs (the plane wraps),
// with the AVX2 loop where Avx2.
template <int32_t A, bool Avx2>
void DrawLayerKept(VideoRenderer& r, int32_t scanline, uint16_t* indices, uint8_t* masks, uint8_t layerBit) {
    using G = video::LayerGeometry<A>;
    using Kept = video::KeptPlaneLine<A>;
    constexpr int32_t size = G::kSize;
    constexpr uint64_t bytesPerRow = A == 2 ? 16 : 8;
    const video::LayerPosition at = video::LocateLayer<false, A>(r, scanline);
    Kept& kept = r.keptRows->template Slot<A>(at.y);
    if (kept.connection != r.connection || kept.graphics != r.graphics || kept.graphicsSize != r.graphicsSize) {
        kept.connection = r.connection;
        kept.graphics = r.graphics;
        kept.graphicsSize = r.graphicsSize;
        for (uint32_t& e : kept.entries) e = video::kNoEntry;
    }
    const int32_t rowInTile = at.y & (size - 1);
    LayerLine line;
    line.graphics = r.graphics;
    line.rowOffset[0] = uint64_t(rowInTile) * bytesPerRow;
    line.rowOffset[1] = uint64_t(size - 1 - rowInTile) * bytesPerRow;
    line.lastAddress = r.graphicsSize >= bytesPerRow ? r.graphicsSize - bytesPerRow : 0;

    // A column is decoded again only when its entry differs from the kept one.
    auto bringUp = [&](uint32_t c) {
        const uint8_t* const entry = at.map + 4 * c * G::kRowsPerColumn;
        const uint32_t key = video::EntryKey(entry);
        if (kept.entries[c] == key) return;
        kept.entries[c] = key;
        DecodeColumn<A>(line, uint16_t((entry[0] << 8) | entry[1]), entry[3], c, kept.indices + c * size);
    };
    // The columns the line meets, in at most two runs (the plane wraps after
    // column 63); four at a time compared in one go where SSE2 is.
    uint32_t column = uint32_t(at.x / size);
    uint32_t columns = uint32_t(((at.x & (size - 1)) + VideoRenderer::kLineWidth - 1) / size + 1);
    while (columns > 0) {
        const uint32_t run = columns < 64 - column ? columns : 64 - column;
        uint32_t k = 0;
#if defined(QUILLMAR_VIDEO_SSE2)
        constexpr uint32_t stride = 4 * G::kRowsPerColumn;
        auto load = [](const uint8_t* at) {
            uint32_t v;
            std::memcpy(&v, at, 4);
            return _mm_cvtsi32_si128(int32_t(v));
        };
        const __m128i keyBits = _mm_set1_epi32(int32_t(video::kEntryKeyBits));
        for (; k + 4 <= run; k += 4) {
            const uint8_t* const entry = at.map + (column + k) * stride;
            const __m128i low = _mm_unpacklo_epi32(load(entry), load(entry + stride));
            const __m128i high = _mm_unpacklo_epi32(load(entry + 2 * stride), load(entry + 3 * stride));
            const __m128i four = _mm_and_si128(_mm_unpacklo_epi64(low, high), keyBits);
            const __m128i kept4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept.entries + column + k));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(four, kept4)) == 0xFFFF) continue;
            for (uint32_t j = 0; j < 4; ++j) bringUp(column + k + j);
        }
#endif
        for (; k < run; ++k) bringUp(column + k);
        columns -= run;
        column = (column + run) & 63;
    }
    const int32_t first =
        Kept::kPlaneWidth - at.x < VideoRenderer::kLineWidth ? Kept::kPlaneWidth - at.x : VideoRenderer::kLineWidth;
    auto layOver = [layerBit](const uint16_t* from, int32_t n, uint16_t* to, uint8_t* toMasks) {
#if defined(QUILLMAR_VIDEO_AVX2)
        if constexpr (Avx2) return video::PlaceExpandedRunAvx2(from, n, to, toMasks, layerBit);
#endif
        video::PlaceExpandedRun(from, n, to, toMasks, layerBit);
    };
    layOver(kept.indices + at.x, first, indices, masks);
    if (first < VideoRenderer::kLineWidth)
        layOver(kept.indices, VideoRenderer::kLineWidth - first, indices + first, masks + first);
}

// The normal line draws from the kept plane lines; the wide one, with its
// shifts, margin and hook, straight from the map.
template <bool Wide, bool Avx2, int32_t A>
void DrawLayerAs(VideoRenderer& r, int32_t scanline, uint16_t* indices, uint8_t* masks, uint8_t layerBit) {
    if constexpr (Wide)
        DrawLayer<true, A>(r, scanline, indices, masks, layerBit);
    else
        DrawLayerKept<A, Avx2>(r, scanline, indices, masks, layerBit);
}

template <bool Wide, bool Avx2>
void DrawAnyLayer(VideoRenderer& r, int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks,
                  uint8_t layerBit) {
    switch (layer) {
        case 0: DrawLayerAs<Wide, Avx2, 0>(r, scanline, indices, masks, layerBit); break;
        case 1: DrawLayerAs<Wide, Avx2, 1>(r, scanline, indices, masks, layerBit); break;
        case 2: DrawLayerAs<Wide, Avx2, 2>(r, scanline, indices, masks, layerBit); break;
        default: break;
    }
}

#if defined(QUILLMAR_VIDEO_AVX2)
// The same compiled for AVX2 whole, everything it calls inlined into it.
template <bool Wide>
[[gnu::target("avx2"), gnu::flatten]] void DrawAnyLayerAvx2(VideoRenderer& r, int32_t layer, int32_t scanline,
                                                            uint16_t* indices, uint8_t* masks, uint8_t layerBit) {
    DrawAnyLayer<Wide, true>(r, layer, scanline, indices, masks, layerBit);
}
#endif

template <bool Wide>
void DrawLayerOf(VideoRenderer& r, int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks,
                 uint8_t layerBit) {
#if defined(QUILLMAR_VIDEO_AVX2)
    if (r.useAvx2) return DrawAnyLayerAvx2<Wide>(r, layer, scanline, indices, masks, layerBit);
#endif
    DrawAnyLayer<Wide, false>(r, layer, scanline, indices, masks, layerBit);
}

}  // namespace

void VideoRenderer::DrawTileLayer(int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks,
                                  uint8_t layerBit) {
    DrawLayerOf<false>(*this, layer, scanline, indices, masks, layerBit);
}

void VideoRenderer::DrawTileLayerWide(int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks,
                                      uint8_t layerBit) {
    DrawLayerOf<true>(*this, layer, scanline, indices, masks, layerBit);
}

}  // namespace quillmar
