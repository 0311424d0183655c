#pragma once
// The window loop's pacing against an absolute deadline that advances by
// exactly one board frame, so that rounding in the waits never adds up. Plain
// arithmetic over a nanosecond clock, no SDL.
#include <cstdint>

namespace port {

constexpr uint64_t kFrameNs = 16768000;    // 512 x 262 Z80 cycles at 8 MHz
constexpr uint64_t kGiveUpNs = 100000000;  // later than this, the loop stops catching up

// After a frame: moves the deadline one frame on and gives how long to wait
// from `now` (0: none). Lateness up to 100 ms is caught up by frames that do
// not wait; more is forgotten (the deadline restarts at now).
uint64_t NextFrameWait(uint64_t& deadline, uint64_t now);

}  // namespace port
