// Line composition: backdrop, the tile layers in the order the layer control
// asks, then the objects under the priority masks, looked up in the palette.
#include <cstring>

#include "core/video/line_parts.h"
#include "core/video/pixel_runs.h"
#include "core/video/video_memory.h"
#include "core/video/video_renderer.h"

namespace quillmar {

namespace {

struct LinePlan {
    uint8_t layers[3];         // layer code (1-3, 0 none) at draw positions 0-2
    uint8_t priorityMasks[8];  // object priority n hides behind mask-entry values whose bit is set
};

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

bool LayerEnabled(uint32_t code, uint32_t layerMask, uint16_t layerControl, uint16_t videoControl) {
    if (code == 0 || !(layerMask & (1u << code))) return false;
    if (code == 1) return layerControl & 2;
    const uint16_t bit = uint16_t(1u << code);  // bit 2 for layer 2, bit 3 for layer 3
    return (layerControl & bit) && (videoControl & bit);
}

}  // namespace

template <bool Wide>
static void Compose(VideoRenderer& r, int32_t visibleLine, uint32_t* out) {
    uint16_t indices[VideoRenderer::kMaxLineWidth];
    uint8_t masks[VideoRenderer::kMaxLineWidth];
    int32_t width = VideoRenderer::kLineWidth;
    if constexpr (Wide) {
        const uint32_t margin = r.margin > VideoRenderer::kMaxMargin ? VideoRenderer::kMaxMargin : r.margin;
        width += 2 * int32_t(margin);
    }
    for (int32_t x = 0; x < width; ++x) indices[x] = VideoRenderer::kBackdrop;
    std::memset(masks, 1, sizeof masks);  // value 0 in the one-bit form

    const int32_t scanline = visibleLine + VideoRenderer::kFirstVisibleScanline;
    const uint16_t layerControl = r.regsB[kRegLayerControl];
    const uint16_t videoControl = r.regsA[kRegVideoControl];
    const LinePlan plan = PlanLine(layerControl, r.objectPriority);

    for (int32_t k = 0; k < 3; ++k) {
        const uint32_t code = plan.layers[k];
        if (!LayerEnabled(code, r.layerMask, layerControl, videoControl)) continue;
        video::DrawTileLayerOneBit<Wide>(r, int32_t(code) - 1, scanline, indices, masks, uint8_t(1u << k));
    }
    if (r.layerMask & 1) video::DrawObjectsOneBit<Wide>(r, scanline, indices, masks, plan.priorityMasks);
    if constexpr (Wide) {
        if (r.fillGaps && r.margin > 0) r.FillBackdropGaps(indices, width);
    }

    // Local: the output is u32 and might alias the palette, as far as the compiler knows.
    const uint32_t* const palette = r.palette;
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const uint32_t c0 = palette[indices[x]], c1 = palette[indices[x + 1]];
        const uint32_t c2 = palette[indices[x + 2]], c3 = palette[indices[x + 3]];
        out[x] = c0, out[x + 1] = c1, out[x + 2] = c2, out[x + 3] = c3;
    }
    if (x < width) {  // widths are even: two left
        out[x] = palette[indices[x]];
        out[x + 1] = palette[indices[x + 1]];
    }
    if (r.labelObjects) {
        for (x = 0; x < width; ++x)
            if (masks[x] == video::kObjectBit) out[x] |= 0x80000000u | (uint32_t((indices[x] >> 4) & 0x1F) << 24);
    }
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
