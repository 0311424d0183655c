#include "core/machine/state_timers.h"

namespace quillmar {

namespace {

// RunLine leaves the 68000 at or past lineEnd; one line's slack at the present
// speed still lets the next line end promptly.
bool M68KInStep(const Machine& m) {
    const uint64_t clock = m.m68k.cycles;
    const uint64_t speed = m.cpuSpeed > 1 ? uint64_t(m.cpuSpeed) : 1;
    if (clock > kM68KClockLimit) return false;
    if (m.lineEnd > clock + kM68KCyclesPerLine * speed) return false;
    return clock <= m.lineEnd + kM68KLeadLimit;
}

// RunSound returns with the Z80 at or past the sound clock and the next
// interrupt and sample still ahead of it; the sample time follows the count.
bool SoundInStep(const Machine& m) {
    const uint64_t clock = m.z80.cycles;
    if (m.samplesMade > kSampleCountLimit || m.nextSampleTime != SampleTimeAfter(m.samplesMade)) return false;
    if (m.nextSampleTime <= clock || m.nextSampleTime - clock > kSampleStepLimit) return false;
    if (m.soundClock > clock || clock - m.soundClock > kZ80LeadLimit) return false;
    return m.nextZ80Irq > clock && m.nextZ80Irq - clock <= kZ80IrqPeriod;
}

// The head of the queue is due its delay after the last write applied or
// after the moment it was queued, which has passed; the rest follow it.
bool ChipQueueInStep(const Machine& m) {
    const uint64_t clock = m.z80.cycles;
    if (m.lastChipApplied > clock || m.chipQueue.size() > kChipQueueLimit) return false;
    if (m.chipQueue.empty()) return true;
    const uint64_t headDelay = m.chipQueue.front().delay;
    if (m.queueHeadDue < m.lastChipApplied + headDelay || m.queueHeadDue > clock + headDelay) return false;
    uint64_t span = 0;
    for (const ChipWrite& write : m.chipQueue) span += write.delay;
    return span <= kChipQueueSpanLimit;
}

}  // namespace

bool TimersInStep(const Machine& machine) {
    return M68KInStep(machine) && SoundInStep(machine) && ChipQueueInStep(machine);
}

}  // namespace quillmar
