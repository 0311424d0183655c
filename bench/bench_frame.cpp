// Headless frames of the board: Machine::RunFrame on a busy, interrupt-driven
// 68000 program under the interpreter. x_realtime is frames per second over
// the board's 59.637.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/board_rate.h"
#include "core/base/files.h"
#include "core/machine/machine.h"
#include "generated/translation_tables.h"
#include "port/run/run_ahead.h"

namespace {

using bench::kBoardFramesPerSecond;

struct BusyBoard {
    quillmar::RomSet set;
    std::unique_ptr<quillmar::Machine> machine;

    BusyBoard() {
        // Built with no translation, whichever board ran before in this program.
        quillmar::SetActiveTranslation(quillmar::kNoTranslation);
        quillmar::ReadFile(FRAME_PROGRAM, set.program);
        set.program.resize(0x10000, 0xFF);
        set.opcodes = set.program;
        machine = std::make_unique<quillmar::Machine>(set);
    }
};

void RunFrames(benchmark::State& state, quillmar::RunMode mode, uint32_t layerMask, bool arcadeTiming) {
    BusyBoard board;
    quillmar::Machine& m = *board.machine;
    m.cpuMode = mode;
    m.renderer.layerMask = layerMask;
    m.arcadeTiming = arcadeTiming;
    m.m68k.waitStates = arcadeTiming ? 1 : 0;
    for (auto _ : state) {
        m.RunFrame();
        m.samples.clear();  // the front end drains them every frame
    }
    benchmark::DoNotOptimize(m.workRam.data());
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) / kBoardFramesPerSecond, benchmark::Counter::kIsRate);
    state.counters["instructions_per_frame"] = double(m.m68k.interpreted) / double(state.iterations());
}

// Headless and without a picture: every layer off, so the frame is the processors,
// the scheduler and the sound side.
void BM_RunFrameHeadless(benchmark::State& state) { RunFrames(state, quillmar::RunMode::Interp, 0, false); }
void BM_RunFrameHeadlessArcadeTiming(benchmark::State& state) { RunFrames(state, quillmar::RunMode::Interp, 0, true); }
void BM_RunFrameHeadlessBlocks(benchmark::State& state) { RunFrames(state, quillmar::RunMode::Blocks, 0, false); }
// With every layer composed into the frame buffer.
void BM_RunFrameWithLayers(benchmark::State& state) { RunFrames(state, quillmar::RunMode::Interp, 15, false); }

// A real frame with run-ahead of n look-ahead frames after it, as the front
// end runs it: a whole-board save, n frames, a load. Against n = 0 this is
// what the run_ahead feature costs a frame.
void BM_RunFrameRunAhead(benchmark::State& state) {
    BusyBoard board;
    quillmar::Machine& m = *board.machine;
    m.renderer.layerMask = 15;
    const int32_t frames = int32_t(state.range(0));
    port::LookAhead lookAhead;
    for (auto _ : state) {
        m.RunFrame();
        if (frames > 0) lookAhead.Run(m, nullptr, frames, [&] { m.RunFrame(); });
        m.samples.clear();
    }
    benchmark::DoNotOptimize(m.workRam.data());
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) / kBoardFramesPerSecond, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_RunFrameRunAhead)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFrameHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFrameHeadlessArcadeTiming)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFrameHeadlessBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFrameWithLayers)->Unit(benchmark::kMillisecond);
