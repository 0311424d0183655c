// The busy load (the synthetic set's gcc-compiled jobs, run without pause)
// under each executor: Native (translated routines), Blocks and Interp.
// x_realtime: emulated 68000 cycles a second over the board's 16 MHz.
#include <benchmark/benchmark.h>

#include "core/run/run_m68k.h"
#include "tests/m68k/test_bus.h"

namespace quillmar {
extern const TranslationTables kTranslation_busy;
}

namespace {

const bool kInstalled = (quillmar::SetActiveTranslation(quillmar::kTranslation_busy), true);

void RunBusy(benchmark::State& state, quillmar::RunMode mode) {
    m68ktest::TestBus bus;
    quillmar::M68KContext cpu;
    if (!kInstalled || !bus.AttachFile(cpu, TOLVEK_BUSY_BIN)) {
        state.SkipWithError("busy program missing");
        return;
    }
    const uint64_t start = cpu.cycles;
    // One slice a scanline, as the frame scheduler gives them.
    constexpr uint64_t kSlice = 1024;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) quillmar::RunM68K(cpu, cpu.cycles + kSlice, mode);
    }
    const double cycles = double(cpu.cycles - start);
    state.counters["x_realtime"] = benchmark::Counter(cycles / 16e6, benchmark::Counter::kIsRate);
    state.counters["rounds"] = double(bus.DataWord(m68ktest::TestBus::kWorkRam + 2));
    // A slice ends at the first block start past its deadline.
    state.counters["cycles_per_slice"] = cycles / (64.0 * double(state.iterations()));
    // The interpreter counts every instruction it runs: 68000 instructions per
    // 1,000 cycles of this load, to turn a host instruction count of the
    // Native run (callgrind) into host instructions per 68000 instruction.
    if (mode == quillmar::RunMode::Interp)
        state.counters["insns_per_kcycle"] = 1000.0 * double(cpu.interpreted) / cycles;
}

void BM_BusyNative(benchmark::State& state) { RunBusy(state, quillmar::RunMode::Native); }
void BM_BusyBlocks(benchmark::State& state) { RunBusy(state, quillmar::RunMode::Blocks); }
void BM_BusyInterp(benchmark::State& state) { RunBusy(state, quillmar::RunMode::Interp); }

}  // namespace

BENCHMARK(BM_BusyNative)->Name("Native");
BENCHMARK(BM_BusyBlocks)->Name("Blocks");
BENCHMARK(BM_BusyInterp)->Name("Interp");
