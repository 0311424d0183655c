#pragma once
// Runs one routine of a program image from a prepared state until it returns
// to the sentinel (or an exception reaches the fault address), through the run
// loop in the given mode, and keeps what a comparison looks at: the context at
// that moment, work RAM and the I/O log.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/run/run_m68k.h"
#include "tests/translate_data/logging_bus.h"
#include "tests/translate_data/random_blocks.h"

namespace translate_test {

struct Outcome {
    Snapshot state{};
    uint64_t waitTotal = 0;  // at the same moment
    bool finished = false;
    std::vector<uint8_t> work;
    std::vector<IoAccess> log;
    std::vector<Snapshot> slices;  // the context after every slice, where run in slices
};

struct RoutineRun {
    const std::vector<uint8_t>* program = nullptr;
    const std::vector<uint8_t>* opcodes = nullptr;  // the program itself when null
    std::vector<uint8_t> work = std::vector<uint8_t>(0x10000, 0);
    uint32_t entry = 0;
    uint32_t sentinel = 0;  // the return address pushed for the routine's RTS
    uint32_t fault = 0;     // where every exception vector leads
    uint32_t stack = 0xFFF000;
    uint64_t startCycles = 1000;
    // 0: one slice long enough for the whole routine; otherwise slices of 1
    // to this many cycles from a seeded schedule, the context kept after each.
    uint32_t longestSlice = 0;
    uint64_t sliceSeed = 1;
};

inline Outcome RunRoutine(const RoutineRun& run, uint32_t waitStates, quillmar::RunMode mode,
                          const std::function<void(quillmar::M68KContext&)>& prepare) {
    LoggingBus bus;
    bus.program = *run.program;
    bus.opcodes = run.opcodes ? *run.opcodes : *run.program;
    bus.work = run.work;
    quillmar::M68KContext cpu;
    bus.Attach(cpu);
    cpu.Reset();
    bus.stopAddresses[0] = run.sentinel;
    bus.stopAddresses[1] = run.fault;
    cpu.SetSR(0x2700);
    cpu.a[7] = run.stack;
    prepare(cpu);
    cpu.a[7] -= 4;
    for (int i = 0; i < 4; ++i) bus.work[(cpu.a[7] + i) & 0xFFFF] = uint8_t(run.sentinel >> (24 - 8 * i));
    cpu.pc = run.entry;
    cpu.waitStates = waitStates;
    cpu.cycles = run.startCycles;
    cpu.waitTotal = 0;
    const uint64_t end = run.startCycles + 400000;
    Outcome out;
    if (run.longestSlice == 0) {
        quillmar::RunM68K(cpu, end, mode);
    } else {
        random_blocks::Random r(run.sliceSeed);
        while (!bus.stopped && cpu.cycles < end) {
            quillmar::RunM68K(cpu, cpu.cycles + 1 + r.Below(run.longestSlice), mode);
            out.slices.push_back(TakeSnapshot(cpu));
        }
    }
    out.finished = bus.stopped;
    out.state = bus.snapshot;
    out.waitTotal = bus.waitTotalAtStop;
    out.work = std::move(bus.work);
    out.log = std::move(bus.log);
    return out;
}

}  // namespace translate_test
