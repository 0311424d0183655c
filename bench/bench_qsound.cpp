// QSound frames per second with all sixteen voices playing, looping and
// sending to the echo line. x_realtime: frames made / the board's 24,038 a second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sound/qsound/qsound.h"

namespace {

void Commit(quillmar::QSound& q, uint8_t reg, uint16_t data) {
    q.Write(0, uint8_t(data >> 8));
    q.Write(1, uint8_t(data));
    q.Write(2, reg);
}

void AllVoices(benchmark::State& state) {
    std::vector<uint8_t> rom(0x40000);
    uint32_t x = 12345;
    for (uint8_t& b : rom) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    quillmar::QSound q(rom.data(), rom.size());
    for (int v = 0; v < 16; ++v) {
        const uint8_t base = uint8_t(v * 8);
        Commit(q, uint8_t(((v + 15) & 15) * 8), uint16_t(v & 3));  // bank
        Commit(q, base + 1, uint16_t(v * 0x400));                  // address
        Commit(q, base + 2, uint16_t(0x800 + v * 0x111));          // rate
        Commit(q, base + 4, 0x2000);                               // loop
        Commit(q, base + 5, int16_t(v * 0x400 + 0x3000));          // end
        Commit(q, base + 6, 0x0C00);                               // volume
        Commit(q, uint8_t(0x80 + v), uint16_t(0x110 + 2 * v));     // pan
        Commit(q, uint8_t(0xBA + v), 0x1000);                      // echo send
    }
    Commit(q, 0x93, 0x2000);

    constexpr int kFramesPerIteration = 24038;  // one emulated second
    int16_t out[2];
    int64_t frames = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFramesPerIteration; ++i) {
            q.RenderSample(out);
            benchmark::DoNotOptimize(out);
        }
        frames += kFramesPerIteration;
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(double(frames) / 24038.0, benchmark::Counter::kIsRate);
}
BENCHMARK(AllVoices)->Unit(benchmark::kMillisecond);

}  // namespace
