// The interpreter on a fixed instruction mix (moves, ALU, branches, MOVEM,
// work-RAM traffic, DBF loops). x_realtime: emulated 68000 cycles a second
// over the board's 16 MHz.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/base/files.h"
#include "core/m68k/m68k_interpreter.h"
#include "tests/m68k/test_bus.h"

namespace {

std::vector<uint8_t> LoadMix() {
    std::vector<uint8_t> bytes;
    quillmar::ReadFile(TOLVEK_M68K_MIX_BIN, bytes);
    return bytes;
}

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

void RunMix(benchmark::State& state, uint32_t waitStates) {
    std::vector<uint8_t> image = LoadMix();
    if (image.size() < 8) {
        state.SkipWithError("instruction mix program missing");
        return;
    }
    m68ktest::TestBus bus;
    quillmar::M68KContext cpu;
    cpu.waitStates = waitStates;
    bus.Attach(cpu, image);
    const uint64_t start = cpu.cycles;
    for (auto _ : state) {
        const uint64_t until = cpu.cycles + 1'000'000;
        while (cpu.cycles < until) quillmar::InterpretOne(&cpu, cpu.pc);
    }
    // A fast interpreter that computes the wrong thing measures nothing.
    const MixResult expected = ExpectedMixResult();
    if (bus.DataLong(0xFF2008) == 0 || bus.DataLong(0xFF2000) != expected.sum || bus.DataLong(0xFF2004) != expected.folded) {
        state.SkipWithError("the instruction mix computed a wrong result");
        return;
    }
    const double cycles = double(cpu.cycles - start);
    state.counters["cycles_per_second"] = benchmark::Counter(cycles, benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(cycles / 16'000'000.0, benchmark::Counter::kIsRate);
}

void BM_M68KInterpreterMix(benchmark::State& state) { RunMix(state, 0); }
void BM_M68KInterpreterMixArcadeTiming(benchmark::State& state) { RunMix(state, 1); }

}  // namespace

BENCHMARK(BM_M68KInterpreterMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_M68KInterpreterMixArcadeTiming)->Unit(benchmark::kMillisecond);
