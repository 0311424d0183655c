// Which preview plays next and for how long each frame shows.
#include <gtest/gtest.h>

#include <set>

#include "launcher/core/preview_timing.h"

namespace launcher {
namespace {

TEST(PreviewTiming, PicksNeverRepeatTheLastFileAndReachEveryOther) {
    std::mt19937 random(7);
    // An empty list has nothing to pick, so the sentinel comes back instead of an index.
    EXPECT_EQ(PickPreviewIndex(random, 0, kNoPreviewIndex), kNoPreviewIndex);
    // With one file the last pick has to repeat, the exception to the no-repeat rule.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(PickPreviewIndex(random, 1, 0), 0u);
    for (std::size_t n : {2u, 3u, 5u}) {
        for (std::size_t last = 0; last < n; ++last) {
            std::set<std::size_t> seen;
            // At most four files can come up here, so 400 draws that miss one mean a broken pick,
            // not bad luck.
            for (int i = 0; i < 400; ++i) {
                const std::size_t index = PickPreviewIndex(random, n, last);
                ASSERT_LT(index, n);
                ASSERT_NE(index, last);
                seen.insert(index);
            }
            EXPECT_EQ(seen.size(), n - 1) << n << " " << last;
        }
        // No last file (or one past the list): any file.
        std::set<std::size_t> seen;
        for (int i = 0; i < 400; ++i) seen.insert(PickPreviewIndex(random, n, n));
        EXPECT_EQ(seen.size(), n);
    }
}

TEST(PreviewTiming, DelaysAreClampedAndMissingOnesAreFortyMilliseconds) {
    EXPECT_EQ(FrameDelays(3, nullptr, 0), (std::vector<uint32_t>{40, 40, 40}));
    // A value counts for ten milliseconds, held between 20 and 1000: 1 gives 10, raised to 20. The
    // last one times ten is 4294967300, which wraps to 4 in 32 bits and would then come out as 20,
    // not 1000.
    const uint32_t values[] = {0, 1, 2, 3, 99, 100, 101, 150, 0xFFFFFFFFu, 429496730u};
    EXPECT_EQ(FrameDelays(10, values, 10), (std::vector<uint32_t>{20, 20, 20, 30, 990, 1000, 1000, 1000, 1000, 1000}));
    // Fewer values than frames, and more.
    EXPECT_EQ(FrameDelays(4, values + 3, 2), (std::vector<uint32_t>{30, 990, 40, 40}));
    EXPECT_EQ(FrameDelays(2, values + 3, 5), (std::vector<uint32_t>{30, 990}));
}

}  // namespace
}  // namespace launcher
