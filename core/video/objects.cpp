// The object list: latched at VBLANK, drawn line by line from its last entry
// down to its first: a later entry's pixel keeps every earlier one out.
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "core/video/avx2_paths.h"
#include "core/video/block_rows.h"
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
#if defined(QUILLMAR_VIDEO_SSE2)
    video::RowMasks rowMasks;  // read once a line
#endif
};

// An entry's blocks on one line, all wholly inside the line and with their
// row inside the graphics: block j's column is (column + step x j) AND 15.
template <bool FlipX>
[[gnu::always_inline]] inline void PlaceWholeBlocks(const uint8_t* row, uint32_t column, uint32_t step, uint32_t blocks,
                                                    uint16_t* indices, uint8_t* masks, uint16_t colourBase,
                                                    uint8_t priorityMask) {
#if defined(QUILLMAR_VIDEO_SSE2)
    const video::ObjectPlacing placing(colourBase, priorityMask);
    // Two blocks a decode; an odd last one decodes a neighbour of its group
    // beside it, inside the graphics as the whole group is, and leaves it.
    for (uint32_t j = 0; j < blocks; j += 2, column += 2 * step) {
        __m128i first, second;
        video::DecodeBlockRowPair<FlipX>(row + (column & 0xF) * 128, row + ((column + step) & 0xF) * 128, first,
                                         second);
        video::PlaceObjectPens(first, indices + 16 * j, masks + 16 * j, placing);
        if (j + 1 < blocks) video::PlaceObjectPens(second, indices + 16 * j + 16, masks + 16 * j + 16, placing);
    }
#else
    for (uint32_t j = 0; j < blocks; ++j, column += step) {
        uint64_t left, right;
        video::DecodeBlockRow(row + (column & 0xF) * 128, FlipX, left, right);
        video::PlaceObjectSixteen(left, right, indices + 16 * j, masks + 16 * j, colourBase, priorityMask);
    }
#endif
}

// A block the line cuts at an edge: pixels from its `from` position on.
inline void PlaceCutBlock(const uint8_t* src, bool flipX, int32_t from, int32_t width, uint16_t* indices,
                          uint8_t* masks, uint16_t colourBase, uint8_t priorityMask) {
#if defined(QUILLMAR_VIDEO_SSE2)
    __m128i pens, unused;
    if (flipX)
        video::DecodeBlockRowPair<true>(src, src, pens, unused);
    else
        video::DecodeBlockRowPair<false>(src, src, pens, unused);
    video::PlaceCutObjectPens(pens, from, width, indices, masks, video::ObjectPlacing(colourBase, priorityMask));
#else
    uint64_t left, right;
    video::DecodeBlockRow(src, flipX, left, right);
    const int32_t first = from < 0 ? -from : 0;
    const int32_t end = from + 16 > width ? width - from : 16;
    for (int32_t k = first; k < end; ++k) {
        const uint8_t pen = uint8_t((k < 8 ? left : right) >> (8 * (k & 7)));
        video::PlaceObjectPixel(pen, indices[from + k], masks[from + k], colourBase, priorityMask);
    }
#endif
}

#if defined(QUILLMAR_VIDEO_AVX2)
// Sixteen pens (byte k is pixel k) placed as PlaceObjectPens does, their
// sixteen indices in one register.
[[gnu::target("avx2")]] inline void PlaceObjectPens16(__m128i pens, uint16_t* indices, uint8_t* masks, __m256i base,
                                                      __m128i through, __m128i transparent) {
    const __m128i clear = _mm_cmpeq_epi8(pens, transparent);
    __m128i* const m = reinterpret_cast<__m128i*>(masks);
    const __m128i oldMasks = _mm_loadu_si128(m);
    const __m128i kept = _mm_or_si128(clear, _mm_cmpeq_epi8(_mm_and_si128(oldMasks, through), _mm_setzero_si128()));
    _mm_storeu_si128(m, _mm_and_si128(clear, oldMasks));
    __m256i* const out = reinterpret_cast<__m256i*>(indices);
    const __m256i value = _mm256_add_epi16(_mm256_cvtepu8_epi16(pens), base);
    _mm256_storeu_si256(out, _mm256_blendv_epi8(value, _mm256_loadu_si256(out), _mm256_cvtepi8_epi16(kept)));
}

