// The interpreter on a fixed instruction mix (moves, ALU, branches, MOVEM,
// work-RAM traffic, DBF loops). x_realtime: emulated 68000 cycles a second
// over the board's 16 MHz.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/base/files.h"

#include "core/m68k/m68k_interpreter.h"

namespace {

// The board's hot paths: program ROM (opcodes and data alike) and work RAM.
class MixBus final : public quillmar::M68KBus {
public:
    explicit MixBus(std::vector<uint8_t> rom) : rom_(std::move(rom)), ram_(0x10000, 0) {}
    uint8_t Read8(uint32_t a) override {
        if (a >= 0xFF0000) return ram_[a & 0xFFFF];
        return a < rom_.size() ? rom_[a] : 0xFF;
    }
    uint16_t Read16(uint32_t a) override {
        if (a >= 0xFF0000) return uint16_t((ram_[a & 0xFFFF] << 8) | ram_[(a & 0xFFFF) + 1]);
        return a + 1 < rom_.size() ? uint16_t((rom_[a] << 8) | rom_[a + 1]) : 0xFFFF;
    }
    void Write8(uint32_t a, uint8_t v) override {
        if (a >= 0xFF0000) ram_[a & 0xFFFF] = v;
    }
    void Write16(uint32_t a, uint16_t v) override {
        if (a >= 0xFF0000) {
            ram_[a & 0xFFFF] = uint8_t(v >> 8);
            ram_[(a & 0xFFFF) + 1] = uint8_t(v);
        }
    }
    uint16_t Fetch16(uint32_t a) override { return Read16(a); }
    void AcknowledgeInterrupt(uint8_t) override {}

    uint32_t RamLong(uint32_t offset) const {
        return uint32_t(ram_[offset]) << 24 | uint32_t(ram_[offset + 1]) << 16 | uint32_t(ram_[offset + 2]) << 8 |
               ram_[offset + 3];
    }

private:
    std::vector<uint8_t> rom_;
    std::vector<uint8_t> ram_;
};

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
    MixBus bus(std::move(image));
    quillmar::M68KContext cpu;
    cpu.bus = &bus;
    cpu.waitStates = waitStates;
    cpu.Reset();
    const uint64_t start = cpu.cycles;
    for (auto _ : state) {
        const uint64_t until = cpu.cycles + 1'000'000;
        while (cpu.cycles < until) quillmar::InterpretOne(&cpu, cpu.pc);
    }
    // A fast interpreter that computes the wrong thing measures nothing.
    const MixResult expected = ExpectedMixResult();
    if (bus.RamLong(0x2008) == 0 || bus.RamLong(0x2000) != expected.sum || bus.RamLong(0x2004) != expected.folded) {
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
