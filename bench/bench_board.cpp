// The board's own costs outside the processors: a state save and load (run-ahead
// does one of each every frame) and the 68000 memory map on a typical mix.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/board_rate.h"
#include "core/machine/machine.h"

namespace {

quillmar::RomSet MakeSet() {
    quillmar::RomSet set;
    set.program.assign(0x100000, 0x4E);
    const uint8_t vectors[8] = {0x00, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x01, 0x00};
    for (int i = 0; i < 8; ++i) set.program[i] = vectors[i];
    set.opcodes = set.program;
    set.z80.assign(0x8000, 0);
    return set;
}

// x_realtime: how many times over the board's frame rate this runs.
void SetRealtime(benchmark::State& state) {
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) / bench::kBoardFramesPerSecond, benchmark::Counter::kIsRate);
}

void BM_SaveState(benchmark::State& state) {
    const quillmar::RomSet set = MakeSet();
    quillmar::Machine machine(set);
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        bytes.clear();
        quillmar::StateStream stream = quillmar::StateStream::ForWriting(bytes);
        machine.SerializeState(stream);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    SetRealtime(state);
}
BENCHMARK(BM_SaveState);

void BM_LoadState(benchmark::State& state) {
    const quillmar::RomSet set = MakeSet();
    quillmar::Machine machine(set);
    std::vector<uint8_t> bytes;
    quillmar::StateStream out = quillmar::StateStream::ForWriting(bytes);
    machine.SerializeState(out);
    for (auto _ : state) {
        quillmar::StateStream in = quillmar::StateStream::ForReading(bytes);
        machine.SerializeState(in);
        if (!in.ok) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    SetRealtime(state);
}
BENCHMARK(BM_LoadState);

// Mostly work RAM and ROM, some video RAM, a few I/O ports: the shape of a game's accesses.
void BM_MemoryMapMix(benchmark::State& state) {
    const quillmar::RomSet set = MakeSet();
    quillmar::Machine machine(set);
    uint32_t i = 0;
    uint32_t sum = 0;
    for (auto _ : state) {
        for (int k = 0; k < 64; ++k, ++i) {
            const uint32_t offset = (i * 2654435761u) & 0xFFFE;
            sum += machine.Read16(0xFF0000 | offset);
            machine.Write16(0xFF0000 | (offset ^ 0x100), uint16_t(sum));
            sum += machine.Read16(offset);
            if ((k & 7) == 0) machine.Write16(0x900000 + offset, uint16_t(i));
            if ((k & 15) == 0) sum += machine.Read16(0x804000) + machine.Read8(0x618001);
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * 64 * 3);
}
BENCHMARK(BM_MemoryMapMix);

}  // namespace