// Thirty-two pens, two blocks (byte k is pixel k), placed as PlaceObjectPens
// does: their mask entries in one register, their indices in two.
[[gnu::target("avx2")]] inline void PlaceObjectPens32(__m256i pens, uint16_t* indices, uint8_t* masks, __m256i base,
                                                      __m256i through, __m128i transparent) {
    const __m256i clear = _mm256_cmpeq_epi8(pens, _mm256_broadcastsi128_si256(transparent));
    __m256i* const m = reinterpret_cast<__m256i*>(masks);
    const __m256i oldMasks = _mm256_loadu_si256(m);
    const __m256i kept =
        _mm256_or_si256(clear, _mm256_cmpeq_epi8(_mm256_and_si256(oldMasks, through), _mm256_setzero_si256()));
    _mm256_storeu_si256(m, _mm256_and_si256(clear, oldMasks));
    __m256i* const out = reinterpret_cast<__m256i*>(indices);
    const __m256i low = _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(pens)), base);
    _mm256_storeu_si256(
        out, _mm256_blendv_epi8(low, _mm256_loadu_si256(out), _mm256_cvtepi8_epi16(_mm256_castsi256_si128(kept))));
    const __m256i high = _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(pens, 1)), base);
    _mm256_storeu_si256(out + 1, _mm256_blendv_epi8(high, _mm256_loadu_si256(out + 1),
                                                    _mm256_cvtepi8_epi16(_mm256_extracti128_si256(kept, 1))));
}

// PlaceWholeBlocks with the blocks two to a register, the rows decoded by
// `decode` (`transparent`: the transparent pen in every byte). Inlined whole
// into each copy below, so that each holds its own target's instructions only.
template <typename Decode>
[[gnu::target("avx2"), gnu::always_inline]] inline void PlaceWholeBlocksWide(const uint8_t* row, uint32_t column,
                                                                             uint32_t step, uint32_t blocks,
                                                                             uint16_t* indices, uint8_t* masks,
                                                                             uint16_t colourBase, uint8_t priorityMask,
                                                                             __m128i transparent, Decode decode) {
    const __m256i base = _mm256_set1_epi16(short(colourBase));
    const __m256i through = _mm256_set1_epi8(char(uint8_t(~priorityMask)));
    for (uint32_t j = 0; j < blocks; j += 2, column += 2 * step) {
        __m128i first, second;
        decode(row + (column & 0xF) * 128, row + ((column + step) & 0xF) * 128, first, second);
        if (j + 1 < blocks)
            PlaceObjectPens32(_mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1), indices + 16 * j,
                              masks + 16 * j, base, through, transparent);
        else
            PlaceObjectPens16(first, indices + 16 * j, masks + 16 * j, base, _mm256_castsi256_si128(through),
                              transparent);
    }
}

template <bool FlipX>
[[gnu::target("avx2")]] inline void PlaceWholeBlocksAvx2(const uint8_t* row, uint32_t column, uint32_t step,
                                                         uint32_t blocks, uint16_t* indices, uint8_t* masks,
                                                         uint16_t colourBase, uint8_t priorityMask,
                                                         const video::RowMasks& rowMasks) {
    // The transparent pen is the low nibble's mask.
    static_assert(video::kTransparentPen == 0x0F);
    PlaceWholeBlocksWide(row, column, step, blocks, indices, masks, colourBase, priorityMask, rowMasks.m[3],
                         [&rowMasks](const uint8_t* a, const uint8_t* b, __m128i& first, __m128i& second) {
                             video::DecodeBlockRowPair<FlipX>(a, b, first, second, rowMasks);
                         });
}

// The same with the rows decoded by GFNI. The decode is a plain call in the
// template, which is compiled for AVX2 alone, and is inlined where this
// function is: in the GFNI list.
template <bool FlipX>
[[gnu::target("avx2,gfni")]] inline void PlaceWholeBlocksGfni(const uint8_t* row, uint32_t column, uint32_t step,
                                                              uint32_t blocks, uint16_t* indices, uint8_t* masks,
                                                              uint16_t colourBase, uint8_t priorityMask) {
    PlaceWholeBlocksWide(row, column, step, blocks, indices, masks, colourBase, priorityMask,
                         _mm_set1_epi8(char(video::kTransparentPen)),
                         [](const uint8_t* a, const uint8_t* b, __m128i& first, __m128i& second) {
                             video::DecodeBlockRowPairGfni<FlipX>(a, b, first, second);
                         });
}
#endif

// Which loops draw: SSE2, AVX2, or AVX2 with block rows decoded by GFNI.
enum class Loops { kSse2, kAvx2, kGfni };

