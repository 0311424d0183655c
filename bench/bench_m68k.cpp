// The interpreter on a fixed instruction mix (moves, ALU, branches, MOVEM,
// work-RAM traffic, DBF loops), and on the synthetic set's gcc-compiled jobs
// run without pause, whose instructions are those of a compiled program.
// Each load is driven one instruction at a time through InterpretOne (the
// translated code's stub), and the mix also as the board drives it, through
// the run loop in slices. x_realtime: emulated 68000 cycles a second over the
// board's 16 MHz; instructions: the 68000 instructions run, for host counts.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "core/m68k/m68k_interpreter.h"
#include "core/run/run_m68k.h"
#include "tests/m68k/test_bus.h"
#include "tests/testset/workload.h"

namespace {

// What every pass of the mix stores: the sum of the even squares below 256 at
// 0xFF2000, and at 0xFF2004 the odd squares folded in by xor and a rotation.
struct MixResult {
    uint32_t sum = 0;
    uint32_t folded = 0;
};

MixResult ExpectedMixResult() {
    MixResult r;
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t square = i * i;
        if ((square & 1) == 0) {
            r.sum += square;
        } else {
            r.folded ^= square;
            r.folded = (r.folded >> 3) | (r.folded << 29);
        }
    }
    return r;
}

enum class Driver { OneByOne, RunLoop };

void RunMix(benchmark::State& state, uint32_t waitStates, Driver driver) {
    m68ktest::TestBus bus;
    quillmar::M68KContext cpu;
    if (!bus.AttachFile(cpu, TOLVEK_M68K_MIX_BIN)) {
        state.SkipWithError("instruction mix program missing");
        return;
    }
    cpu.waitStates = waitStates;
    const uint64_t start = cpu.cycles;
    uint64_t instructions = 0;
    for (auto _ : state) {
        const uint64_t until = cpu.cycles + 1'000'000;
        if (driver == Driver::RunLoop) {
            // A slice the size of a scanline's, as the board runs them.
            for (uint64_t slice = cpu.cycles + 1024; cpu.cycles < until; slice += 1024)
                quillmar::RunM68K(cpu, slice < until ? slice : until, quillmar::RunMode::Interp);
        } else {
            while (cpu.cycles < until) {
                quillmar::InterpretOne(&cpu, cpu.pc);
                ++instructions;
            }
        }
    }
    if (driver == Driver::RunLoop) instructions = cpu.interpreted;
    // A fast interpreter that computes the wrong thing measures nothing.
    const MixResult expected = ExpectedMixResult();
    if (bus.DataLong(0xFF2008) == 0 || bus.DataLong(0xFF2000) != expected.sum ||
        bus.DataLong(0xFF2004) != expected.folded) {
        state.SkipWithError("the instruction mix computed a wrong result");
        return;
    }
    const double cycles = double(cpu.cycles - start);
    state.counters["cycles_per_second"] = benchmark::Counter(cycles, benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(cycles / 16'000'000.0, benchmark::Counter::kIsRate);
    state.counters["instructions"] = double(instructions);
}

void BM_M68KInterpreterMix(benchmark::State& state) { RunMix(state, 0, Driver::OneByOne); }
void BM_M68KInterpreterMixArcadeTiming(benchmark::State& state) { RunMix(state, 1, Driver::OneByOne); }
void BM_M68KInterpreterMixRunLoop(benchmark::State& state) { RunMix(state, 0, Driver::RunLoop); }
void BM_M68KInterpreterMixRunLoopArcadeTiming(benchmark::State& state) { RunMix(state, 1, Driver::RunLoop); }

// The busy program's places in work RAM (busy.s) and its seed.
constexpr uint32_t kRounds = 0xFF0000;
constexpr uint32_t kWorld = 0xFF0100;
constexpr uint32_t kSeed = 0x0BADC0DE;

// Whether the jobs' state after `rounds` passes is what the same C built for
// this machine leaves.
bool WorkloadMatchesTheHost(const m68ktest::TestBus& bus, uint32_t rounds) {
    World host;
    WorldInit(&host, kSeed);
    volatile u16 objects[4 * kSprites] = {};
    for (uint32_t i = 0; i < rounds; ++i) FrameWork(&host, objects);
    auto word = [&](size_t offset) { return bus.DataWord(kWorld + uint32_t(offset)); };
    auto lng = [&](size_t offset) { return bus.DataLong(kWorld + uint32_t(offset)); };
    bool same = lng(offsetof(World, seed)) == host.seed && lng(offsetof(World, crc)) == host.crc &&
                lng(offsetof(World, mixed)) == host.mixed && lng(offsetof(World, checksum)) == host.checksum &&
                word(offsetof(World, state)) == host.state && word(offsetof(World, score)) == host.score &&
                word(offsetof(World, steps)) == host.steps;
    for (int i = 0; i < kValues; ++i)
        same = same && word(offsetof(World, values) + 2 * size_t(i)) == u16(host.values[i]);
    return same;
}

void BM_M68KInterpreterCompiledWorkload(benchmark::State& state) {
    m68ktest::TestBus bus;
    quillmar::M68KContext cpu;
    if (!bus.AttachFile(cpu, TOLVEK_BUSY_BIN)) {
        state.SkipWithError("busy program missing");
        return;
    }
    const uint64_t start = cpu.cycles;
    for (auto _ : state) {
        const uint64_t until = cpu.cycles + 1'000'000;
        while (cpu.cycles < until) quillmar::InterpretOne(&cpu, cpu.pc);
    }
    const double cycles = double(cpu.cycles - start);
    // Finish the pass under way: the count goes up right after a pass returns.
    const uint32_t begun = bus.DataLong(kRounds);
    while (bus.DataLong(kRounds) == begun) quillmar::InterpretOne(&cpu, cpu.pc);
    const uint32_t rounds = bus.DataLong(kRounds);
    if (rounds == 0 || !WorkloadMatchesTheHost(bus, rounds)) {
        state.SkipWithError("the compiled jobs computed a wrong result");
        return;
    }
    state.counters["cycles_per_second"] = benchmark::Counter(cycles, benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(cycles / 16'000'000.0, benchmark::Counter::kIsRate);
    state.counters["rounds"] = double(rounds);
}

}  // namespace

BENCHMARK(BM_M68KInterpreterMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_M68KInterpreterMixArcadeTiming)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_M68KInterpreterMixRunLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_M68KInterpreterMixRunLoopArcadeTiming)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_M68KInterpreterCompiledWorkload)->Unit(benchmark::kMillisecond);
