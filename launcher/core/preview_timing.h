#pragma once
// The preview player's rules that need no image library: which file plays
// next and how long each frame shows.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace launcher {

constexpr uint32_t kDefaultFrameDelayMs = 40;
constexpr uint32_t kMinFrameDelayMs = 20;
constexpr uint32_t kMaxFrameDelayMs = 1000;
constexpr std::size_t kNoPreviewIndex = static_cast<std::size_t>(-1);

// A random file of n, never the last one again when there are two or more.
std::size_t PickPreviewIndex(std::mt19937& random, std::size_t n, std::size_t lastIndex);

// Each frame's delay in milliseconds from the file's delays in hundredths of a
// second (null when the file has none usable); frames past them keep 40 ms.
std::vector<uint32_t> FrameDelays(uint32_t frameCount, const uint32_t* hundredths, std::size_t count);

}  // namespace launcher
