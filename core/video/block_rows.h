#pragma once
// An object's block row is 8 bytes: two groups of four plane bytes, the
// second group being pixels 8-15. Taken as an 8 x 8 bit matrix (byte r, bit
// c) and transposed, byte c holds pixel 7 - c's pen of the first group in its
// low nibble and of the second group in its high nibble: the whole row
// decodes in a few shifts, with no table.
#include <cstdint>
#include <cstring>

#include "core/video/avx2_paths.h"
#include "core/video/pixel_runs.h"

#if defined(QUILLMAR_VIDEO_GFNI)
#include <immintrin.h>
#endif

namespace quillmar::video {

// Bit c of byte r to bit r of byte c: three rounds of swapping the
// off-diagonal quarters of 2 x 2, 4 x 4 and 8 x 8 blocks.
inline uint64_t TransposeBits(uint64_t x) {
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

inline uint64_t ReverseBytes(uint64_t x) {
    x = (x >> 32) | (x << 32);
    x = ((x >> 16) & 0x0000FFFF0000FFFFull) | ((x & 0x0000FFFF0000FFFFull) << 16);
    return ((x >> 8) & 0x00FF00FF00FF00FFull) | ((x & 0x00FF00FF00FF00FFull) << 8);
}

// A block row's pens in the order they show: byte k of left is pixel k, of
// right pixel 8 + k; flipped across, the row shows from its last pixel.
inline void DecodeBlockRow(const uint8_t* src, bool flipX, uint64_t& left, uint64_t& right) {
    uint64_t planes;
    std::memcpy(&planes, src, 8);
    const uint64_t t = TransposeBits(planes);
    constexpr uint64_t kLow = 0x0F0F0F0F0F0F0F0Full;
    if (flipX) {
        left = (t >> 4) & kLow;
        right = t & kLow;
    } else {
        const uint64_t shown = ReverseBytes(t);
        left = shown & kLow;
        right = (shown >> 4) & kLow;
    }
}

#if defined(QUILLMAR_VIDEO_SSE2)
// The transpose's three masks and the low nibbles, two lanes each, defined
// out of sight of the compiler: it then reads them where used rather than
// building each again in registers for every entry.
alignas(16) extern const uint64_t kRowConstants[4][2];
inline __m128i RowConstant(int k) { return _mm_load_si128(reinterpret_cast<const __m128i*>(kRowConstants[k])); }

// The transpose's constants, read once for many rows.
struct RowMasks {
    __m128i m[4];
    RowMasks() : m{RowConstant(0), RowConstant(1), RowConstant(2), RowConstant(3)} {}
};

// Two block rows at once, one in each half of a vector: each gives its
// sixteen pens in the order they show, byte k being pixel k.
template <bool FlipX>
inline void DecodeBlockRowPair(const uint8_t* first, const uint8_t* second, __m128i& firstPens, __m128i& secondPens,
                               const RowMasks& masks = RowMasks()) {
    __m128i x = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)),
                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second)));
    __m128i t = _mm_and_si128(_mm_xor_si128(x, _mm_srli_epi64(x, 7)), masks.m[0]);
    x = _mm_xor_si128(x, _mm_xor_si128(t, _mm_slli_epi64(t, 7)));
    t = _mm_and_si128(_mm_xor_si128(x, _mm_srli_epi64(x, 14)), masks.m[1]);
    x = _mm_xor_si128(x, _mm_xor_si128(t, _mm_slli_epi64(t, 14)));
    t = _mm_and_si128(_mm_xor_si128(x, _mm_srli_epi64(x, 28)), masks.m[2]);
    x = _mm_xor_si128(x, _mm_xor_si128(t, _mm_slli_epi64(t, 28)));
    const __m128i low = masks.m[3];
    if constexpr (FlipX) {
        const __m128i right = _mm_and_si128(x, low);
        const __m128i left = _mm_and_si128(_mm_srli_epi16(x, 4), low);
        firstPens = _mm_unpacklo_epi64(left, right);
        secondPens = _mm_unpackhi_epi64(left, right);
    } else {
        // Bytes reversed within each half: the words, then the bytes of each word.
        const __m128i words = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0x1B), 0x1B);
        const __m128i shown = _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8));
        const __m128i left = _mm_and_si128(shown, low);
        const __m128i right = _mm_and_si128(_mm_srli_epi16(shown, 4), low);
        firstPens = _mm_unpacklo_epi64(left, right);
        secondPens = _mm_unpackhi_epi64(left, right);
    }
}

