#pragma once
// Runs a program image from reset the way the board does: RunM68K in slices
// whose lengths come from a seeded schedule, with interrupt levels raised
// between slices by the same schedule. The context after every slice, the
// work RAM and the I/O log are kept for comparing two executors.
#include <cstdint>
#include <vector>

#include "core/run/run_m68k.h"
#include "tests/translate_data/logging_bus.h"
#include "tests/translate_data/random_blocks.h"

namespace translate_test {

struct SliceRun {
    std::vector<Snapshot> slices;
    std::vector<uint32_t> ramHashes;  // a hash of work RAM every 64 slices
    std::vector<uint8_t> work;
    std::vector<IoAccess> log;
    int interruptsRaised = 0;
};

struct SliceSchedule {
    uint64_t seed = 1;
    uint64_t totalCycles = 2000000;
    uint32_t longestSlice = 2000;
    uint32_t interruptPercent = 10;  // chance per slice of raising a level when none is pending
    std::vector<uint8_t> levels;     // the levels raised, picked at random
};

inline uint32_t HashBytes(const std::vector<uint8_t>& bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    return h;
}

inline SliceRun RunSlices(const std::vector<uint8_t>& image, quillmar::RunMode mode, uint32_t waitStates,
                          const SliceSchedule& schedule) {
    LoggingBus bus;
    quillmar::M68KContext cpu;
    bus.StartFromReset(cpu, image, waitStates);
    random_blocks::Random r(schedule.seed);
    SliceRun run;
    size_t slice = 0;
    while (cpu.cycles < schedule.totalCycles) {
        if (cpu.pendingLevel == 0 && !schedule.levels.empty() && r.Chance(schedule.interruptPercent)) {
            cpu.pendingLevel = schedule.levels[r.Below(uint32_t(schedule.levels.size()))];
            ++run.interruptsRaised;
        }
        quillmar::RunM68K(cpu, cpu.cycles + 1 + r.Below(schedule.longestSlice), mode);
        run.slices.push_back(TakeSnapshot(cpu));
        if (++slice % 64 == 0) run.ramHashes.push_back(HashBytes(bus.work));
    }
    run.work = bus.work;
    run.log = bus.log;
    return run;
}

}  // namespace translate_test
