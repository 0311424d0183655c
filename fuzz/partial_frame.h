#pragma once
// Part of a frame for the state fuzzers: the lines up to the sound side's next
// interrupt (a driver tick or the Z80's interrupt) and one more, in which the
// loaded timers, queue and interrupt are all reached, in a quarter of the time
// of a whole frame.
#include <cstddef>
#include <cstdint>

#include "core/machine/board_timing.h"
#include "core/machine/machine.h"

namespace fuzz {

// A state's interrupt is due within one period of its clock.
inline constexpr int kMostLines =
    int((quillmar::kZ80IrqPeriod + quillmar::kZ80CyclesPerLine - 1) / quillmar::kZ80CyclesPerLine) + 1;

// Runs a prepared board's lines up to a few before its sound interrupt, so
// that states made from it reach the interrupt in those few.
inline void RunToJustBeforeSoundInterrupt(quillmar::Machine& machine) {
    machine.BeginFrame();
    while (machine.nextZ80Irq - machine.soundClock > 4 * uint64_t(quillmar::kZ80CyclesPerLine)) machine.RunLine();
}

// Runs the lines, at most `mostLines` before the interrupt's; how many ran.
inline int RunToSoundInterrupt(quillmar::Machine& machine, int mostLines = kMostLines) {
    machine.BeginFrame();
    const uint64_t due = machine.nextZ80Irq;
    int lines = 0;
    while (lines < mostLines) {
        machine.RunLine();
        ++lines;
        if (machine.nextZ80Irq != due) break;
    }
    machine.RunLine();  // the tick or interrupt taken
    machine.EndFrame();
    return lines + 1;
}

// The samples (both channels) those lines may make: one pair per sample time
// their Z80 cycles pass, and one for a sample due at their start.
inline size_t MostSamples(int lines) {
    const uint64_t cycles = uint64_t(lines) * uint64_t(quillmar::kZ80CyclesPerLine);
    return 2 * size_t((cycles * quillmar::kSampleRate + quillmar::kZ80Clock - 1) / quillmar::kZ80Clock + 1);
}

}  // namespace fuzz
