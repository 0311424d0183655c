#pragma once
// Placing eight decoded pens at once into the line buffers. Rows are often
// transparent at random, so these work without a branch per pixel; SSE2 is in
// every x86-64 processor, and other hosts get the same in plain code.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/video/pens.h"

namespace quillmar::video {

// A tile layer's eight pixels: opaque pens become colourBase + pen and add
// layerBit to their mask entries.
inline void PlaceTileEight(const uint8_t* pens, uint16_t* indices, uint8_t* masks, uint16_t colourBase,
                           uint8_t layerBit) {
#if defined(__SSE2__)
    const __m128i p8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pens));
    const __m128i clear8 = _mm_cmpeq_epi8(p8, _mm_set1_epi8(char(kTransparentPen)));
    __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(masks));
    m = _mm_or_si128(m, _mm_andnot_si128(clear8, _mm_set1_epi8(char(layerBit))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(masks), m);
    const __m128i clear16 = _mm_unpacklo_epi8(clear8, clear8);
    const __m128i value = _mm_add_epi16(_mm_unpacklo_epi8(p8, _mm_setzero_si128()), _mm_set1_epi16(short(colourBase)));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(indices),
                     _mm_or_si128(_mm_and_si128(clear16, old), _mm_andnot_si128(clear16, value)));
#else
    for (int i = 0; i < 8; ++i) {
        const bool opaque = pens[i] != kTransparentPen;
        indices[i] = opaque ? uint16_t(colourBase + pens[i]) : indices[i];
        masks[i] = uint8_t(masks[i] | (opaque ? layerBit : 0));
    }
#endif
}

// An object's eight pixels: an opaque pen shows unless the priority mask has
// the bit of its mask entry (entries are 0-7, or 31 once an object was there,
// which bit 31 always hides), and in either case marks the entry 31.
inline void PlaceObjectEight(const uint8_t* pens, uint16_t* indices, uint8_t* masks, uint16_t colourBase,
                             uint8_t priorityMask) {
#if defined(__SSE2__)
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
    const uint32_t priority = priorityMask | 0x80000000u;
    for (int k = 0; k < 8; ++k) {
        const bool opaque = pens[k] != kTransparentPen;
        const bool shown = opaque && !((priority >> (masks[k] & 31)) & 1);
        indices[k] = shown ? uint16_t(colourBase + pens[k]) : indices[k];
        masks[k] = opaque ? uint8_t(31) : masks[k];
    }
#endif
}

}  // namespace quillmar::video
