// The object index's line versions: moving an entry changes the version of
// exactly the lines its block rows met before or meet after, so every other
// kept line keeps its objects.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/video/avx2_paths.h"
#include "core/video/object_line_index.h"

namespace quillmar::test {
namespace {

using video::ObjectLineIndex;

// An entry's block rows cover position L (line + Y offset, or the line alone)
// when L lies within 16 x rows lines from its top, Y + 16, counted modulo 1,024.
bool Meets(uint32_t position, uint16_t y, uint32_t rows) { return ((position - y - 16u) & 0x3FF) < 16 * rows; }

TEST(VideoObjectLineIndex, MovingAnEntryChangesOnlyTheLinesItMeetsBeforeOrAfter) {
    struct Case {
        const char* what;
        uint16_t fromY, toY;
        uint32_t rows;  // 1-16
        bool ignoresOffsets;
    };
    const Case cases[] = {
        {"one row down a line", 100, 101, 1, false},
        {"one row reaching a single line into the next band", 100, 113, 1, false},
        {"two rows down across bands", 37, 59, 2, false},
        {"top just under 1,024 wraps to the first lines", 1000, 1003, 2, false},
        {"sixteen rows", 5, 300, 16, false},
        {"an entry that ignores the offsets", 200, 190, 3, true},
        {"top at a band's start", 0, 16, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto index = std::make_unique<ObjectLineIndex>();
        uint16_t objects[ObjectLineIndex::kWords] = {};
        const uint16_t attribute = uint16_t((c.rows - 1) << 12 | (c.ignoresOffsets ? 0x80 : 0));
        objects[0] = 50, objects[1] = c.fromY, objects[2] = 0x100, objects[3] = attribute;
        index->Build(objects, 0);
        uint32_t before[2][ObjectLineIndex::kBands * 16];
        std::memcpy(before, index->lineVersion, sizeof before);
        objects[1] = c.toY;
        index->Build(objects, 0);
        const uint32_t list = c.ignoresOffsets ? 1 : 0;
        for (uint32_t l = 0; l < 2; ++l)
            for (uint32_t position = 0; position < ObjectLineIndex::kBands * 16; ++position) {
                const bool met = l == list && (Meets(position, c.fromY, c.rows) || Meets(position, c.toY, c.rows));
                EXPECT_EQ(index->lineVersion[l][position] != before[l][position], met)
                    << "list " << l << " position " << position;
            }
    }
}

// Refresh rebuilds for a change of any one word of the list, whichever loop
// compares it: words at the start, inside and at the end of a list whose length
// is and is not a whole number of the loops' strides. The words of the list
// are kept where the compare finds them different, so the copy shows a rebuild.
TEST(VideoObjectLineIndex, RefreshSeesAChangeOfAnyWordOfTheList) {
    const bool compares[] = {false, video::HostHasAvx2()};
    const int32_t lastEntries[] = {0, 28, 32, 60, 64, 124, 1020, int32_t(ObjectLineIndex::kWords) - 4};
    for (const bool avx2 : compares) {
        for (const int32_t lastEntry : lastEntries) {
            const uint32_t listWords = uint32_t(lastEntry) + 4;
            const uint32_t changed[] = {0, listWords / 2, listWords > 5 ? listWords - 5 : 1, listWords - 1};
            for (const uint32_t word : changed) {
                SCOPED_TRACE(::testing::Message()
                             << "avx2 " << avx2 << ", last entry " << lastEntry << ", word " << word);
                auto index = std::make_unique<ObjectLineIndex>();
                auto objects = std::make_unique<uint16_t[]>(ObjectLineIndex::kWords);
                for (uint32_t i = 0; i < listWords; ++i) objects[i] = uint16_t(i * 37 + 5);
                index->Refresh(objects.get(), lastEntry, avx2);
                ASSERT_EQ(index->words[word], objects[word]);
                objects[word] ^= 0x0100;
                index->Refresh(objects.get(), lastEntry, avx2);
                EXPECT_EQ(index->words[word], objects[word]);
            }
        }
    }
}

}  // namespace
}  // namespace quillmar::test
