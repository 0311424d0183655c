// The busy load (the synthetic set's gcc-compiled jobs, run without pause)
// under each executor: Native (translated routines), Blocks and Interp.
// x_realtime: emulated 68000 cycles a second over the board's 16 MHz.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/base/files.h"
#include "core/run/run_m68k.h"

namespace quillmar {
extern const TranslationTables kTranslation_busy;
}

namespace {

const bool kInstalled = (quillmar::SetActiveTranslation(quillmar::kTranslation_busy), true);

// Program ROM and work RAM, read in place by translated code; nothing else answers.
class BusyBus final : public quillmar::M68KBus {
public:
    std::vector<uint8_t> rom;
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x10000, 0);
    uint8_t Read8(uint32_t a) override {
        if (a >= 0xFF0000) return ram[a & 0xFFFF];
        return a < rom.size() ? rom[a] : 0xFF;
    }
    uint16_t Read16(uint32_t a) override {
        if (a >= 0xFF0000) return uint16_t((ram[a & 0xFFFF] << 8) | ram[(a & 0xFFFF) + 1]);
        return a + 1 < rom.size() ? uint16_t((rom[a] << 8) | rom[a + 1]) : 0xFFFF;
    }
    void Write8(uint32_t a, uint8_t v) override {
        if (a >= 0xFF0000) ram[a & 0xFFFF] = v;
    }
    void Write16(uint32_t a, uint16_t v) override {
        if (a >= 0xFF0000) {
            ram[a & 0xFFFF] = uint8_t(v >> 8);
            ram[(a & 0xFFFF) + 1] = uint8_t(v);
        }
    }
    uint16_t Fetch16(uint32_t a) override { return Read16(a); }
    void AcknowledgeInterrupt(uint8_t) override {}
};

void RunBusy(benchmark::State& state, quillmar::RunMode mode) {
    BusyBus bus;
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
