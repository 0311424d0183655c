// The menu's drawing: the dimming pass over the 896 x 672 snapshot (vector
// and plain forms) and one whole menu drawn over it.
#include <benchmark/benchmark.h>

#include <vector>

#include "port/menu/canvas.h"
#include "port/menu/menu.h"
#include "port/menu/menu_draw.h"
#include "port/settings/feature_values.h"
#include "port/settings/front_features.h"
#include "port/settings/training_features.h"

namespace {

constexpr int32_t kWidth = 896, kHeight = 672;

std::vector<uint32_t> Snapshot() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    // The odd multiplier gives each of the 602,112 pixels a different 32-bit value, the same on
    // every run: pixel 0 is 0 and pixel 1 is 0x9E3779B1.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
    return pixels;
}

void BM_DimmingVector(benchmark::State& state) {
    std::vector<uint32_t> pixels = Snapshot();
    port::Canvas canvas{pixels.data(), kWidth, kHeight};
    // The snapshot is made once, outside the timing, so each pass blends over the result of the
    // one before and no copy is counted.
    for (auto _ : state) {
        canvas.FillRect(0, 0, kWidth, kHeight, port::kMenuDim);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_DimmingVector)->Unit(benchmark::kMicrosecond);

void BM_DimmingScalar(benchmark::State& state) {
    std::vector<uint32_t> pixels = Snapshot();
    for (auto _ : state) {
        // Rows lie end to end without padding, so row 1 starts at pixel 896.
        for (int32_t y = 0; y < kHeight; ++y)
            port::BlendSpanScalar(pixels.data() + size_t(y) * kWidth, kWidth, port::kMenuDim);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_DimmingScalar)->Unit(benchmark::kMicrosecond);

void BM_WholeMenu(benchmark::State& state) {
    // The library may call this function several times to settle its iteration count, so the
    // features are cleared before being registered again.
    port::ClearFeaturesForTest();
    port::RegisterTrainingFeatures();
    port::RegisterFrontFeatures();
    port::Menu menu;
    menu.Open(true);
    const std::vector<uint32_t> snapshot = Snapshot();
    std::vector<uint32_t> pixels = snapshot;
    for (auto _ : state) {
        // The sizes match, so the assignment reuses the buffer, but copying its 2,408,448 bytes is
        // part of the measured time.
        pixels = snapshot;  // as the window loop does: a fresh copy, then the menu
        port::DrawMenu(menu.model, pixels.data(), kWidth, kHeight);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_WholeMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
