// The busy load (the synthetic set's gcc-compiled jobs, run without pause)
// under each executor: Native (translated routines), Blocks and Interp.
// x_realtime: emulated 68000 cycles a second over the board's 16 MHz.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/flat_m68k_bus.h"
#include "core/base/files.h"
#include "core/run/run_m68k.h"

namespace quillmar {
extern const TranslationTables kTranslation_busy;
}

namespace {

const bool kInstalled = (quillmar::SetActiveTranslation(quillmar::kTranslation_busy), true);

void RunBusy(benchmark::State& state, quillmar::RunMode mode) {
    bench::FlatM68KBus bus;
    if (!kInstalled || !quillmar::ReadFile(TOLVEK_BUSY_BIN, bus.rom) || bus.rom.size() < 8) {
        state.SkipWithError("busy program missing");
        return;
    }
    if (bus.rom.size() & 1) bus.rom.push_back(0);
    quillmar::M68KContext cpu;
    cpu.bus = &bus;
    cpu.workRam = bus.ram.data();
    cpu.programRom = bus.rom.data();
    cpu.opcodes = bus.rom.data();
    cpu.programSize = uint32_t(bus.rom.size());
    cpu.Reset();
    const uint64_t start = cpu.cycles;
    // One slice a scanline, as the frame scheduler gives them.
    constexpr uint64_t kSlice = 1024;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) quillmar::RunM68K(cpu, cpu.cycles + kSlice, mode);
    }
    const double cycles = double(cpu.cycles - start);
    state.counters["x_realtime"] = benchmark::Counter(cycles / 16e6, benchmark::Counter::kIsRate);
    state.counters["rounds"] = double(bus.ram[2] << 8 | bus.ram[3]);
}

void BM_BusyNative(benchmark::State& state) { RunBusy(state, quillmar::RunMode::Native); }
void BM_BusyBlocks(benchmark::State& state) { RunBusy(state, quillmar::RunMode::Blocks); }
void BM_BusyInterp(benchmark::State& state) { RunBusy(state, quillmar::RunMode::Interp); }

}  // namespace

BENCHMARK(BM_BusyNative)->Name("Native");
BENCHMARK(BM_BusyBlocks)->Name("Blocks");
BENCHMARK(BM_BusyInterp)->Name("Interp");
