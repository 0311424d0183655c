// The window loop on SDL's dummy drivers (the picture through SDL's software
// renderer, the sound to a device that drains it in real time), over the
// synthetic set's game program:
// - BM_WindowLoopAddsPerFrame: what a window frame costs beyond the same
//   frame headless (Port::Tick alone), start and end of the window left out.
// - BM_ThrottledPacing: 600 throttled frames, how long they took against the
//   board's 10.06 s and how long the board's audio queue was (from the loop's
//   own audio log, after its first two seconds).
// x_realtime: window frames a second over the board's 59.637.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/board_rate.h"
#include "core/machine/machine.h"
#include "port/run/port.h"
#include "port/settings/game_profile.h"
#include "port/window/window_loop.h"
#include "tests/testset/test_set.h"

const quillmar::SetProfile& port::GameProfile() { return quillmar::TestSetProfile(); }

namespace {

using bench::kBoardFramesPerSecond;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

bool Prepare(port::Port& game, benchmark::State& state) {
    setenv("SDL_VIDEO_DRIVER", "dummy", 1);
    setenv("SDL_AUDIO_DRIVER", "dummy", 1);
    game.options.rom = quillmar::TestSetZip();
    std::string error;
    if (!game.Prepare(error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    return true;
}

void BM_WindowLoopAddsPerFrame(benchmark::State& state) {
    port::Port game;
    if (!Prepare(game, state)) return;
    game.options.unthrottled = 1;
    constexpr uint64_t kFrames = 300;
    double headless = 0, window = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (uint64_t i = 0; i < kFrames; ++i) {
            game.Tick();
            game.machine->samples.clear();
        }
        const Clock::time_point t1 = Clock::now();
        game.options.frames = game.frameCount;  // the window's start and end alone
        port::RunWindowed(game);
        const Clock::time_point t2 = Clock::now();
        game.options.frames = game.frameCount + kFrames;
        if (port::RunWindowed(game) != 0) {
            state.SkipWithError("the window did not open");
            return;
        }
        const Clock::time_point t3 = Clock::now();
        const double frames = Seconds(t2, t3) - Seconds(t1, t2);
        headless += Seconds(t0, t1);
        window += frames;
        state.SetIterationTime(frames / kFrames);
    }
    const double n = double(state.iterations()) * kFrames;
    state.counters["headless_ms"] = headless / n * 1000;
    state.counters["window_ms"] = window / n * 1000;
    state.counters["added_ms"] = (window - headless) / n * 1000;
    state.counters["x_realtime"] = n / window / kBoardFramesPerSecond;
}
BENCHMARK(BM_WindowLoopAddsPerFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ThrottledPacing(benchmark::State& state) {
    port::Port game;
    if (!Prepare(game, state)) return;
    setenv("QUILLMAR_AUDIO_LOG", "1", 1);  // a queue line every 60 frames (both streams at gain 0)
    const std::string log = (std::filesystem::temp_directory_path() / "bench_window_audio.log").string();
    constexpr uint64_t kFrames = 600;
    double least = 1e9, most = 0, seconds = 0;
    int thrownAway = 0;
    for (auto _ : state) {
        std::fflush(stderr);
        const int saved = dup(2);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        close(fd);
        game.options.frames = game.frameCount + kFrames;
        const uint64_t first = game.frameCount;
        const Clock::time_point t0 = Clock::now();
        const int code = port::RunWindowed(game);
        const Clock::time_point t1 = Clock::now();
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        if (code != 0) {
            state.SkipWithError("the window did not open");
            return;
        }
        seconds = Seconds(t0, t1);
        state.SetIterationTime(seconds);
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            unsigned long long frame = 0;
            double waiting = 0, low = 0;
            int thrown = 0;
            if (std::sscanf(line.c_str(), "audio: frame %llu, %lf ms waiting (least %lf), ratio %*f, thrown away %d",
                            &frame, &waiting, &low, &thrown) != 4)
                continue;
            thrownAway = thrown;
            if (frame < first + 120) continue;  // the controller settles in about two seconds
            least = std::min(least, low);
            most = std::max(most, waiting);
        }
    }
    std::filesystem::remove(log);
    unsetenv("QUILLMAR_AUDIO_LOG");
    state.counters["seconds"] = seconds;
    state.counters["board_seconds"] = double(kFrames) / kBoardFramesPerSecond;
    state.counters["queue_least_ms"] = least;
    state.counters["queue_most_ms"] = most;
    state.counters["thrown_away"] = thrownAway;
    state.counters["x_realtime"] = double(kFrames) / seconds / kBoardFramesPerSecond;
}
BENCHMARK(BM_ThrottledPacing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
