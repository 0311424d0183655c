// Filing the object list by the bands of lines its entries' block rows span.
#include "core/video/object_line_index.h"

#include <cstring>

#include "core/video/avx2_paths.h"
#include "core/video/pixel_runs.h"

namespace quillmar::video {

namespace {

// Which of the two lists an entry joins, its first band, and how many bands
// its block rows reach (the Y position wraps at 1,024 lines).
struct EntryBands {
    uint32_t list;
    uint32_t first;
    uint32_t bands;
};

EntryBands BandsOf(const uint16_t* w) {
    const uint32_t top = (uint32_t(w[1]) + 16) & 0x3FF;
    const uint32_t lines = 16 * ((uint32_t(w[3]) >> 12) + 1);
    return {(w[3] & 0x80) ? 1u : 0u, top >> 4, (((top & 15) + lines - 1) >> 4) + 1};
}

// n lines given the version, four a store where SSE2 is: the
// last four end the run even where they overlap the store before.
inline void Fill(uint32_t* lines, uint32_t n, uint32_t version) {
#if defined(QUILLMAR_VIDEO_SSE2)
    if (n >= 4) {
        const __m128i v = _mm_set1_epi32(int32_t(version));
        for (uint32_t k = 0; k + 4 < n; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(lines + k), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lines + n - 4), v);
        return;
    }
#endif
    for (uint32_t k = 0; k < n; ++k) lines[k] = version;
}

// Whether n words equal the kept ones. Every line asks this of the whole list,
// so it runs inline, four vectors a turn, rather than through the C runtime's
// memcmp (a byte or word loop in some runtimes).
inline bool SameWords(const uint16_t* a, const uint16_t* b, uint32_t n) {
    uint32_t k = 0;
#if defined(QUILLMAR_VIDEO_SSE2)
    auto load = [](const uint16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    for (; k + 32 <= n; k += 32) {
        const __m128i d0 =
            _mm_or_si128(_mm_xor_si128(load(a + k), load(b + k)), _mm_xor_si128(load(a + k + 8), load(b + k + 8)));
        const __m128i d1 = _mm_or_si128(_mm_xor_si128(load(a + k + 16), load(b + k + 16)),
                                        _mm_xor_si128(load(a + k + 24), load(b + k + 24)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(d0, d1), _mm_setzero_si128())) != 0xFFFF) return false;
    }
#endif
    uint16_t diff = 0;
    for (; k < n; ++k) diff |= uint16_t(a[k] ^ b[k]);
    return diff == 0;
}

// Gives the lines the entry's block rows meet the new version: from its top,
// modulo 1,024, in its class's lines.
void MarkEntry(const uint16_t* w, uint32_t (*lineVersion)[ObjectLineIndex::kBands * 16], uint32_t version) {
    uint32_t* const lines = lineVersion[(w[3] & 0x80) ? 1 : 0];
    const uint32_t top = (uint32_t(w[1]) + 16) & 0x3FF;
    const uint32_t end = top + 16 * ((uint32_t(w[3]) >> 12) + 1);
    const uint32_t first = end < 1024 ? end : 1024;
    Fill(lines + top, first - top, version);
    if (end > 1024) Fill(lines, end - 1024, version);
}

void Prepare(const uint16_t* w, PreparedEntry& d) {
    BandEntry& e = d.shape;
    d.code = w[2] + (uint32_t(w[1]) & 0x6000) * 8;
    d.attribute = w[3];
    d.top = uint16_t((w[1] + 16) & 0x3FF);
    const uint32_t blocksY = (w[3] >> 12) + 1u;
    d.height = uint16_t(16 * blocksY);
    d.flipY = (w[3] & 0x40) ? 1 : 0;
    e.x = uint16_t(w[0] & 0x3FF);
    e.colourBase = uint16_t((w[3] & 0x1F) * 16);
    e.priority = uint8_t(w[0] >> 13);
    e.blocksX = uint8_t(((w[3] >> 8) & 15) + 1);
    e.span = uint16_t(16 * e.blocksX);
    e.flipX = (w[3] & 0x20) ? 1 : 0;
    // An upright entry's columns wrap inside the code's group of 16; a
    // flipped one's stay within 0-15 and add to the code itself.
    uint32_t rowCode = d.code;
    if (!e.flipX && !d.flipY) {
        rowCode = d.code & ~0xFu;
        e.column = uint8_t(d.code & 0xF);
    } else {
        e.column = e.flipX ? uint8_t(e.blocksX - 1) : 0;
    }
    uint32_t rowCodeStep = 16;
    if (d.flipY) {
        rowCode += 16 * (blocksY - 1);
        rowCodeStep = uint32_t(-16);
    }
    d.rowAddress = rowCode * 128;
    d.rowStep = rowCodeStep * 128;
    e.columnStep = e.flipX ? ~0u : 1;
    e.lineStep = d.flipY ? uint32_t(-8) : 8;
    e.split = uint8_t(d.top & 15);
    e.address[0] = e.address[1] = 0;
    e.index = 0;
    e.lines = 0;
}

// The entry as band b's lines meet it: its shape copied whole, then what
// the band changes.
void MeetBand(const PreparedEntry& d, uint16_t index, uint32_t b, BandEntry& e) {
    std::memcpy(&e, &d.shape, sizeof e);
    e.index = index;
    // The lines met: a run from the band's start, or from where the top lies in it.
    const uint32_t d0 = (16 * b - d.top) & 0x3FF;
    uint32_t from = 0, to = 0;
    if (d0 < d.height) {
        from = 0, to = d.height - d0;
    } else if (d0 > 1024 - 16) {
        from = 1024 - d0, to = from + d.height;
    }
    if (to > 16) to = 16;
    e.lines = uint16_t(((1u << to) - 1) & ~((1u << from) - 1));
    // Line p lies 16 x row + (p - split) AND 15 lines below the top: from
    // split on in one block row, before it in the one above.
    const uint32_t split = e.split;
    const uint32_t row = ((16 * b - (d.top & ~15u)) & 0x3FF) >> 4;
    const uint32_t below = d.rowAddress + d.rowStep * row;
    const uint32_t above = below - d.rowStep;
    if (d.flipY) {
        // Row in block r shows row 15 - r: 120 - 8r bytes in.
        e.address[0] = above + 120 + 8 * split - 128;
        e.address[1] = below + 120 + 8 * split;
    } else {
        e.address[0] = above + 128 - 8 * split;
        e.address[1] = below - 8 * split;
    }
}

}  // namespace

