#pragma once
// Where a tile layer's line starts in its plane: the map row it reads, the
// plane position of the line's left edge and the plane line. Drawing and the
// line cache's check share it, so both see the same tiles.
#include <cstdint>

#include "core/video/video_memory.h"
#include "core/video/video_registers.h"
#include "core/video/video_renderer.h"

namespace quillmar::video {

template <int32_t A>
struct LayerGeometry {
    static constexpr int32_t kSize = 8 << A;               // tile size in pixels
    static constexpr int32_t kPlaneMask = 64 * kSize - 1;  // the plane wraps at 64 tiles
    static constexpr uint32_t kRowsPerColumn = 32u >> A;   // map entries run down a column in blocks
    // Map entries a 384-pixel line can meet: one more than it holds whole.
    static constexpr uint32_t kLineColumns = (VideoRenderer::kLineWidth + 2 * kSize - 2) / kSize;
};

struct LayerPosition {
    const uint8_t* map;  // map entry of column 0 in the line's tile row
    int32_t x;           // plane column at the line's left edge
    int32_t y;           // plane line
    int32_t width;       // line width
    int32_t left;        // where the normal picture starts in the line
    uint32_t rowScrollEntry;
};

// Layer A (0-2) on scanline L; the wide line adds the margin, the layer's
// shift and the row shift.
template <bool Wide, int32_t A>
inline LayerPosition LocateLayer(const VideoRenderer& r, int32_t scanline) {
    using G = LayerGeometry<A>;
    LayerPosition at;
    int32_t scrollX = r.regsA[kRegScroll1X + 2 * A];
    const int32_t scrollY = r.regsA[kRegScroll1X + 2 * A + 1];
    const uint16_t control = r.regsA[kRegVideoControl];
    at.rowScrollEntry = (uint32_t(r.regsA[kRegRowScrollStart]) + uint32_t(scanline)) & 0x3FF;
    if (A == 1 && (control & 1)) {
        const uint32_t table = (uint32_t(r.regsA[kRegRowScrollBase]) * 256) & 0x3F800;
        scrollX += WindowWord(r.videoRam, table + 2 * at.rowScrollEntry);
    }
    at.width = VideoRenderer::kLineWidth;
    at.left = 0;
    if constexpr (Wide) {
        const int32_t margin = int32_t(r.margin > VideoRenderer::kMaxMargin ? VideoRenderer::kMaxMargin : r.margin);
        at.width += 2 * margin;
        int32_t k = 0;
        if (A == 1 && (control & 1) && r.rowShift) k = r.rowShift[at.rowScrollEntry];
        at.left = margin + r.layerShift[A] + k;
    }
    at.y = (scanline + scrollY) & G::kPlaneMask;
    at.x = (scrollX + 64 - at.left) & G::kPlaneMask;
    const uint32_t tileRow = uint32_t(at.y / G::kSize);
    const uint32_t mapBase = (uint32_t(r.regsA[kRegMapBase1 + A]) * 256) & 0x3C000;
    at.map = WindowBlock(r.videoRam, mapBase, 0x4000) +
             4 * ((tileRow & (63 & ~(G::kRowsPerColumn - 1))) * 64 + (tileRow & (G::kRowsPerColumn - 1)));
    return at;
}

}  // namespace quillmar::video
