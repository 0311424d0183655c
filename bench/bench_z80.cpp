// Emulated Z80 cycles per second, run the way the board runs it: slices of a
// scanline, an interrupt every 32,000 cycles. Two programs: a workload in the
// manner of compiled code (interpreted, in Blocks mode, and translated), and
// a small sound program (tests/testset/sound.z80, interpreted and translated), which
// spends its time as a sound program does: waiting for ticks, polling the
// DSP's ready bit, stepping channels. x_realtime is the emulated rate over
// the board's 8 MHz.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/base/files.h"
#include "sound/z80/z80_block_table.h"
#include "sound/z80/z80_context.h"

namespace quillmar {
extern const TranslationTables kTranslation_bench_z80_mix;
extern const TranslationTables kTranslation_bench_z80_sound;
}  // namespace quillmar

namespace {

using namespace quillmar;

// Memory laid out as on the board: the program in the fixed ROM, Z80 RAM at
// 0xF000, both read as plain arrays; writes to RAM's first page go through the
// call, as the board's do. The DSP is always ready and the 68000 has answered
// the sound program's handshake.
class RamBus : public Z80Bus {
public:
    uint8_t memory[0x10000] = {};
    RamBus() {
        code = memory;
        codeEnd = 0x8000;
        for (int page = 0; page < 0x80; ++page) readPages[page] = memory + page * 0x100;
        for (int page = 0xF0; page < 0x100; ++page) readPages[page] = memory + page * 0x100;
        for (int page = 0xF1; page < 0x100; ++page) writePages[page] = memory + page * 0x100;
    }
    uint8_t Read(uint16_t address) override {
        if (address == 0xD007) return 0x80;
        if (address == 0xCFFF) return 0xFF;
        return memory[address];
    }
    void Write(uint16_t address, uint8_t value) override {
        if (address >= 0xF000) memory[address] = value;  // the ROM stays as loaded
    }
    uint8_t In(uint16_t) override { return 0xFF; }
    void Out(uint16_t, uint8_t) override {}
    bool IsBankSwitch(uint16_t) override { return false; }
    uint8_t Bank() override { return 0; }
    void SetBank(uint8_t) override {}
};

constexpr double kBoardRate = 8000000.0;
constexpr uint64_t kLineCycles = 512;
constexpr uint64_t kFrameLines = 262;
constexpr uint64_t kInterruptPeriod = 32000;

void RunFrames(benchmark::State& state, const char* path, const TranslationTables& tables, RunMode mode) {
    static RamBus bus;
    static Z80BlockTable table;
    std::vector<uint8_t> program;
    if (!ReadFile(path, program)) {
        state.SkipWithError("the Z80 program is missing");
        return;
    }
    std::fill(std::begin(bus.memory), std::end(bus.memory), 0);
    for (size_t k = 0; k < program.size() && k < 0x8000; ++k) bus.memory[k] = program[k];
    table = Z80BlockTable{};
    BuildBlockTable(table, tables);
    Z80Context z;
    z.bus = &bus;
    z.Reset();
    uint64_t nextInterrupt = kInterruptPeriod;
    uint64_t clock = 0;
    for (auto _ : state) {
        for (uint64_t line = 0; line < kFrameLines; ++line) {
            clock += kLineCycles;
            while (z.cycles < clock) {
                uint64_t until = clock < nextInterrupt ? clock : nextInterrupt;
                RunZ80(z, until, mode, table);
                if (z.cycles < until) z.cycles = until;
                while (z.cycles >= nextInterrupt) {
                    nextInterrupt += kInterruptPeriod;
                    z.irqLine = 1;
                }
            }
        }
    }
    const double cycles = double(z.cycles);
    state.counters["x_realtime"] = benchmark::Counter(cycles / kBoardRate, benchmark::Counter::kIsRate);
    state.counters["z80_cycles_per_second"] = benchmark::Counter(cycles, benchmark::Counter::kIsRate);
    state.counters["interpreted_per_second"] = benchmark::Counter(double(z.interpreted), benchmark::Counter::kIsRate);
    // With callgrind's count of one frame (--benchmark_min_time=1e-6 runs one), host instructions an instruction.
    state.counters["interpreted_per_frame"] =
        benchmark::Counter(double(z.interpreted), benchmark::Counter::kAvgIterations);
}

void BM_Z80Interp(benchmark::State& state) {
    RunFrames(state, Z80_MIX_PROGRAM, kTranslation_bench_z80_mix, RunMode::Interp);
}
void BM_Z80Blocks(benchmark::State& state) {
    RunFrames(state, Z80_MIX_PROGRAM, kTranslation_bench_z80_mix, RunMode::Blocks);
}
void BM_Z80Native(benchmark::State& state) {
    RunFrames(state, Z80_MIX_PROGRAM, kTranslation_bench_z80_mix, RunMode::Native);
}
void BM_Z80SoundProgramInterp(benchmark::State& state) {
    RunFrames(state, Z80_SOUND_PROGRAM, kTranslation_bench_z80_sound, RunMode::Interp);
}
void BM_Z80SoundProgramNative(benchmark::State& state) {
    RunFrames(state, Z80_SOUND_PROGRAM, kTranslation_bench_z80_sound, RunMode::Native);
}

BENCHMARK(BM_Z80Interp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Z80Blocks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Z80Native)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Z80SoundProgramInterp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Z80SoundProgramNative)->Unit(benchmark::kMicrosecond);

}  // namespace
