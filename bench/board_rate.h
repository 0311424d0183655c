#pragma once
// The board's frame rate (about 59.637 a second), the measure of every frame
// benchmark's x_realtime: a line lasts 512 cycles of the 8 MHz sound clock.
#include "core/machine/board_timing.h"

namespace bench {

inline constexpr double kBoardFramesPerSecond = quillmar::kFramesPerSecond;

}  // namespace bench
