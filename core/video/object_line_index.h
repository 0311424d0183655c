#pragma once
// Which object entries can meet a line, so a line visits only those instead of
// the whole list. Whether an entry's block rows cover a line depends only on
// (line + Y offset) modulo 1,024 (or the line alone for entries that ignore the
// offsets), so entries are filed by the 16-line bands of that position that
// their block rows span. A band's entries are a superset of those on any of its
// lines: each candidate still goes through the full per-line test.
#include <cstdint>
#include <memory>

namespace quillmar::video {

// An entry as the lines of one band meet it, worked out at each build so that
// a line's test and its block row's address take a few instructions. A line
// is the band's line p (0-15); the entry's block rows meet the lines whose
// bits are set in `lines`, and a new block row starts at line split (0 when
// none starts inside the band but at its first line).
struct BandEntry {
    uint32_t address[2];  // address of line p's row is address[p >= split] + p x lineStep
    uint32_t lineStep;    // 8, or minus 8 flipped vertically
    uint32_t columnStep;  // 1, or minus one flipped across
    uint16_t index;       // word index in the list
    uint16_t x;
    uint16_t colourBase;
    uint16_t span;  // 16 x blocksX pixels
    uint16_t lines;
    uint8_t split;
    uint8_t priority;
    uint8_t blocksX;
    uint8_t column;  // first block's column
    uint8_t flipX;
};

// What drawing needs of an entry, worked out from its words once a build.
// Positions are kept modulo 1,024, all that drawing reads of them.
struct PreparedEntry {
    uint32_t code;        // as the filter sees it: word 2 plus bits 13-14 of word 1
    uint32_t rowAddress;  // block row 0's code base x 128: block j adds ((column + step x j) AND 15) x 128
    uint32_t rowStep;     // added per block row: 16 codes, minus 16 from the bottom when flipped vertically
    uint16_t attribute;
    uint16_t top;     // its first line, Y + 16, modulo 1,024
    uint16_t height;  // 16 x blocksY lines
    uint8_t flipY;
    BandEntry shape;  // what every band it meets sees of it
};

struct ObjectLineIndex {
    static constexpr uint32_t kEntries = 1024;         // 4,096 words / 4
    static constexpr uint32_t kBands = 64;             // 1,024 lines / 16
    static constexpr uint32_t kMaxBandsPerEntry = 17;  // up to 256 lines from any start
    static constexpr uint32_t kWords = 4096;

    // Class 0: entries moved by the offset registers; class 1: entries that ignore them.
    uint16_t start[2][kBands + 1] = {};  // into bandEntries, per class and band
    // The entries of each band as it meets them, in descending word order.
    std::unique_ptr<BandEntry[]> bandEntries{new BandEntry[kEntries * kMaxBandsPerEntry]};
    // The list the index was built from; a line compares it so that no change
    // to the list, however made, leaves the index stale. The zeroed start is
    // already the index of the empty list.
    uint16_t words[kWords] = {};
    int32_t last = -4;
    // A line's version changes whenever a build changes what it draws: an
    // entry that meets it added, removed or rewritten. Lines are counted as
    // the bands are, from the position (line + Y offset, or the line alone).
    uint32_t lineVersion[2][kBands * 16] = {};
    uint32_t lastVersion = 0;
    // The entries of the list, by word index / 4.
    PreparedEntry prepared[kEntries] = {};

    // Files the entries last, last - 4, ... 0 of the list.
    void Build(const uint16_t* objects, int32_t lastEntry);
    // Rebuilds unless the index already describes this list; avx2 compares
    // it with AVX2 (only where the host has it).
    void Refresh(const uint16_t* objects, int32_t lastEntry, bool avx2);
    // Set by a caller that has just refreshed the index and draws next: the
    // drawing then skips its own check once.
    bool checkedForDrawing = false;
};

}  // namespace quillmar::video
