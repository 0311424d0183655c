#pragma once
// Plane lines of the tile layers kept decoded between lines and frames. A
// scrolled layer shows the same tiles at other places, so each tile of a plane
// line is decoded once into palette indices (transparent pens as kClearIndex)
// and then copied, whole runs at a time, wherever the line shows it. Each map
// column of a kept line remembers the map entry it was decoded from, and a
// column whose entry differs now is decoded again.
#include <cstdint>
#include <cstring>

namespace quillmar::video {

// Above every colour base + pen, so it cannot be a drawn index.
constexpr uint16_t kClearIndex = 0xFFFF;
// A map entry as kept: its four bytes as they lie (little-endian on both
// targets) without the third, which no layer reads.
constexpr uint32_t kEntryKeyBits = 0xFF00FFFFu;
inline uint32_t EntryKey(const uint8_t* entry) {
    uint32_t v;
    std::memcpy(&v, entry, 4);
    return v & kEntryKeyBits;
}
// No entry keeps as this: its third byte is set.
constexpr uint32_t kNoEntry = 0x00FF0000u;

template <int32_t A>
struct KeptPlaneLine {
    static constexpr int32_t kPlaneWidth = 64 * (8 << A);
    // The graphics the columns were decoded from: the bytes behind the same
    // view change only with a new connection. No connection leaves the view
    // null, so a fresh line starts over.
    uint32_t connection = 0;
    const uint8_t* graphics = nullptr;
    uint64_t graphicsSize = 0;
    uint32_t entries[64];  // EntryKey of each column, or kNoEntry
    alignas(16) uint16_t indices[kPlaneWidth];
};

// 256 lines a layer, filed by plane line modulo 256: the 224 lines of a
// picture under one scroll value never share a slot. As 256 is a multiple of
// every tile size, all the plane lines of a slot read the same row of their
// tiles, so a column's map entry is all its pixels depend on.
struct KeptRows {
    static constexpr uint32_t kSlots = 256;
    KeptPlaneLine<0> layer0[kSlots];
    KeptPlaneLine<1> layer1[kSlots];
    KeptPlaneLine<2> layer2[kSlots];

    template <int32_t A>
    KeptPlaneLine<A>& Slot(int32_t planeLine) {
        const uint32_t slot = uint32_t(planeLine) & (kSlots - 1);
        if constexpr (A == 0)
            return layer0[slot];
        else if constexpr (A == 1)
            return layer1[slot];
        else
            return layer2[slot];
    }
};

}  // namespace quillmar::video
