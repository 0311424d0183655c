// Line composition: backdrop, the tile layers in the order the layer control
// asks, then the objects under the priority masks, looked up in the palette.
#include <cstring>

#include "core/video/line_cache.h"
#include "core/video/pixel_runs.h"
#include "core/video/video_memory.h"
#include "core/video/video_renderer.h"

namespace quillmar {

namespace {

using video::LinePlan;

LinePlan PlanLine(uint16_t layerControl, uint16_t objectPriority) {
    const uint32_t f0 = (layerControl >> 6) & 3, f1 = (layerControl >> 8) & 3;
    const uint32_t f2 = (layerControl >> 10) & 3, f3 = (layerControl >> 12) & 3;
    LinePlan plan;
    // The objects' field is taken out of the order; the tile layers keep theirs.
    uint32_t d0 = f0, d1 = f1, d2 = f2;
    if (f0 == 0) {
        d0 = f1, d1 = f2, d2 = f3;
    } else if (f1 == 0) {
        d1 = f2, d2 = f3;
    } else if (f2 == 0) {
        d2 = f3;
    }
    plan.layers[0] = uint8_t(d0);
    plan.layers[1] = uint8_t(d1);
    plan.layers[2] = uint8_t(d2);

    auto pri = [objectPriority](uint32_t code) { return (uint32_t(objectPriority) >> (4 * code)) & 15; };
    const uint32_t p0 = pri(d0), p1 = pri(d1), p2 = pri(d2);
    uint8_t m0 = 0xAA;
    if (p0 > p1 && p0 > p2)
        m0 = 0x02;
    else if (p0 > p1)
        m0 = 0x22;
    else if (p0 > p2)
        m0 = 0x0A;
    // A tie taken as "above" would give the same masks: wherever the lower
    // layer's term would differ, the tied upper layer's own term sets the bits.
    const uint8_t m1 = p1 > p2 ? 0x0C : 0xCC;
    plan.priorityMasks[0] = 0xFF;
    for (uint32_t n = 1; n < 8; ++n) {
        if (n <= p0 && n <= p1 && n <= p2) {
            plan.priorityMasks[n] = 0xFE;
            continue;
        }
        uint8_t m = 0;
        if (n <= p0) m |= m0;
        if (n <= p1) m |= m1;
        if (n <= p2) m |= 0xF0;
        plan.priorityMasks[n] = m;
    }
    return plan;
}

}  // namespace

namespace {

// The line's plan, kept while the layer control and the priority word stay.
const LinePlan& PlanOf(VideoRenderer& r, uint16_t layerControl) {
    const uint64_t planKey = uint32_t(layerControl) << 16 | r.objectPriority;
    if (r.linePlan.key != planKey) {
        r.linePlan.plan = PlanLine(layerControl, r.objectPriority);
        r.linePlan.key = planKey;
    }
    return r.linePlan.plan;
}

// Backdrop in whole blocks of 16 (the buffers' sizes are multiples of 16),
// then the enabled tile layers in the plan's order.
template <bool Wide>
void DrawTiles(VideoRenderer& r, const LinePlan& plan, int32_t scanline, int32_t width, uint16_t* indices,
               uint8_t* masks) {
    const int32_t blocks = (width + 15) / 16;
#if defined(QUILLMAR_VIDEO_SSE2)
    // Three stores a block, eight blocks a turn.
    const __m128i backdrop = _mm_set1_epi16(short(VideoRenderer::kBackdrop));
    const __m128i backdropMask = _mm_set1_epi8(char(video::kBackdropMask));
#pragma GCC unroll 8
    for (int32_t b = 0; b < blocks; ++b) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(indices + 16 * b), backdrop);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(indices + 16 * b + 8), backdrop);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(masks + 16 * b), backdropMask);
    }
#else
    for (int32_t x = 0; x < 16 * blocks; ++x) indices[x] = VideoRenderer::kBackdrop;
    std::memset(masks, video::kBackdropMask, size_t(16 * blocks));
#endif
    const uint16_t layerControl = r.regsB[kRegLayerControl];
    const uint16_t videoControl = r.regsA[kRegVideoControl];
    for (int32_t k = 0; k < 3; ++k) {
        const uint32_t code = plan.layers[k];
        if (!video::LayerEnabled(code, r.layerMask, layerControl, videoControl)) continue;
        if constexpr (Wide)
            r.DrawTileLayerWide(int32_t(code) - 1, scanline, indices, masks, uint8_t(1u << k));
        else
            r.DrawTileLayer(int32_t(code) - 1, scanline, indices, masks, uint8_t(1u << k));
    }
}

// Palette indices to colours, and the objects' labels where asked.
void LookUpColours(const VideoRenderer& r, const uint16_t* indices, const uint8_t* masks, int32_t width,
                   uint32_t* out) {
    // Local: the output is u32 and might alias the palette, as far as the compiler knows.
    const uint32_t* const palette = r.palette;
#if defined(QUILLMAR_VIDEO_SSE2)
    // Eight indices in one load; each lookup then is an extract, a load and a
    // store. Sixteen to a pass, then eight; widths are even: a tail of 2, 4
    // or 6 is looked up one by one.
    auto eight = [palette](const uint16_t* from, uint32_t* to) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(from));
        to[0] = palette[_mm_extract_epi16(v, 0)];
        to[1] = palette[_mm_extract_epi16(v, 1)];
        to[2] = palette[_mm_extract_epi16(v, 2)];
        to[3] = palette[_mm_extract_epi16(v, 3)];
        to[4] = palette[_mm_extract_epi16(v, 4)];
        to[5] = palette[_mm_extract_epi16(v, 5)];
        to[6] = palette[_mm_extract_epi16(v, 6)];
        to[7] = palette[_mm_extract_epi16(v, 7)];
    };
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        eight(indices + x, out + x);
        eight(indices + x + 8, out + x + 8);
    }
    if (x + 8 <= width) {
        eight(indices + x, out + x);
        x += 8;
    }
    for (; x < width; ++x) out[x] = palette[indices[x]];
