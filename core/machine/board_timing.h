#pragma once
// The board's clocks as the scheduler and the sound side advance them; the
// state loader checks a loaded state against the same figures.
#include <cstdint>

namespace quillmar {

inline constexpr int32_t kScanlinesPerFrame = 262;
inline constexpr int32_t kVblankLine = 240;
inline constexpr uint64_t kM68KCyclesPerLine = 1024;  // times the speed factor
inline constexpr int32_t kZ80CyclesPerLine = 512;
inline constexpr uint64_t kZ80Clock = 8000000;
inline constexpr uint64_t kSampleRate = 24038;
inline constexpr uint64_t kZ80IrqPeriod = 32000;
// A frame is a whole number of Z80 lines, so the frame rate follows from the
// Z80's clock: 8 MHz / (262 x 512) = 59.637... frames a second.
inline constexpr double kFramesPerSecond = double(kZ80Clock) / double(kScanlinesPerFrame * kZ80CyclesPerLine);

// The Z80 cycle at which the next sample is due once `made` samples are made:
// sample k falls at floor((k + 1) x clock / rate), so none made gives 332.
constexpr uint64_t SampleTimeAfter(uint64_t made) { return ((made + 1) * kZ80Clock) / kSampleRate; }
inline constexpr uint64_t kFirstSampleTime = SampleTimeAfter(0);

}  // namespace quillmar
