// bench_frame's whole-program case: the synthetic set's game program, prepared
// as a headless run is and ticked frame after frame (every layer drawn, the
// sound side running, the front end's per-frame work around each frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/board_rate.h"
#include "core/machine/machine.h"
#include "port/run/port.h"
#include "port/settings/game_profile.h"
#include "tests/testset/test_set.h"

const quillmar::SetProfile& port::GameProfile() { return quillmar::TestSetProfile(); }

namespace {

using bench::kBoardFramesPerSecond;

void BM_GameProgramHeadless(benchmark::State& state, const char* cpu) {
    port::Port game;
    game.options.rom = quillmar::TestSetZip();
    game.options.headless = 1;
    game.options.cpu = cpu;
    std::string error;
    if (!game.Prepare(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        game.Tick();
        game.machine->samples.clear();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) / kBoardFramesPerSecond, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(BM_GameProgramHeadless, interp, "interp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameProgramHeadless, native, "native")->Unit(benchmark::kMillisecond);
