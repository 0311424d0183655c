// Filing the object list by the bands of lines its entries' block rows span.
#include "core/video/object_line_index.h"

#include <cstring>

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

}  // namespace

void ObjectLineIndex::Build(const uint16_t* objects, int32_t lastEntry) {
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

    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t b = 0; b < kBands; ++b) {
            const uint32_t from = freshStart[c][b], n = freshStart[c][b + 1] - from;
            const uint32_t oldFrom = start[c][b];
            bool same = n == uint32_t(start[c][b + 1] - oldFrom);
            for (uint32_t k = 0; same && k < n; ++k) {
                const uint16_t i = freshItems[from + k];
                same = i == items[oldFrom + k] && std::memcmp(objects + i, words + i, 4 * sizeof(uint16_t)) == 0;
            }
            if (!same) version[c][b] = ++lastVersion;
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
