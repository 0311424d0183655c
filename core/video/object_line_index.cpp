// Filing the object list by the bands of lines its entries' block rows span.
#include "core/video/object_line_index.h"

#include <cstring>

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

// Gives the lines of the band from `first` that the entry's block rows meet
// the new version.
void MarkLines(const uint16_t* w, uint32_t first, uint32_t* lines, uint32_t version) {
    const uint32_t height = 16 * ((uint32_t(w[3]) >> 12) + 1);
    // Line first + k is met when (d + k) modulo 1,024 is below the height: one
    // run of the band, from its start or from where d + k wraps past 1,023.
    const uint32_t d = (first - w[1] - 16) & 0x3FF;
    uint32_t from, to;
    if (d < height) {
        from = 0, to = height - d;
    } else if (d > 1024 - 16) {
        from = 1024 - d, to = from + height;
    } else {
        return;
    }
    if (to > 16) to = 16;
#if defined(QUILLMAR_VIDEO_SSE2)
    // Four lines a store, the last four ending the run even where they
    // overlap the store before.
    if (to - from >= 4) {
        const __m128i v = _mm_set1_epi32(int32_t(version));
        for (uint32_t k = from; k + 4 < to; k += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(lines + k), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lines + to - 4), v);
        return;
    }
#endif
    for (uint32_t k = from; k < to; ++k) lines[k] = version;
}

PreparedEntry Prepare(const uint16_t* w) {
    PreparedEntry d;
    d.code = w[2] + (uint32_t(w[1]) & 0x6000) * 8;
    d.attribute = w[3];
    d.x = uint16_t(w[0] & 0x3FF);
    d.top = uint16_t((w[1] + 16) & 0x3FF);
    d.colourBase = uint16_t((w[3] & 0x1F) * 16);
    d.priority = uint8_t(w[0] >> 13);
    d.blocksX = uint8_t(((w[3] >> 8) & 15) + 1);
    d.blocksY = uint8_t((w[3] >> 12) + 1);
    d.height = uint16_t(16 * d.blocksY);
    d.flipX = (w[3] & 0x20) ? 1 : 0;
    d.span = uint16_t(16 * d.blocksX);
    const bool flipY = w[3] & 0x40;
    d.rowFlip = flipY ? 15 * 8 : 0;
    // An upright entry's columns wrap inside the code's group of 16; a
    // flipped one's stay within 0-15 and add to the code itself.
    uint32_t rowCode = d.code;
    if (!d.flipX && !flipY) {
        rowCode = d.code & ~0xFu;
        d.column = uint8_t(d.code & 0xF);
    } else {
        d.column = d.flipX ? uint8_t(d.blocksX - 1) : 0;
    }
    uint32_t rowCodeStep = 16;
    if (flipY) {
        rowCode += 16 * (d.blocksY - 1u);
        rowCodeStep = uint32_t(-16);
    }
    d.rowAddress = rowCode * 128;
    d.rowStep = rowCodeStep * 128;
    d.columnStep = d.flipX ? ~0u : 1;
    return d;
}

}  // namespace

void ObjectLineIndex::Build(const uint16_t* objects, int32_t lastEntry) {
    for (int32_t i = lastEntry; i >= 0; i -= 4) prepared[i / 4] = Prepare(objects + i);
    uint16_t count[2][kBands] = {};
    for (int32_t i = lastEntry; i >= 0; i -= 4) {
        const EntryBands e = BandsOf(objects + i);
        for (uint32_t b = 0; b < e.bands; ++b) ++count[e.list][(e.first + b) & (kBands - 1)];
    }
    uint16_t next[2][kBands];
    uint32_t total = 0;
    for (uint32_t c = 0; c < 2; ++c) {
        for (uint32_t b = 0; b < kBands; ++b) {
            freshStart[c][b] = uint16_t(total);
            next[c][b] = uint16_t(total);
            total += count[c][b];
        }
        freshStart[c][kBands] = uint16_t(total);
    }
    // Walking the list downwards leaves every band in drawing order.
    for (int32_t i = lastEntry; i >= 0; i -= 4) {
        const EntryBands e = BandsOf(objects + i);
        for (uint32_t b = 0; b < e.bands; ++b) freshItems[next[e.list][(e.first + b) & (kBands - 1)]++] = uint16_t(i);
    }

    // Walk each band's old and new lists together (both in descending word
    // order): an entry in only one of them, or with new words, changes the
    // lines of the band it meets in either form.
    const uint32_t version = ++lastVersion;
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t b = 0; b < kBands; ++b) {
            const uint16_t* fresh = freshItems + freshStart[c][b];
            const uint16_t* const freshEnd = freshItems + freshStart[c][b + 1];
            const uint16_t* kept = items + start[c][b];
            const uint16_t* const keptEnd = items + start[c][b + 1];
            uint32_t* const lines = lineVersion[c] + 16 * b;
            while (fresh != freshEnd || kept != keptEnd) {
                if (kept == keptEnd || (fresh != freshEnd && *fresh > *kept)) {
                    MarkLines(objects + *fresh++, 16 * b, lines, version);
                } else if (fresh == freshEnd || *kept > *fresh) {
                    MarkLines(words + *kept++, 16 * b, lines, version);
                } else {
                    const uint16_t i = *fresh;
                    if (std::memcmp(objects + i, words + i, 4 * sizeof(uint16_t)) != 0) {
                        MarkLines(objects + i, 16 * b, lines, version);
                        MarkLines(words + i, 16 * b, lines, version);
                    }
                    ++fresh, ++kept;
                }
            }
        }

    last = lastEntry;
    const uint32_t listWords = lastEntry < 0 ? 0 : uint32_t(lastEntry) + 4;
    std::memcpy(words, objects, listWords * sizeof(uint16_t));
    std::memcpy(start, freshStart, sizeof start);
    std::memcpy(items, freshItems, total * sizeof(uint16_t));
}

void ObjectLineIndex::Refresh(const uint16_t* objects, int32_t lastEntry) {
    const uint32_t listWords = lastEntry < 0 ? 0 : uint32_t(lastEntry) + 4;
    if (lastEntry == last && std::memcmp(words, objects, listWords * sizeof(uint16_t)) == 0) return;
    Build(objects, lastEntry);
}

}  // namespace quillmar::video
