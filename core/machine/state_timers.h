#pragma once
// What every state the board saves holds between its clocks: the scheduler and
// the sound side keep each timer within a short step of the clock it is measured
// on. A loaded state that breaks one of these would have the next frame run the
// processors or make samples for an unbounded time, so the loader refuses it.
#include <cstdint>

#include "core/machine/board_timing.h"
#include "core/machine/machine.h"

namespace quillmar {

// Far more than any state reaches: the 68000 clock at speed 1 gets there in
// thousands of years, and the sample count in over a year of sound.
inline constexpr uint64_t kM68KClockLimit = uint64_t(1) << 62;
inline constexpr uint64_t kSampleCountLimit = uint64_t(1) << 40;

// A line ends with the 68000 past its deadline by what the line stole under
// arcade timing (13,206 cycles at most) and one step; a frame at speed 1 is
// far more than that.
inline constexpr uint64_t kM68KLeadLimit = kM68KCyclesPerLine * uint64_t(kScanlinesPerFrame);
// The Z80 passes the sound clock by an instruction, an interrupt or a
// translated block; an interrupt period is far more than that.
inline constexpr uint64_t kZ80LeadLimit = kZ80IrqPeriod;
// Consecutive sample times lie 332 or 333 Z80 cycles apart.
inline constexpr uint64_t kSampleStepLimit = (kZ80Clock + kSampleRate - 1) / kSampleRate;

// The driver's writes waiting for sample slots: the queue drains one a sample,
// so in running it holds a burst of a few hundred; these are far beyond that.
inline constexpr uint64_t kChipQueueLimit = 65536;
inline constexpr uint64_t kChipQueueSpanLimit = 60 * kZ80Clock;  // a minute of delays in all

// True when the board's timers stand as a save at a line boundary leaves them.
bool TimersInStep(const Machine& machine);

}  // namespace quillmar