// What placing an entry's pens shares: its colour base and the mask entries
// its priority lets it show over.
struct ObjectPlacing {
    __m128i base;
    __m128i through;
    ObjectPlacing(uint16_t colourBase, uint8_t priorityMask)
        : base(_mm_set1_epi16(short(colourBase))), through(_mm_set1_epi8(char(uint8_t(~priorityMask)))) {}
};

// Sixteen pens (byte k is pixel k) placed as PlaceObjectPixel does each.
inline void PlaceObjectPens(__m128i pens, uint16_t* indices, uint8_t* masks, const ObjectPlacing& placing) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i clear = _mm_cmpeq_epi8(pens, _mm_set1_epi8(char(kTransparentPen)));
    __m128i* const m = reinterpret_cast<__m128i*>(masks);
    const __m128i oldMasks = _mm_loadu_si128(m);
    // Kept out: transparent, or the entry's bit (none for an object's)
    // outside what the priority mask lets through.
    const __m128i kept = _mm_or_si128(clear, _mm_cmpeq_epi8(_mm_and_si128(oldMasks, placing.through), zero));
    _mm_storeu_si128(m, _mm_and_si128(clear, oldMasks));
    __m128i* const out = reinterpret_cast<__m128i*>(indices);
    const __m128i keptLo = _mm_unpacklo_epi8(kept, kept);
    const __m128i valueLo = _mm_add_epi16(_mm_unpacklo_epi8(pens, zero), placing.base);
    _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(keptLo, _mm_loadu_si128(out)), _mm_andnot_si128(keptLo, valueLo)));
    const __m128i keptHi = _mm_unpackhi_epi8(kept, kept);
    const __m128i valueHi = _mm_add_epi16(_mm_unpackhi_epi8(pens, zero), placing.base);
    _mm_storeu_si128(out + 1,
                     _mm_or_si128(_mm_and_si128(keptHi, _mm_loadu_si128(out + 1)), _mm_andnot_si128(keptHi, valueHi)));
}

// A block whose pixels from..from + 15 the line cuts (from < 0 or from + 16
// > width, width at least 16): its pens slid into the whole block at the
// line's edge, transparent where it does not reach. A transparent pen
// changes nothing, so the neighbours under the rest stay as they are.
inline void PlaceCutObjectPens(__m128i pens, int32_t from, int32_t width, uint16_t* indices, uint8_t* masks,
                               const ObjectPlacing& placing) {
    alignas(16) uint8_t window[48];
    const __m128i clear = _mm_set1_epi8(char(kTransparentPen));
    _mm_store_si128(reinterpret_cast<__m128i*>(window), clear);
    _mm_store_si128(reinterpret_cast<__m128i*>(window + 16), pens);
    _mm_store_si128(reinterpret_cast<__m128i*>(window + 32), clear);
    const int32_t at = from < 0 ? 0 : width - 16;
    const __m128i slid = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16 + at - from));
    PlaceObjectPens(slid, indices + at, masks + at, placing);
}
#endif

#if defined(QUILLMAR_VIDEO_GFNI)
// DecodeBlockRowPair with GFNI's affine byte transform, which takes each
// 64-bit lane as an 8 x 8 bit matrix M: result bit i of byte j is the parity
// of row 7 - i of M ANDed with byte j of the source. With the row as M and
// source byte j a single bit, the result gathers that bit of every row,
// rows in reverse: the transpose in one instruction, the shown order chosen
// by which bit byte j takes. A second transform with a constant matrix
// reverses each byte's bits, so that bit r comes from row r again.
template <bool FlipX>
[[gnu::target("avx2,gfni")]] inline void DecodeBlockRowPairGfni(const uint8_t* first, const uint8_t* second,
                                                                __m128i& firstPens, __m128i& secondPens) {
    const __m128i x = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)),
                                         _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second)));
    // Byte j takes bit 7 - j (pixel j shows bit 7 - j of its planes), or bit j flipped across.
    const __m128i columns = _mm_set1_epi64x(FlipX ? 0x8040201008040201ll : 0x0102040810204080ll);
    const __m128i t = _mm_gf2p8affine_epi64_epi8(columns, x, 0);
    const __m128i shown = _mm_gf2p8affine_epi64_epi8(t, _mm_set1_epi64x(0x8040201008040201ll), 0);
    // Low nibble: planes 0-3, the first group; high nibble: the second.
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i firstGroup = _mm_and_si128(shown, low);
    const __m128i secondGroup = _mm_and_si128(_mm_srli_epi16(shown, 4), low);
    const __m128i left = FlipX ? secondGroup : firstGroup;
    const __m128i right = FlipX ? firstGroup : secondGroup;
    firstPens = _mm_unpacklo_epi64(left, right);
    secondPens = _mm_unpackhi_epi64(left, right);
}
#endif

}  // namespace quillmar::video
