#pragma once
// Placing decoded pens into the line buffers several at once. Rows are often
// transparent at random, so these work without a branch per pixel; SSE2 is in
// every x86-64 processor, and other hosts get the same in plain code.
//
// A mask entry holds the OR of the tile-layer bits drawn there (0-7), or 31
// once an object was there.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#define QUILLMAR_VIDEO_SSE2 1
#include <emmintrin.h>
#endif

#include "core/video/kept_rows.h"
#include "core/video/pens.h"

namespace quillmar::video {

constexpr uint8_t kObjectMask = 31;

// A tile layer's pixel: an opaque pen becomes colourBase + pen and adds
// layerBit to the mask entry.
inline void PlaceTilePixel(uint8_t pen, uint16_t& index, uint8_t& mask, uint16_t colourBase, uint8_t layerBit) {
    const bool opaque = pen != kTransparentPen;
    index = opaque ? uint16_t(colourBase + pen) : index;
    mask = uint8_t(mask | (opaque ? layerBit : 0));
}

// Eight pens (byte i of pens is pen i), some of them transparent.
inline void PlaceTileEight(uint64_t pens, uint16_t* indices, uint8_t* masks, uint16_t colourBase, uint8_t layerBit) {
#if defined(QUILLMAR_VIDEO_SSE2)
    const __m128i p8 = _mm_cvtsi64_si128(int64_t(pens));
    const __m128i clear8 = _mm_cmpeq_epi8(p8, _mm_set1_epi8(char(kTransparentPen)));
    const __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(masks));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(masks),
                     _mm_or_si128(m, _mm_andnot_si128(clear8, _mm_set1_epi8(char(layerBit)))));
    const __m128i clear16 = _mm_unpacklo_epi8(clear8, clear8);
    const __m128i value = _mm_add_epi16(_mm_unpacklo_epi8(p8, _mm_setzero_si128()), _mm_set1_epi16(short(colourBase)));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(indices),
                     _mm_or_si128(_mm_and_si128(clear16, old), _mm_andnot_si128(clear16, value)));
#else
    for (int i = 0; i < 8; ++i) PlaceTilePixel(uint8_t(pens >> (8 * i)), indices[i], masks[i], colourBase, layerBit);
#endif
}

// Sixteen pens, left holding pens 0-7 and right 8-15, some of them transparent.
inline void PlaceTileSixteen(uint64_t left, uint64_t right, uint16_t* indices, uint8_t* masks, uint16_t colourBase,
                             uint8_t layerBit) {
#if defined(QUILLMAR_VIDEO_SSE2)
    const __m128i p = _mm_set_epi64x(int64_t(right), int64_t(left));
    const __m128i zero = _mm_setzero_si128();
    const __m128i clear = _mm_cmpeq_epi8(p, _mm_set1_epi8(char(kTransparentPen)));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(masks),
                     _mm_or_si128(m, _mm_andnot_si128(clear, _mm_set1_epi8(char(layerBit)))));
    const __m128i base = _mm_set1_epi16(short(colourBase));
    __m128i* const out = reinterpret_cast<__m128i*>(indices);
    const __m128i clearLo = _mm_unpacklo_epi8(clear, clear);
    const __m128i valueLo = _mm_add_epi16(_mm_unpacklo_epi8(p, zero), base);
    _mm_storeu_si128(out,
                     _mm_or_si128(_mm_and_si128(clearLo, _mm_loadu_si128(out)), _mm_andnot_si128(clearLo, valueLo)));
    const __m128i clearHi = _mm_unpackhi_epi8(clear, clear);
    const __m128i valueHi = _mm_add_epi16(_mm_unpackhi_epi8(p, zero), base);
    _mm_storeu_si128(
        out + 1, _mm_or_si128(_mm_and_si128(clearHi, _mm_loadu_si128(out + 1)), _mm_andnot_si128(clearHi, valueHi)));
#else
    PlaceTileEight(left, indices, masks, colourBase, layerBit);
    PlaceTileEight(right, indices + 8, masks + 8, colourBase, layerBit);
#endif
}

// Eight pens expanded to palette indices, a transparent pen to kClearIndex.
inline void ExpandEight(uint64_t pens, uint16_t colourBase, uint16_t* to) {
#if defined(QUILLMAR_VIDEO_SSE2)
    const __m128i p8 = _mm_cvtsi64_si128(int64_t(pens));
    const __m128i clear8 = _mm_cmpeq_epi8(p8, _mm_set1_epi8(char(kTransparentPen)));
    const __m128i value = _mm_add_epi16(_mm_unpacklo_epi8(p8, _mm_setzero_si128()), _mm_set1_epi16(short(colourBase)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_or_si128(value, _mm_unpacklo_epi8(clear8, clear8)));
#else
    for (int i = 0; i < 8; ++i) {
        const uint8_t pen = uint8_t(pens >> (8 * i));
        to[i] = pen == kTransparentPen ? kClearIndex : uint16_t(colourBase + pen);
    }
#endif
}

// A run of n expanded indices laid over the line: the drawn ones replace the
// line's index and add layerBit to its mask entry.
inline void PlaceExpandedRun(const uint16_t* from, int32_t n, uint16_t* indices, uint8_t* masks, uint8_t layerBit) {
    int32_t i = 0;
#if defined(QUILLMAR_VIDEO_SSE2)
    const __m128i all = _mm_set1_epi16(-1);
    const __m128i bit = _mm_set1_epi8(char(layerBit));
    auto eight = [all](const uint16_t* at, uint16_t* to) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i clear = _mm_cmpeq_epi16(v, all);
        __m128i* const out = reinterpret_cast<__m128i*>(to);
        _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(clear, _mm_loadu_si128(out)), _mm_andnot_si128(clear, v)));
        return clear;
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i clear = _mm_packs_epi16(eight(from + i, indices + i), eight(from + i + 8, indices + i + 8));
        __m128i* const m = reinterpret_cast<__m128i*>(masks + i);
        _mm_storeu_si128(m, _mm_or_si128(_mm_loadu_si128(m), _mm_andnot_si128(clear, bit)));
    }
    if (i + 8 <= n) {
        const __m128i clear = _mm_packs_epi16(eight(from + i, indices + i), all);
        __m128i* const m = reinterpret_cast<__m128i*>(masks + i);
        _mm_storel_epi64(m, _mm_or_si128(_mm_loadl_epi64(m), _mm_andnot_si128(clear, bit)));
        i += 8;
    }