#else
    for (int32_t x = 0; x < width; ++x) out[x] = palette[indices[x]];
#endif
    if (r.labelObjects) {
        for (int32_t x = 0; x < width; ++x)
            if (masks[x] == video::kObjectMask) out[x] |= 0x80000000u | (uint32_t((indices[x] >> 4) & 0x1F) << 24);
    }
}

// The normal line through the cache: the tile layers drawn again only when
// their inputs changed, the objects only when theirs or the tiles did.
void ComposeCached(VideoRenderer& r, video::CachedLine& line, int32_t scanline, uint32_t* out) {
    const LinePlan& plan = PlanOf(r, r.regsB[kRegLayerControl]);
    const bool tilesKept = video::TilesUnchanged(r, line, scanline);
    if (!tilesKept) {
        DrawTiles<false>(r, plan, scanline, VideoRenderer::kLineWidth, line.tileIndices, line.tileMasks);
        line.tilesValid = 1;
    }
    if (!(r.layerMask & 1)) {
        LookUpColours(r, line.tileIndices, line.tileMasks, VideoRenderer::kLineWidth, out);
        return;
    }
    const bool objectsKept = video::ObjectsUnchanged(r, line, scanline);
    if (!tilesKept || !objectsKept) {
        std::memcpy(line.indices, line.tileIndices, sizeof line.indices);
        std::memcpy(line.masks, line.tileMasks, sizeof line.masks);
        r.objectIndex.checkedForDrawing = true;  // ObjectsUnchanged refreshed it
        r.DrawObjects(scanline, line.indices, line.masks, plan.priorityMasks);
        // A filter may answer differently next time: its lines are drawn every time.
        line.objectsValid = r.objectFilter == nullptr;
    }
    LookUpColours(r, line.indices, line.masks, VideoRenderer::kLineWidth, out);
}

}  // namespace

template <bool Wide>
static void Compose(VideoRenderer& r, int32_t visibleLine, uint32_t* out) {
    const int32_t scanline = visibleLine + VideoRenderer::kFirstVisibleScanline;
    if constexpr (!Wide) {
        if (visibleLine >= 0 && visibleLine < VideoRenderer::kVisibleLines) {
            ComposeCached(r, r.lineCache->lines[visibleLine], scanline, out);
            return;
        }
    }
    alignas(16) uint16_t indices[VideoRenderer::kMaxLineWidth];
    alignas(16) uint8_t masks[VideoRenderer::kMaxLineWidth];
    int32_t width = VideoRenderer::kLineWidth;
    if constexpr (Wide) {
        const uint32_t margin = r.margin > VideoRenderer::kMaxMargin ? VideoRenderer::kMaxMargin : r.margin;
        width += 2 * int32_t(margin);
    }
    const LinePlan& plan = PlanOf(r, r.regsB[kRegLayerControl]);
    DrawTiles<Wide>(r, plan, scanline, width, indices, masks);
    if (r.layerMask & 1) {
        if constexpr (Wide)
            r.DrawObjectsWide(scanline, indices, masks, plan.priorityMasks);
        else
            r.DrawObjects(scanline, indices, masks, plan.priorityMasks);
    }
    if constexpr (Wide) {
        if (r.fillGaps && r.margin > 0) r.FillBackdropGaps(indices, width);
    }
    LookUpColours(r, indices, masks, width, out);
}

void VideoRenderer::ComposeLine(int32_t visibleLine, uint32_t* out) { Compose<false>(*this, visibleLine, out); }

void VideoRenderer::ComposeLineWide(int32_t visibleLine, uint32_t* out) { Compose<true>(*this, visibleLine, out); }

void VideoRenderer::RenderLine(int32_t visibleLine, uint32_t* out) {
    const bool wide = margin != 0 || layerShift[0] != 0 || layerShift[1] != 0 || layerShift[2] != 0 ||
                      rowShift != nullptr || objectShift != nullptr || tileOverride != nullptr;
    if (wide)
        ComposeLineWide(visibleLine, out);
    else
        ComposeLine(visibleLine, out);
}

void VideoRenderer::FillBackdropGaps(uint16_t* indices, int32_t length) {
    if (length <= 0) return;
    if (length > kMaxLineWidth) length = kMaxLineWidth;
    uint16_t copy[kMaxLineWidth];
    std::memcpy(copy, indices, sizeof(uint16_t) * uint32_t(length));
    const int32_t limit = int32_t(margin);
    int32_t i = 0;
    while (i < length) {
        if (copy[i] != kBackdrop) {
            ++i;
            continue;
        }
        int32_t j = i;
        while (j < length && copy[j] == kBackdrop) ++j;
        if (j - i <= limit && (i > 0 || j < length)) {
            for (int32_t k = i; k < j; ++k) {
                // Mirror about the nearer neighbour; ties go left.
                const int32_t anchor = (i > 0 && (j == length || k - i + 1 <= j - k)) ? i - 1 : j;
                const int32_t b = 2 * anchor - k;
                const bool usable = b >= 0 && b < length && copy[b] != kBackdrop;
                indices[k] = usable ? copy[b] : copy[anchor];
            }
        }
        i = j;
    }
}

}  // namespace quillmar
