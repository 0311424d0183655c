// The object list: latched at VBLANK, drawn line by line from its last entry
// down to its first: a later entry's pixel keeps every earlier one out.
#include "core/video/pens.h"
#include "core/video/pixel_runs.h"
#include "core/video/video_memory.h"
#include "core/video/video_renderer.h"

namespace quillmar {

namespace {

bool EndsList(const uint16_t* entry) { return entry[1] >= 0x8000 || entry[3] >= 0xFF00; }

}  // namespace

void VideoRenderer::LatchObjects(const uint8_t* objectRamBank) {
    objectPriority = outputRegs[video::kOutObjectPriority];
    for (uint32_t i = 0; i < kObjectWords; ++i)
        objects[i] = uint16_t((objectRamBank[2 * i] << 8) | objectRamBank[2 * i + 1]);
    lastObject = int32_t(kObjectWords) - 4;
    for (int32_t i = 0; i < int32_t(kObjectWords); i += 4) {
        if (EndsList(objects + i)) {
            lastObject = i - 4;
            break;
        }
    }
    if (objectListHook) {
        objectListHook(objects, lastObject, 0x8000, *this);
        // Whatever the hook leaves, drawing stays inside the list.
        if (lastObject < -4) lastObject = -4;
        if (lastObject > int32_t(kObjectWords) - 4) lastObject = int32_t(kObjectWords) - 4;
    }
}

template <bool Wide>
static void DrawObjectList(VideoRenderer& r, int32_t scanline, uint16_t* indices, uint8_t* masks,
                           const uint8_t priorityMasks[8]) {
    int32_t last = r.lastObject;
    if (last < 0) return;
    if (last > int32_t(VideoRenderer::kObjectWords) - 4) last = int32_t(VideoRenderer::kObjectWords) - 4;

    int32_t width = VideoRenderer::kLineWidth;
    int32_t margin = 0;
    if constexpr (Wide) {
        margin = int32_t(r.margin > VideoRenderer::kMaxMargin ? VideoRenderer::kMaxMargin : r.margin);
        width += 2 * margin;
    }
    // Locals: stores into the byte masks may alias anything the renderer holds.
    const uint16_t* const objects = r.objects;
    const uint8_t* const graphics = r.graphics;
    const uint64_t graphicsSize = r.graphicsSize;
    const ObjectFilterHook filter = r.objectFilter;
    const int32_t offsetX = r.outputRegs[video::kOutObjectX];
    const int32_t offsetY = r.outputRegs[video::kOutObjectY];

    uint8_t pens[16];
    for (int32_t i = last; i >= 0; i -= 4) {
        const uint16_t* w = objects + i;
        const uint32_t code = w[2] + (uint32_t(w[1]) & 0x6000) * 8;
        const uint16_t attribute = w[3];
        if (filter && filter(code, attribute)) continue;
        int32_t x = w[0];
        int32_t y = w[1];
        if (!(attribute & 0x80)) {
            x -= offsetX;
            y -= offsetY;
        }
        if constexpr (Wide) {
            if (r.objectShift) x += r.objectShift(code, attribute, i / 4);
            x += margin;
        }
        const uint32_t blocksX = ((attribute >> 8) & 15) + 1;
        const uint32_t blocksY = uint32_t(attribute >> 12) + 1;

        // Only one block row can meet the line: the one whose top, taken
        // modulo 1,024, lies within 16 lines above it.
        const uint32_t fromTop = uint32_t(scanline - y - 16) & 0x3FF;
        const uint32_t blockRow = fromTop >> 4;
        if (blockRow >= blocksY) continue;
        const int32_t top = (y + 16 + 16 * int32_t(blockRow)) & 0x3FF;
        if (top > scanline) continue;  // a top past line 1,023 never wraps back to the screen
        const int32_t rowInBlock = scanline - top;

        const bool flipX = attribute & 0x20;
        const bool flipY = attribute & 0x40;
        const uint32_t graphicsRow = uint32_t(flipY ? 15 - rowInBlock : rowInBlock);
        const uint16_t colourBase = uint16_t((attribute & 0x1F) * 16);
        const uint8_t priorityMask = priorityMasks[w[0] >> 13];
        const uint32_t priority = priorityMask | 0x80000000u;

        for (uint32_t j = 0; j < blocksX; ++j) {
            int32_t e = (x + 16 * int32_t(j)) & 0x3FF;
            if (e >= 1008) e -= 1024;
            if (e < -15 || e >= width) continue;
            uint32_t blockCode;
            if (blocksX == 1 && blocksY == 1) {
                blockCode = code;
            } else if (!flipX && !flipY) {
                // The column wraps inside the code's group of 16.
                blockCode = (code & ~0xFu) + 16 * blockRow + ((code + j) & 0xF);
            } else {
                const uint32_t jj = flipX ? blocksX - 1 - j : j;
                const uint32_t ii = flipY ? blocksY - 1 - blockRow : blockRow;
                blockCode = code + jj + 16 * ii;
            }
            const uint64_t address = uint64_t(blockCode) * 128 + graphicsRow * 8;
            if (address + 8 > graphicsSize) continue;
            video::DecodeRow(graphics + address, 2, flipX, pens);
            if (e >= 0 && e + 16 <= width) {
                video::PlaceObjectEight(pens, indices + e, masks + e, colourBase, priorityMask);
                video::PlaceObjectEight(pens + 8, indices + e + 8, masks + e + 8, colourBase, priorityMask);
                continue;
            }
            const int32_t first = e < 0 ? -e : 0;
            const int32_t end = e + 16 > width ? width - e : 16;
            for (int32_t k = first; k < end; ++k) {
                // Branchless: transparent pens come at random.
                const uint8_t pen = pens[k];
                const int32_t q = e + k;
                const bool opaque = pen != video::kTransparentPen;
                const bool shown = opaque && !((priority >> (masks[q] & 31)) & 1);
                indices[q] = shown ? uint16_t(colourBase + pen) : indices[q];
                masks[q] = opaque ? uint8_t(31) : masks[q];
            }
        }
    }
}

void VideoRenderer::DrawObjects(int32_t scanline, uint16_t* indices, uint8_t* masks,
                                const uint8_t priorityMasks[8]) {
    DrawObjectList<false>(*this, scanline, indices, masks, priorityMasks);
}

void VideoRenderer::DrawObjectsWide(int32_t scanline, uint16_t* indices, uint8_t* masks,
                                    const uint8_t priorityMasks[8]) {
    DrawObjectList<true>(*this, scanline, indices, masks, priorityMasks);
}

}  // namespace quillmar