// What an entry that meets the line draws there, for its blocks one by one.
struct EntryRow {
    int32_t start;     // the first block's place in the line, 0-1,023
    uint64_t address;  // of the row of block column 0
    uint16_t colourBase;
    uint8_t priorityMask;
};

// An entry some of whose blocks leave the line or the graphics: each block
// checked on its own.
inline void PlaceCheckedBlocks(const ObjectLine& line, const video::BandEntry& d, const EntryRow row) {
    const int32_t width = line.width;
    const bool flipX = d.flipX;
    uint32_t column = d.column;
    int32_t start = row.start;
    for (uint32_t j = 0; j < d.blocksX; ++j, start += 16, column += d.columnStep) {
        int32_t e = start & 0x3FF;
        if (e >= 1008) e -= 1024;
        if (e < -15 || e >= width) continue;
        const uint64_t address = row.address + (column & 0xF) * 128;
        if (address + 8 > line.graphicsSize) continue;
        const uint8_t* const src = line.graphics + address;
        if (e >= 0 && e + 16 <= width) {
            if (flipX)
                PlaceWholeBlocks<true>(src, 0, 0, 1, line.indices + e, line.masks + e, row.colourBase,
                                       row.priorityMask);
            else
                PlaceWholeBlocks<false>(src, 0, 0, 1, line.indices + e, line.masks + e, row.colourBase,
                                        row.priorityMask);
            continue;
        }
        PlaceCutBlock(src, flipX, e, width, line.indices, line.masks, row.colourBase, row.priorityMask);
    }
}

// The block row of an entry that meets the line, the band's line p; the
// candidates' test is in the list's loop.
template <bool Wide, Loops With>
inline void DrawEntryRow(VideoRenderer& r, const ObjectLine& line, const video::BandEntry& d, bool moves, uint32_t p) {
    int32_t x = d.x - (moves ? line.offsetX : 0);
    if constexpr (Wide) {
        if (r.objectShift) {
            const video::PreparedEntry& w = r.objectIndex.prepared[d.index / 4];
            x += r.objectShift(w.code, w.attribute, d.index / 4);
        }
        x += line.margin;
    }
    const int32_t start = x & 0x3FF;
    const uint64_t address = d.address[p >= d.split] + p * d.lineStep;
    const uint16_t colourBase = d.colourBase;
    const uint8_t priorityMask = line.priorityMasks[d.priority];
    // Most entries lie wholly inside the line and their rows inside the
    // graphics (every block column of the row, up to 15): no block needs a check.
    if (start + d.span <= line.width && address + 15 * 128 + 8 <= line.graphicsSize) {
        const uint8_t* const src = line.graphics + address;
        const uint32_t blocksX = d.blocksX;
#if defined(QUILLMAR_VIDEO_GFNI)
        if constexpr (With == Loops::kGfni) {
            if (d.flipX)
                PlaceWholeBlocksGfni<true>(src, d.column, d.columnStep, blocksX, line.indices + start,
                                           line.masks + start, colourBase, priorityMask);
            else
                PlaceWholeBlocksGfni<false>(src, d.column, d.columnStep, blocksX, line.indices + start,
                                            line.masks + start, colourBase, priorityMask);
            return;
        }
#endif
#if defined(QUILLMAR_VIDEO_AVX2)
        if constexpr (With == Loops::kAvx2) {
            if (d.flipX)
                PlaceWholeBlocksAvx2<true>(src, d.column, d.columnStep, blocksX, line.indices + start,
                                           line.masks + start, colourBase, priorityMask, line.rowMasks);
            else
                PlaceWholeBlocksAvx2<false>(src, d.column, d.columnStep, blocksX, line.indices + start,
                                            line.masks + start, colourBase, priorityMask, line.rowMasks);
            return;
        }
#endif
        if (d.flipX)
            PlaceWholeBlocks<true>(src, d.column, d.columnStep, blocksX, line.indices + start, line.masks + start,
                                   colourBase, priorityMask);
        else
            PlaceWholeBlocks<false>(src, d.column, d.columnStep, blocksX, line.indices + start, line.masks + start,
                                    colourBase, priorityMask);
        return;
    }
    // Wholly right of the line and not reaching round to its left (a block
    // starting at 1,008 shows nothing): no block to check.
    if (start >= line.width && start + d.span <= 1024) return;
    PlaceCheckedBlocks(line, d, EntryRow{start, address, colourBase, priorityMask});
}

