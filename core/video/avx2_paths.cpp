// The AVX2 loops. Only these functions are compiled for AVX2 (by their
// target attribute), so the rest of the program still runs on any x86-64;
// what they inline from the shared headers is compiled for AVX2 with them.
#include "core/video/avx2_paths.h"

#if defined(QUILLMAR_VIDEO_AVX2)
#include <immintrin.h>

#include "core/video/kept_rows.h"
#endif

namespace quillmar::video {

#if defined(QUILLMAR_VIDEO_AVX2)

bool HostHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool HostHasGfni() { return HostHasAvx2() && __builtin_cpu_supports("gfni"); }

[[gnu::target("avx2")]] void PlaceExpandedRunAvx2(const uint16_t* from, int32_t n, uint16_t* indices, uint8_t* masks,
                                                  uint8_t layerBit) {
    // As the SSE2 loop: drawn is a signed compare with -1, and index AND
    // (line's index OR drawn) keeps the line's index where clear.
    static_assert(kClearIndex == 0xFFFF);
    const __m256i none = _mm256_set1_epi16(-1);
    const __m128i count = _mm_cvtsi32_si128(layerBit);
    int32_t i = 0;
    // Thirty-two a turn: the drawn words of both halves packed to bytes (the
    // pack works within each 128-bit lane, so the quarters are put back in
    // order) for one pass over thirty-two mask entries.
    for (; i + 32 <= n; i += 32) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i + 16));
        const __m256i drawn0 = _mm256_cmpgt_epi16(v0, none);
        const __m256i drawn1 = _mm256_cmpgt_epi16(v1, none);
        __m256i* const out = reinterpret_cast<__m256i*>(indices + i);
        _mm256_storeu_si256(out, _mm256_and_si256(v0, _mm256_or_si256(_mm256_loadu_si256(out), drawn0)));
        _mm256_storeu_si256(out + 1, _mm256_and_si256(v1, _mm256_or_si256(_mm256_loadu_si256(out + 1), drawn1)));
        const __m256i drawn8 = _mm256_permute4x64_epi64(_mm256_packs_epi16(drawn0, drawn1), 0xD8);
        __m256i* const m = reinterpret_cast<__m256i*>(masks + i);
        const __m256i old = _mm256_loadu_si256(m);
        _mm256_storeu_si256(m, _mm256_or_si256(_mm256_andnot_si256(drawn8, old),
                                               _mm256_and_si256(drawn8, _mm256_sll_epi16(old, count))));
    }
    if (i + 16 <= n) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i drawn = _mm256_cmpgt_epi16(v, none);
        __m256i* const out = reinterpret_cast<__m256i*>(indices + i);
        _mm256_storeu_si256(out, _mm256_and_si256(v, _mm256_or_si256(_mm256_loadu_si256(out), drawn)));
        const __m128i drawn8 = _mm_packs_epi16(_mm256_castsi256_si128(drawn), _mm256_extracti128_si256(drawn, 1));
        __m128i* const m = reinterpret_cast<__m128i*>(masks + i);
        const __m128i old = _mm_loadu_si128(m);
        _mm_storeu_si128(m,
                         _mm_or_si128(_mm_andnot_si128(drawn8, old), _mm_and_si128(drawn8, _mm_sll_epi16(old, count))));
        i += 16;
    }
    // The tail, under sixteen, as the SSE2 loop does it.
    PlaceExpandedRun(from + i, n - i, indices + i, masks + i, layerBit);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256i Load256(const uint16_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

[[gnu::target("avx2")]] bool SameWordsAvx2(const uint16_t* a, const uint16_t* b, uint32_t n) {
    uint32_t k = 0;
    // 128 bytes a turn, one test.
    for (; k + 64 <= n; k += 64) {
        const __m256i d0 = _mm256_or_si256(_mm256_xor_si256(Load256(a + k), Load256(b + k)),
                                           _mm256_xor_si256(Load256(a + k + 16), Load256(b + k + 16)));
        const __m256i d1 = _mm256_or_si256(_mm256_xor_si256(Load256(a + k + 32), Load256(b + k + 32)),
                                           _mm256_xor_si256(Load256(a + k + 48), Load256(b + k + 48)));
        const __m256i d = _mm256_or_si256(d0, d1);
        if (!_mm256_testz_si256(d, d)) return false;
    }
    uint16_t diff = 0;
    for (; k < n; ++k) diff |= uint16_t(a[k] ^ b[k]);
    return diff == 0;
}

#else

bool HostHasAvx2() { return false; }

bool HostHasGfni() { return false; }

#endif

}  // namespace quillmar::video
