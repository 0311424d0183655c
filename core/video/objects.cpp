// The object list: latched at VBLANK, drawn line by line from its last entry
// down to its first: a later entry's pixel keeps every earlier one out.
#include <cstring>

#include "core/video/pens.h"
#include "core/video/pixel_runs.h"
#include "core/video/video_memory.h"
#include "core/video/video_renderer.h"

namespace quillmar {

namespace {

bool EndsList(const uint16_t* entry) { return entry[1] >= 0x8000 || entry[3] >= 0xFF00; }

}  // namespace

void VideoRenderer::LatchObjects(const uint8_t* objectRamBank) {
    objectPriority = outputRegs[kOutObjectPriority];
    // Copied whole, then swapped in place: a loop the compiler turns into vector code.
    std::memcpy(objects, objectRamBank, sizeof objects);
    for (uint32_t i = 0; i < kObjectWords; ++i) objects[i] = uint16_t(objects[i] << 8 | objects[i] >> 8);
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
    objectIndex.Build(objects, lastObject);
}

namespace {

// What every entry of one line shares.
struct ObjectLine {
    int32_t scanline;
    int32_t width;
    int32_t margin;
    int32_t offsetX;
    int32_t offsetY;
    const uint8_t* graphics;
    uint64_t graphicsSize;
    ObjectFilterHook filter;
    const uint8_t* priorityMasks;
    uint16_t* indices;
    uint8_t* masks;
};

template <bool Wide>
inline void DrawEntry(VideoRenderer& r, const ObjectLine& line, const video::PreparedEntry& d, int32_t i) {
    const int32_t scanline = line.scanline;
    const int32_t width = line.width;
    uint16_t* const indices = line.indices;
    uint8_t* const masks = line.masks;
    const uint8_t* const graphics = line.graphics;
    const uint64_t graphicsSize = line.graphicsSize;
    if (line.filter && line.filter(d.code, d.attribute)) return;
    int32_t x = d.x;
    int32_t y = d.y;
    if (!(d.attribute & 0x80)) {
        x -= line.offsetX;
        y -= line.offsetY;
    }
    if constexpr (Wide) {
        if (r.objectShift) x += r.objectShift(d.code, d.attribute, i / 4);
        x += line.margin;
    }

    // Only one block row can meet the line: the one whose top, taken
    // modulo 1,024, lies within 16 lines above it.
    const uint32_t fromTop = uint32_t(scanline - y - 16) & 0x3FF;
    const uint32_t blockRow = fromTop >> 4;
    if (blockRow >= d.blocksY) return;
    const int32_t top = (y + 16 + 16 * int32_t(blockRow)) & 0x3FF;
    if (top > scanline) return;  // a top past line 1,023 never wraps back to the screen
    const uint32_t rowInBlock = fromTop & 15;

    const bool flipX = d.flipX;
    const uint32_t graphicsRow = rowInBlock ^ d.rowFlip;
    const uint16_t colourBase = d.colourBase;
    const uint8_t priorityMask = line.priorityMasks[d.priority];
    const uint32_t blocksX = d.blocksX;
    // Block j's code is rowCode + ((column + step x j) AND 15).
    const uint32_t rowCode = d.rowCode + d.rowCodeStep * blockRow;
    uint32_t column = d.column;
    const uint32_t step = d.columnStep;
    const uint64_t rowOffset = uint64_t(graphicsRow) * 8;
    const video::SpreadTable& spread = flipX ? video::kPlaneSpread.rightFirst : video::kPlaneSpread.leftFirst;
    // A block flipped across shows its second group on the left.
    const uint32_t leftGroup = flipX ? 4 : 0;
    int32_t start = x & 0x3FF;
    // Most entries lie wholly inside the line and their rows inside the
    // graphics (no block's code passes rowCode + 15): no block needs a check.
    if (start + 16 * int32_t(blocksX) <= width && (uint64_t(rowCode) + 15) * 128 + rowOffset + 8 <= graphicsSize) {
        const uint8_t* const row = graphics + uint64_t(rowCode) * 128 + rowOffset;
        uint16_t* const at = indices + start;
        uint8_t* const atMask = masks + start;
        for (uint32_t j = 0; j < blocksX; ++j, column += step) {
            const uint8_t* const src = row + (column & 0xF) * 128;
            video::PlaceObjectSixteen(video::DecodeGroup(src + leftGroup, spread),
                                      video::DecodeGroup(src + (leftGroup ^ 4), spread), at + 16 * j, atMask + 16 * j,
                                      colourBase, priorityMask);
        }
        return;
    }
    for (uint32_t j = 0; j < blocksX; ++j, start += 16, column += step) {
        int32_t e = start & 0x3FF;
        if (e >= 1008) e -= 1024;
        if (e < -15 || e >= width) continue;
        const uint64_t address = uint64_t(rowCode + (column & 0xF)) * 128 + rowOffset;
        if (address + 8 > graphicsSize) continue;
        const uint8_t* const src = graphics + address;
        if (e >= 0 && e + 16 <= width) {
            const uint64_t left = video::DecodeGroup(src + leftGroup, spread);
            const uint64_t right = video::DecodeGroup(src + (leftGroup ^ 4), spread);
            video::PlaceObjectSixteen(left, right, indices + e, masks + e, colourBase, priorityMask);
            continue;
        }
        // A block cut by an edge of the line.
        uint8_t pens[16];
        video::DecodeRow(src, 2, flipX, pens);
        const int32_t first = e < 0 ? -e : 0;
        const int32_t end = e + 16 > width ? width - e : 16;
        for (int32_t k = first; k < end; ++k)
            video::PlaceObjectPixel(pens[k], indices[e + k], masks[e + k], colourBase, priorityMask);
    }
}

}  // namespace

template <bool Wide>
static void DrawObjectList(VideoRenderer& r, int32_t scanline, uint16_t* indices, uint8_t* masks,
                           const uint8_t priorityMasks[8]) {
    const bool checked = r.objectIndex.checkedForDrawing;
    r.objectIndex.checkedForDrawing = false;
    int32_t last = r.lastObject;
    if (last < 0) return;
    if (last > int32_t(VideoRenderer::kObjectWords) - 4) last = int32_t(VideoRenderer::kObjectWords) - 4;

    ObjectLine line;
    line.scanline = scanline;
    line.width = VideoRenderer::kLineWidth;
    line.margin = 0;
    if constexpr (Wide) {
        line.margin = int32_t(r.margin > VideoRenderer::kMaxMargin ? VideoRenderer::kMaxMargin : r.margin);
        line.width += 2 * line.margin;
    }
    line.offsetX = r.outputRegs[kOutObjectX];
    line.offsetY = r.outputRegs[kOutObjectY];
    line.graphics = r.graphics;
    line.graphicsSize = r.graphicsSize;
    line.filter = r.objectFilter;
    line.priorityMasks = priorityMasks;
    line.indices = indices;
    line.masks = masks;

    // The candidates of the two classes, each in drawing order, merged.
    video::ObjectLineIndex& index = r.objectIndex;
    if (!checked) index.Refresh(r.objects, last);
    const uint32_t moved = (uint32_t(scanline + line.offsetY) & 0x3FF) >> 4;
    const uint32_t fixed = (uint32_t(scanline) & 0x3FF) >> 4;
    const uint16_t* a = index.items + index.start[0][moved];
    const uint16_t* const aEnd = index.items + index.start[0][moved + 1];
    const uint16_t* b = index.items + index.start[1][fixed];
    const uint16_t* const bEnd = index.items + index.start[1][fixed + 1];
    const video::PreparedEntry* const prepared = index.prepared;
    while (a != aEnd || b != bEnd) {
        int32_t i;
        if (b == bEnd || (a != aEnd && *a > *b))
            i = *a++;
        else
            i = *b++;
        DrawEntry<Wide>(r, line, prepared[i / 4], i);
    }
}

void VideoRenderer::DrawObjects(int32_t scanline, uint16_t* indices, uint8_t* masks, const uint8_t priorityMasks[8]) {
    DrawObjectList<false>(*this, scanline, indices, masks, priorityMasks);
}

void VideoRenderer::DrawObjectsWide(int32_t scanline, uint16_t* indices, uint8_t* masks,
                                    const uint8_t priorityMasks[8]) {
    DrawObjectList<true>(*this, scanline, indices, masks, priorityMasks);
}

}  // namespace quillmar