template <bool Wide, Loops With>
inline void DrawObjectList(VideoRenderer& r, int32_t scanline, uint16_t* indices, uint8_t* masks,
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
    if (!checked) index.Refresh(r.objects, last, r.useAvx2 != 0);
    const uint32_t moved = uint32_t(scanline + line.offsetY) & 0x3FF;
    const uint32_t fixed = uint32_t(scanline) & 0x3FF;
    const video::BandEntry* const entries = index.bandEntries.get();
    const video::BandEntry* a = entries + index.start[0][moved >> 4];
    const video::BandEntry* const aEnd = entries + index.start[0][(moved >> 4) + 1];
    const video::BandEntry* b = entries + index.start[1][fixed >> 4];
    const video::BandEntry* const bEnd = entries + index.start[1][(fixed >> 4) + 1];
    const video::PreparedEntry* const prepared = index.prepared;
    auto visit = [&](const video::BandEntry& d, bool moves, bool early) {
        if (line.filter) {
            const video::PreparedEntry& w = prepared[d.index / 4];
            if (line.filter(w.code, w.attribute)) return;
        }
        const uint32_t p = (moves ? moved : fixed) & 15;
        if (!((d.lines >> p) & 1)) return;
        // A block row that starts above scanline 0 does not wrap back from
        // the bottom: its row in the block, (p - split) AND 15, lies below
        // the scanline. Only the first sixteen scanlines can meet one.
        if (early && scanline < int32_t((p - d.split) & 15)) return;
        DrawEntryRow<Wide, With>(r, line, d, moves, p);
    };
    // The first class holds the entries the offsets move; the second is
    // mostly empty, and the lines of the picture start at scanline 16.
    const bool early = scanline < 16;
    if (b == bEnd && !early) {
        for (; a != aEnd; ++a) visit(*a, true, false);
        return;
    }
    while (a != aEnd || b != bEnd) {
        if (b == bEnd || (a != aEnd && a->index > b->index))
            visit(*a++, true, early);
        else
            visit(*b++, false, early);
    }
}

#if defined(QUILLMAR_VIDEO_AVX2)
// The same list compiled for AVX2 whole: everything it calls is inlined into
// it, so the entries' own work takes the wider instructions too.
template <bool Wide>
[[gnu::target("avx2"), gnu::flatten]] void DrawObjectListAvx2(VideoRenderer& r, int32_t scanline, uint16_t* indices,
                                                              uint8_t* masks, const uint8_t priorityMasks[8]) {
    DrawObjectList<Wide, Loops::kAvx2>(r, scanline, indices, masks, priorityMasks);
}
#endif

#if defined(QUILLMAR_VIDEO_GFNI)
template <bool Wide>
[[gnu::target("avx2,gfni"), gnu::flatten]] void DrawObjectListGfni(VideoRenderer& r, int32_t scanline,
                                                                   uint16_t* indices, uint8_t* masks,
                                                                   const uint8_t priorityMasks[8]) {
    DrawObjectList<Wide, Loops::kGfni>(r, scanline, indices, masks, priorityMasks);
}
#endif

template <bool Wide>
void DrawObjectsOf(VideoRenderer& r, int32_t scanline, uint16_t* indices, uint8_t* masks,
                   const uint8_t priorityMasks[8]) {
#if defined(QUILLMAR_VIDEO_GFNI)
    if (r.useAvx2 && r.useGfni) return DrawObjectListGfni<Wide>(r, scanline, indices, masks, priorityMasks);
#endif
#if defined(QUILLMAR_VIDEO_AVX2)
    if (r.useAvx2) return DrawObjectListAvx2<Wide>(r, scanline, indices, masks, priorityMasks);
#endif
    DrawObjectList<Wide, Loops::kSse2>(r, scanline, indices, masks, priorityMasks);
}

}  // namespace

void VideoRenderer::DrawObjects(int32_t scanline, uint16_t* indices, uint8_t* masks, const uint8_t priorityMasks[8]) {
    DrawObjectsOf<false>(*this, scanline, indices, masks, priorityMasks);
}

void VideoRenderer::DrawObjectsWide(int32_t scanline, uint16_t* indices, uint8_t* masks,
                                    const uint8_t priorityMasks[8]) {
    DrawObjectsOf<true>(*this, scanline, indices, masks, priorityMasks);
}

}  // namespace quillmar