#endif
    for (; i < n; ++i) {
        const bool drawn = from[i] != kClearIndex;
        indices[i] = drawn ? from[i] : indices[i];
        masks[i] = uint8_t(masks[i] | (drawn ? layerBit : 0));
    }
}

// An object's pixel: an opaque pen shows unless bit (mask entry AND 31) of the
// priority mask, with bit 31 added, is set; either way the entry becomes an
// object's.
inline void PlaceObjectPixel(uint8_t pen, uint16_t& index, uint8_t& mask, uint16_t colourBase, uint8_t priorityMask) {
    const bool opaque = pen != kTransparentPen;
    const bool hidden = ((uint32_t(priorityMask) | 0x80000000u) >> (mask & 31)) & 1;
    index = opaque && !hidden ? uint16_t(colourBase + pen) : index;
    mask = opaque ? kObjectMask : mask;
}

// An object's sixteen pixels; left holds pens 0-7, right 8-15.
inline void PlaceObjectSixteen(uint64_t left, uint64_t right, uint16_t* indices, uint8_t* masks, uint16_t colourBase,
                               uint8_t priorityMask) {
#if defined(QUILLMAR_VIDEO_SSE2)
    const __m128i p = _mm_set_epi64x(int64_t(right), int64_t(left));
    const __m128i zero = _mm_setzero_si128();
    const __m128i clear = _mm_cmpeq_epi8(p, _mm_set1_epi8(char(kTransparentPen)));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks));
    // 1 << value for the tile layers' values 0-7, built from the value's three
    // bits (no shift leaves its byte); then one AND with the priority mask.
    const __m128i one = _mm_set1_epi8(1), two = _mm_set1_epi8(2), four = _mm_set1_epi8(4);
    __m128i bit = _mm_add_epi8(_mm_and_si128(m, one), one);
    const __m128i has2 = _mm_cmpeq_epi8(_mm_and_si128(m, two), two);
    bit = _mm_or_si128(_mm_andnot_si128(has2, bit), _mm_and_si128(has2, _mm_slli_epi16(bit, 2)));
    const __m128i has4 = _mm_cmpeq_epi8(_mm_and_si128(m, four), four);
    bit = _mm_or_si128(_mm_andnot_si128(has4, bit), _mm_and_si128(has4, _mm_slli_epi16(bit, 4)));
    const __m128i free = _mm_cmpeq_epi8(_mm_and_si128(bit, _mm_set1_epi8(char(priorityMask))), zero);
    const __m128i taken = _mm_cmpeq_epi8(m, _mm_set1_epi8(char(kObjectMask)));
    const __m128i shown = _mm_andnot_si128(_mm_or_si128(clear, taken), free);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(masks),
                     _mm_or_si128(_mm_and_si128(clear, m), _mm_andnot_si128(clear, _mm_set1_epi8(char(kObjectMask)))));
    const __m128i base = _mm_set1_epi16(short(colourBase));
    __m128i* const out = reinterpret_cast<__m128i*>(indices);
    const __m128i shownLo = _mm_unpacklo_epi8(shown, shown);
    const __m128i valueLo = _mm_add_epi16(_mm_unpacklo_epi8(p, zero), base);
    const __m128i oldLo = _mm_loadu_si128(out);
    _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(shownLo, oldLo), _mm_and_si128(shownLo, valueLo)));
    const __m128i shownHi = _mm_unpackhi_epi8(shown, shown);
    const __m128i valueHi = _mm_add_epi16(_mm_unpackhi_epi8(p, zero), base);
    const __m128i oldHi = _mm_loadu_si128(out + 1);
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_andnot_si128(shownHi, oldHi), _mm_and_si128(shownHi, valueHi)));
#else
    for (int k = 0; k < 8; ++k) {
        PlaceObjectPixel(uint8_t(left >> (8 * k)), indices[k], masks[k], colourBase, priorityMask);
        PlaceObjectPixel(uint8_t(right >> (8 * k)), indices[k + 8], masks[k + 8], colourBase, priorityMask);
    }
#endif
}

}  // namespace quillmar::video
