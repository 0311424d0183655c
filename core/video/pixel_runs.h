#pragma once
// Placing decoded pens into the line buffers several at once. Rows are often
// transparent at random, so these work without a branch per pixel; SSE2 is in
// every x86-64 processor, and other hosts get the same in plain code.
//
// A mask entry names the set of tile layers drawn there, the OR v (0-7) of
// their layer bits, as the single bit 1 << v, so that an object's priority
// mask tests it with one AND; it is 0 once an object was there. The backdrop's
// entry is 1 (no layer), and a layer drawn over it shifts the bit left by its
// layer bit: each layer bit is drawn at most once a line, so the shift adds it
// to v.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#define QUILLMAR_VIDEO_SSE2 1
#include <emmintrin.h>
#endif

#include "core/video/kept_rows.h"
#include "core/video/pens.h"

namespace quillmar::video {

constexpr uint8_t kBackdropMask = 1;
constexpr uint8_t kObjectMask = 0;

// A tile layer's pixel: an opaque pen becomes colourBase + pen and adds
// layerBit to the mask entry.
inline void PlaceTilePixel(uint8_t pen, uint16_t& index, uint8_t& mask, uint16_t colourBase, uint8_t layerBit) {
    const bool opaque = pen != kTransparentPen;
    index = opaque ? uint16_t(colourBase + pen) : index;
    mask = opaque ? uint8_t(mask << layerBit) : mask;
}

#if defined(QUILLMAR_VIDEO_SSE2)
// Mask entries with layerBit added where clear is 0: shifted left by layerBit
// (1, 2 or 4). A set without the layer's bit has v + layerBit below 8, so no
// bit crosses into the next byte of a 16-bit shift.
struct LayerShift {
    __m128i count;
    explicit LayerShift(uint8_t layerBit) : count(_mm_cvtsi32_si128(layerBit)) {}
    __m128i Apply(__m128i masks, __m128i clear) const {
        return _mm_or_si128(_mm_and_si128(clear, masks), _mm_andnot_si128(clear, _mm_sll_epi16(masks, count)));
    }
    // The same with the drawn entries named instead of the clear ones.
    __m128i ApplyDrawn(__m128i masks, __m128i drawn) const {
        return _mm_or_si128(_mm_andnot_si128(drawn, masks), _mm_and_si128(drawn, _mm_sll_epi16(masks, count)));
    }
};
#endif

// Eight pens (byte i of pens is pen i), some of them transparent.
inline void PlaceTileEight(uint64_t pens, uint16_t* indices, uint8_t* masks, uint16_t colourBase, uint8_t layerBit) {
#if defined(QUILLMAR_VIDEO_SSE2)
    const __m128i p8 = _mm_cvtsi64_si128(int64_t(pens));
    const __m128i clear8 = _mm_cmpeq_epi8(p8, _mm_set1_epi8(char(kTransparentPen)));
    const __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(masks));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(masks), LayerShift(layerBit).Apply(m, clear8));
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
    _mm_storeu_si128(reinterpret_cast<__m128i*>(masks), LayerShift(layerBit).Apply(m, clear));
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
    // A drawn index is below 0x8000 and kClearIndex has every bit set, so
    // "drawn" is a signed compare with -1, and index AND (line's index OR
    // drawn) is the index where drawn and the line's where clear.
    static_assert(kClearIndex == 0xFFFF);
    const __m128i none = _mm_set1_epi16(-1);
    const LayerShift shift(layerBit);
    auto eight = [none](const uint16_t* at, uint16_t* to) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i drawn = _mm_cmpgt_epi16(v, none);
        __m128i* const out = reinterpret_cast<__m128i*>(to);
        _mm_storeu_si128(out, _mm_and_si128(v, _mm_or_si128(_mm_loadu_si128(out), drawn)));
        return drawn;
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i drawn = _mm_packs_epi16(eight(from + i, indices + i), eight(from + i + 8, indices + i + 8));
        __m128i* const m = reinterpret_cast<__m128i*>(masks + i);
        _mm_storeu_si128(m, shift.ApplyDrawn(_mm_loadu_si128(m), drawn));
    }
    if (i + 8 <= n) {
        const __m128i drawn = _mm_packs_epi16(eight(from + i, indices + i), _mm_setzero_si128());
        __m128i* const m = reinterpret_cast<__m128i*>(masks + i);
        _mm_storel_epi64(m, shift.ApplyDrawn(_mm_loadl_epi64(m), drawn));
        i += 8;
    }
#endif
    for (; i < n; ++i) {
        const bool drawn = from[i] != kClearIndex;
        indices[i] = drawn ? from[i] : indices[i];
        masks[i] = drawn ? uint8_t(masks[i] << layerBit) : masks[i];
    }
}

// An object's pixel: an opaque pen shows where the mask entry's bit is not in
// the priority mask (an object's entry has no bit); either way the entry
// becomes an object's.
inline void PlaceObjectPixel(uint8_t pen, uint16_t& index, uint8_t& mask, uint16_t colourBase, uint8_t priorityMask) {
    const bool opaque = pen != kTransparentPen;
    const bool shows = (mask & ~priorityMask) != 0;
    index = opaque && shows ? uint16_t(colourBase + pen) : index;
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
    // Kept out: transparent, or the entry's bit (none for an object's) outside
    // what the priority mask lets through.
    const __m128i through = _mm_set1_epi8(char(uint8_t(~priorityMask)));
    const __m128i out8 = _mm_or_si128(clear, _mm_cmpeq_epi8(_mm_and_si128(m, through), zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(masks), _mm_and_si128(clear, m));
    const __m128i base = _mm_set1_epi16(short(colourBase));
    __m128i* const out = reinterpret_cast<__m128i*>(indices);
    const __m128i outLo = _mm_unpacklo_epi8(out8, out8);
    const __m128i valueLo = _mm_add_epi16(_mm_unpacklo_epi8(p, zero), base);
    _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(outLo, _mm_loadu_si128(out)), _mm_andnot_si128(outLo, valueLo)));
    const __m128i outHi = _mm_unpackhi_epi8(out8, out8);
    const __m128i valueHi = _mm_add_epi16(_mm_unpackhi_epi8(p, zero), base);
    _mm_storeu_si128(out + 1,
                     _mm_or_si128(_mm_and_si128(outHi, _mm_loadu_si128(out + 1)), _mm_andnot_si128(outHi, valueHi)));
#else
    for (int k = 0; k < 8; ++k) {
        PlaceObjectPixel(uint8_t(left >> (8 * k)), indices[k], masks[k], colourBase, priorityMask);
        PlaceObjectPixel(uint8_t(right >> (8 * k)), indices[k + 8], masks[k + 8], colourBase, priorityMask);
    }
#endif
}

}  // namespace quillmar::video
