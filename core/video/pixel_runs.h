#pragma once
// Placing decoded pens into the line buffers several at once. Rows are often
// transparent at random, so these work without a branch per pixel; SSE2 is in
// every x86-64 processor, and other hosts get the same in plain code.
//
// Mask entries come in two forms. The value form is the one the drawing entry
// points take: the OR of the tile-layer bits drawn there (0-7), or 31 once an
// object was there. A composition keeps its own line in the one-bit form
// instead: 1 << value for the tile layers' values, 0 once an object was there,
// so that an object tests its priority mask with one AND.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#define QUILLMAR_VIDEO_SSE2 1
#include <emmintrin.h>
#endif

#include "core/video/pens.h"

namespace quillmar::video {

// The one-bit form's value for an object's pixel.
constexpr uint8_t kObjectBit = 0;

// A tile layer's pixel: an opaque pen becomes colourBase + pen and adds
// layerBit to the mask entry's value. In the one-bit form that is a shift by
// layerBit, as a composition draws each layer bit once.
template <bool OneHot>
inline void PlaceTilePixel(uint8_t pen, uint16_t& index, uint8_t& mask, uint16_t colourBase, uint8_t layerBit) {
    const bool opaque = pen != kTransparentPen;
    index = opaque ? uint16_t(colourBase + pen) : index;
    if constexpr (OneHot)
        mask = opaque ? uint8_t(mask << layerBit) : mask;
    else
        mask = uint8_t(mask | (opaque ? layerBit : 0));
}

// Eight pens (byte i of pens is pen i) at once.
template <bool OneHot>
inline void PlaceTileEight(uint64_t pens, uint16_t* indices, uint8_t* masks, uint16_t colourBase,
                           uint8_t layerBit) {
#if defined(QUILLMAR_VIDEO_SSE2)
    const __m128i p8 = _mm_cvtsi64_si128(int64_t(pens));
    const __m128i clear8 = _mm_cmpeq_epi8(p8, _mm_set1_epi8(char(kTransparentPen)));
    __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(masks));
    if constexpr (OneHot) {
        // Values stay below 8, so no bit crosses into the next byte.
        const __m128i shifted = _mm_sll_epi16(m, _mm_cvtsi32_si128(layerBit));
        m = _mm_or_si128(_mm_and_si128(clear8, m), _mm_andnot_si128(clear8, shifted));
    } else {
        m = _mm_or_si128(m, _mm_andnot_si128(clear8, _mm_set1_epi8(char(layerBit))));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(masks), m);
    const __m128i clear16 = _mm_unpacklo_epi8(clear8, clear8);
    const __m128i value = _mm_add_epi16(_mm_unpacklo_epi8(p8, _mm_setzero_si128()), _mm_set1_epi16(short(colourBase)));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(indices),
                     _mm_or_si128(_mm_and_si128(clear16, old), _mm_andnot_si128(clear16, value)));
#else
    for (int i = 0; i < 8; ++i)
        PlaceTilePixel<OneHot>(uint8_t(pens >> (8 * i)), indices[i], masks[i], colourBase, layerBit);
#endif
}

// An object's pixel: an opaque pen shows unless its mask entry is hidden under
// the priority mask (value form: bit (entry AND 31) of the mask with bit 31
// added; one-bit form: the entry shares a bit with the mask, or an object was
// there), and in either case marks the entry as an object's.
template <bool OneHot>
inline void PlaceObjectPixel(uint8_t pen, uint16_t& index, uint8_t& mask, uint16_t colourBase,
                             uint8_t priorityMask) {
    const bool opaque = pen != kTransparentPen;
    bool hidden;
    if constexpr (OneHot)
        hidden = (mask & priorityMask) != 0 || mask == kObjectBit;
    else
        hidden = ((uint32_t(priorityMask) | 0x80000000u) >> (mask & 31)) & 1;
    index = opaque && !hidden ? uint16_t(colourBase + pen) : index;
    mask = opaque ? (OneHot ? kObjectBit : uint8_t(31)) : mask;
}

// An object's eight pixels in the value form.
inline void PlaceObjectEight(const uint8_t* pens, uint16_t* indices, uint8_t* masks, uint16_t colourBase,
                             uint8_t priorityMask) {
#if defined(QUILLMAR_VIDEO_SSE2)
    const __m128i p8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pens));
    const __m128i opaque8 = _mm_xor_si128(_mm_cmpeq_epi8(p8, _mm_set1_epi8(char(kTransparentPen))),
                                          _mm_set1_epi8(char(0xFF)));
    const __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(masks));
    __m128i hidden8 = _mm_cmpeq_epi8(m, _mm_set1_epi8(31));
    for (uint32_t bits = priorityMask; bits; bits &= bits - 1)
        hidden8 = _mm_or_si128(hidden8, _mm_cmpeq_epi8(m, _mm_set1_epi8(char(__builtin_ctz(bits)))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(masks),
                     _mm_or_si128(_mm_andnot_si128(opaque8, m), _mm_and_si128(opaque8, _mm_set1_epi8(31))));
    const __m128i shown8 = _mm_andnot_si128(hidden8, opaque8);
    const __m128i shown16 = _mm_unpacklo_epi8(shown8, shown8);
    const __m128i value = _mm_add_epi16(_mm_unpacklo_epi8(p8, _mm_setzero_si128()), _mm_set1_epi16(short(colourBase)));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(indices),
                     _mm_or_si128(_mm_andnot_si128(shown16, old), _mm_and_si128(shown16, value)));
#else
    for (int k = 0; k < 8; ++k) PlaceObjectPixel<false>(pens[k], indices[k], masks[k], colourBase, priorityMask);
#endif
}

// An object's sixteen pixels in the one-bit form; left holds pens 0-7, right 8-15.
inline void PlaceObjectSixteen(uint64_t left, uint64_t right, uint16_t* indices, uint8_t* masks,
                               uint16_t colourBase, uint8_t priorityMask) {
#if defined(QUILLMAR_VIDEO_SSE2)
    const __m128i p = _mm_set_epi64x(int64_t(right), int64_t(left));
    const __m128i zero = _mm_setzero_si128();
    const __m128i clear = _mm_cmpeq_epi8(p, _mm_set1_epi8(char(kTransparentPen)));
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks));
    const __m128i free = _mm_cmpeq_epi8(_mm_and_si128(m, _mm_set1_epi8(char(priorityMask))), zero);
    const __m128i taken = _mm_cmpeq_epi8(m, zero);
    const __m128i shown = _mm_andnot_si128(_mm_or_si128(clear, taken), free);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(masks), _mm_and_si128(clear, m));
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
        PlaceObjectPixel<true>(uint8_t(left >> (8 * k)), indices[k], masks[k], colourBase, priorityMask);
        PlaceObjectPixel<true>(uint8_t(right >> (8 * k)), indices[k + 8], masks[k + 8], colourBase, priorityMask);
    }
#endif
}

}  // namespace quillmar::video
