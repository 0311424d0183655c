// The checks of a cached line against the renderer's inputs.
#include "core/video/line_cache.h"

#include <cstring>

#include "core/video/line_plan.h"
#include "core/video/pixel_runs.h"

namespace quillmar::video {

namespace {

// Compares n map entries `stride` bytes apart with the kept ones and keeps
// them instead; a nonzero result means a change.
inline uint32_t CompareEntries(const uint8_t* map, uint32_t stride, uint32_t n, uint32_t* kept) {
    // Every entry is both compared and stored, with no early exit on a difference, because the
    // kept copy must be complete for the next check.
    uint32_t k = 0;
#if defined(QUILLMAR_VIDEO_SSE2)
    // Four entries gathered into one vector and compared at once.
    __m128i changes = _mm_setzero_si128();
    auto entry = [](const uint8_t* at) {
        uint32_t v;
        std::memcpy(&v, at, 4);
        return _mm_cvtsi32_si128(int32_t(v));
    };
    // Handles whole groups of four; with n = 49, twelve turns cover 48 entries and the loop below
    // takes the last one.
    for (; k + 4 <= n; k += 4, map += 4 * stride) {
        const __m128i low = _mm_unpacklo_epi32(entry(map), entry(map + stride));
        const __m128i high = _mm_unpacklo_epi32(entry(map + 2 * stride), entry(map + 3 * stride));
        const __m128i four = _mm_unpacklo_epi64(low, high);
        __m128i* const to = reinterpret_cast<__m128i*>(kept + k);
        // The old entries are loaded before the store overwrites them, and differences pile up
        // across turns.
        changes = _mm_or_si128(changes, _mm_xor_si128(_mm_loadu_si128(to), four));
        _mm_storeu_si128(to, four);
    }
    // A byte of changes that stayed zero compares as 0xFF, so a mask of 0xFFFF means all groups
    // matched and rest starts at 0.
    uint32_t rest = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(changes, _mm_setzero_si128())) != 0xFFFF);
#else
    uint32_t rest = 0;
#endif
    for (; k < n; ++k, map += stride) {
        uint32_t v;
        std::memcpy(&v, map, 4);
        rest |= kept[k] ^ v;
        kept[k] = v;
    }
    return rest;
}

// Compares and replaces the layer's key; a nonzero result means a change.
template <int32_t A>
uint32_t LayerChanges(const VideoRenderer& r, CachedLine& line, int32_t scanline, uint32_t* entries) {
    using G = LayerGeometry<A>;
    const LayerPosition at = LocateLayer<false, A>(r, scanline);
    // The position is compared to the pixel, so a scroll of one pixel counts as a move even when
    // the same columns are met.
    const uint32_t moved = uint32_t(line.map[A] != at.map) | uint32_t(line.x[A] ^ at.x) | uint32_t(line.y[A] ^ at.y);
    line.map[A] = at.map;
    line.x[A] = at.x;
    line.y[A] = at.y;
    // A layer that moved is drawn again whatever its entries: they are kept
    // only once it holds still, and until then the line counts as changed.
    if (moved) {
        // The entries still belong to the old position, so the flag makes the next check fail too.
        // That check stores them if the layer held still, and the one after can succeed.
        line.staleEntries = 1;
        return 1;
    }
    // The columns in at most two runs, the plane wrapping after column 63.
    const uint32_t column = uint32_t(at.x / G::kSize);
    // For 8-pixel tiles a line meets 49 columns: from column 20 the first run has 44 and the
    // second 5, while from column 10 the first has all 49 and the second is empty.
    const uint32_t first = 64 - column < G::kLineColumns ? 64 - column : G::kLineColumns;
    uint32_t changes = CompareEntries(at.map + 4 * column * G::kRowsPerColumn, 4 * G::kRowsPerColumn, first, entries);
    changes |= CompareEntries(at.map, 4 * G::kRowsPerColumn, G::kLineColumns - first, entries + first);
    return changes;
}

}  // namespace

bool TilesUnchanged(const VideoRenderer& r, CachedLine& line, int32_t scanline) {
    const uint16_t layerControl = r.regsB[kRegLayerControl];
    const uint16_t videoControl = r.regsA[kRegVideoControl];
    // Differences are gathered with a bitwise OR rather than returned early, so the rest of the
    // key is still brought up to date.
    uint32_t changes = uint32_t(!line.tilesValid) | uint32_t(line.layerControl ^ layerControl) |
                       uint32_t(line.videoControl ^ videoControl) | (line.layerMask ^ r.layerMask) |
                       (line.connection ^ r.connection) | uint32_t(line.graphics != r.graphics) |
                       uint32_t(line.graphicsSize != r.graphicsSize) | line.staleEntries;
    // Cleared after it was read above and before the layers are checked, since LayerChanges may
    // set it again for the next call.
    line.staleEntries = 0;
    line.layerControl = layerControl;
    line.videoControl = videoControl;
    line.layerMask = r.layerMask;
    line.connection = r.connection;
    line.graphics = r.graphics;
    line.graphicsSize = r.graphicsSize;
    uint32_t* entries = line.entries;
    if (LayerEnabled(1, r.layerMask, layerControl, videoControl))
        changes |= LayerChanges<0>(r, line, scanline, entries);
    else
        line.map[0] = nullptr;
    // Each layer has a fixed share of the entries, so the pointer moves on even when the layer is
    // left out.
    entries += kKeyColumns[0];
    if (LayerEnabled(2, r.layerMask, layerControl, videoControl))
        changes |= LayerChanges<1>(r, line, scanline, entries);
    else
        line.map[1] = nullptr;
    entries += kKeyColumns[1];
    if (LayerEnabled(3, r.layerMask, layerControl, videoControl))
        changes |= LayerChanges<2>(r, line, scanline, entries);
    else
        line.map[2] = nullptr;
    return changes == 0;
}

bool ObjectsUnchanged(VideoRenderer& r, CachedLine& line, int32_t scanline) {
    // Any negative value becomes -4, the index's own mark for an empty list; the upper limit keeps
    // the last four-word entry inside the list.
    int32_t last = r.lastObject < 0 ? -4 : r.lastObject;
    if (last > int32_t(VideoRenderer::kObjectWords) - 4) last = int32_t(VideoRenderer::kObjectWords) - 4;
    ObjectLineIndex& index = r.objectIndex;
    // Must come before the versions are read, as a rebuild raises them for the lines it affects.
    index.Refresh(r.objects, last, r.useAvx2 != 0);
    const uint16_t offsetX = r.outputRegs[kOutObjectX];
    const uint16_t offsetY = r.outputRegs[kOutObjectY];
    const uint32_t moved = index.lineVersion[0][uint32_t(scanline + offsetY) & 0x3FF];
    const uint32_t fixed = index.lineVersion[1][uint32_t(scanline) & 0x3FF];
    // An object filter always forces a redraw, as its effect is not in the key. The offsets are
    // compared separately because versions do not reflect them, and two lines marked by one build
    // share a version.
    const uint32_t changes = uint32_t(!line.objectsValid) | uint32_t(r.objectFilter != nullptr) |
                             uint32_t(line.objectPriority ^ r.objectPriority) | uint32_t(line.offsetX ^ offsetX) |
                             uint32_t(line.offsetY ^ offsetY) | (line.lineVersion[0] ^ moved) |
                             (line.lineVersion[1] ^ fixed);
    line.objectPriority = r.objectPriority;
    line.offsetX = offsetX;
    line.offsetY = offsetY;
    line.lineVersion[0] = moved;
    line.lineVersion[1] = fixed;
    return changes == 0;
}

}  // namespace quillmar::video
