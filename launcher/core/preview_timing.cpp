/*
 * Holds two pure calculations for the preview: a random pick that avoids a repeat, and frame
 * delays forced into a displayable range.
 */
#include "launcher/core/preview_timing.h"

#include <algorithm>

namespace launcher {

std::size_t PickPreviewIndex(std::mt19937& random, std::size_t n, std::size_t lastIndex) {
    if (n == 0) return kNoPreviewIndex;
    if (n >= 2 && lastIndex < n) {
        // Draws from one value fewer and steps over the last index. With n = 4 and last 1, draws
        // 0, 1, 2 become 0, 2, 3, all equally likely.
        const std::size_t drawn = std::uniform_int_distribution<std::size_t>(0, n - 2)(random);
        return drawn >= lastIndex ? drawn + 1 : drawn;
    }
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
}

std::vector<uint32_t> FrameDelays(uint32_t frameCount, const uint32_t* hundredths, std::size_t count) {
    std::vector<uint32_t> delays(frameCount, kDefaultFrameDelayMs);
    if (!hundredths) return delays;
    const std::size_t n = std::min<std::size_t>(frameCount, count);
    for (std::size_t i = 0; i < n; ++i) {
        // In 64 bits: a huge value must clamp, not wrap.
        const uint64_t ms = static_cast<uint64_t>(hundredths[i]) * 10;
        // A stored 0 becomes 20 ms, 7 becomes 70, and 200 becomes 1000.
        delays[i] = static_cast<uint32_t>(std::clamp<uint64_t>(ms, kMinFrameDelayMs, kMaxFrameDelayMs));
    }
    return delays;
}

}  // namespace launcher