void ObjectLineIndex::Build(const uint16_t* objects, int32_t lastEntry) {
    // An entry added, removed or rewritten changes the lines it meets in
    // either form.
    const uint32_t version = ++lastVersion;
    const int32_t both = lastEntry > last ? lastEntry : last;
    for (int32_t i = 0; i <= both; i += 4) {
        const bool was = i <= last, is = i <= lastEntry;
        if (was && is && std::memcmp(objects + i, words + i, 4 * sizeof(uint16_t)) == 0) continue;
        if (was) MarkEntry(words + i, lineVersion, version);
        if (is) MarkEntry(objects + i, lineVersion, version);
    }

    for (int32_t i = lastEntry; i >= 0; i -= 4) Prepare(objects + i, prepared[i / 4]);
    uint16_t count[2][kBands] = {};
    for (int32_t i = lastEntry; i >= 0; i -= 4) {
        const EntryBands e = BandsOf(objects + i);
        for (uint32_t b = 0; b < e.bands; ++b) ++count[e.list][(e.first + b) & (kBands - 1)];
    }
    uint16_t next[2][kBands];
    uint32_t total = 0;
    for (uint32_t c = 0; c < 2; ++c) {
        for (uint32_t b = 0; b < kBands; ++b) {
            start[c][b] = uint16_t(total);
            next[c][b] = uint16_t(total);
            total += count[c][b];
        }
        start[c][kBands] = uint16_t(total);
    }
    // Walking the list downwards leaves every band in drawing order.
    for (int32_t i = lastEntry; i >= 0; i -= 4) {
        const EntryBands e = BandsOf(objects + i);
        for (uint32_t b = 0; b < e.bands; ++b) {
            const uint32_t band = (e.first + b) & (kBands - 1);
            MeetBand(prepared[i / 4], uint16_t(i), band, bandEntries[next[e.list][band]++]);
        }
    }

    last = lastEntry;
    const uint32_t listWords = lastEntry < 0 ? 0 : uint32_t(lastEntry) + 4;
    std::memcpy(words, objects, listWords * sizeof(uint16_t));
}

void ObjectLineIndex::Refresh(const uint16_t* objects, int32_t lastEntry, bool avx2) {
    const uint32_t listWords = lastEntry < 0 ? 0 : uint32_t(lastEntry) + 4;
    if (lastEntry == last) {
#if defined(QUILLMAR_VIDEO_AVX2)
        if (avx2 ? SameWordsAvx2(words, objects, listWords) : SameWords(words, objects, listWords)) return;
#else
        (void)avx2;
        if (SameWords(words, objects, listWords)) return;
#endif
    }
    Build(objects, lastEntry);
}

}  // namespace quillmar::video
