// Time to compose a heavy frame: three tile layers (layer 2 with row scroll)
// and 256 objects of 2 x 2 blocks, all 224 visible lines. The renderer keeps
// lines whose inputs stay, so the still picture costs their checks and the
// palette; the moving one draws every line.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/board_rate.h"
#include "core/video/video_renderer.h"

namespace {

using quillmar::VideoRenderer;

struct HeavyScene {
    std::vector<uint8_t> videoRam = std::vector<uint8_t>(quillmar::kVideoRamSize);
    std::vector<uint8_t> graphics = std::vector<uint8_t>(0x800000 + 0x100000);
    std::vector<uint8_t> objectRam = std::vector<uint8_t>(VideoRenderer::kObjectBankBytes);
    uint16_t regsA[32] = {};
    uint16_t regsB[32] = {};
    uint16_t outputRegs[6] = {};
    std::vector<uint32_t> frame = std::vector<uint32_t>(512 * 224);
    std::unique_ptr<VideoRenderer> renderer = std::make_unique<VideoRenderer>();

    HeavyScene() {
        std::mt19937 rng(1);
        // Graphics with about a quarter of the pens transparent.
        for (size_t i = 0; i < graphics.size(); i += 4) {
            const uint32_t v = rng();
            const uint8_t holes = uint8_t(rng() & rng());
            for (int p = 0; p < 4; ++p) graphics[i + p] = uint8_t(v >> (8 * p)) | holes;
        }
        // Maps at 0x900000, 0x904000, 0x908000; row-scroll table at 0x910000.
        for (int layer = 0; layer < 3; ++layer)
            for (int e = 0; e < 4096; ++e) {
                uint8_t* m = videoRam.data() + 0x4000 * layer + 4 * e;
                const uint16_t code = uint16_t(rng() % (layer == 2 ? 2048 : 8192));
                m[0] = uint8_t(code >> 8), m[1] = uint8_t(code), m[2] = 0, m[3] = uint8_t(rng() & 0x7F);
            }
        for (int i = 0; i < 1024; ++i) {
            const uint16_t shift = uint16_t(rng() % 64);
            videoRam[0x10000 + 2 * i] = uint8_t(shift >> 8), videoRam[0x10001 + 2 * i] = uint8_t(shift);
        }
        regsA[1] = 0x9000, regsA[2] = 0x9040, regsA[3] = 0x9080, regsA[4] = 0x9100;
        regsA[6] = 13, regsA[7] = 5, regsA[8] = 100, regsA[9] = 7, regsA[10] = 300, regsA[11] = 9;
        regsA[17] = 0x000D;                                         // layers 2, 3 on, row scroll on
        regsB[19] = uint16_t(0x000E | 1 << 8 | 2 << 10 | 3 << 12);  // objects, then layers 1, 2, 3
        outputRegs[2] = 0x4321;
        // 256 objects of 2 x 2 blocks over the picture, then the end of the list.
        for (int n = 0; n < 256; ++n) {
            uint8_t* e = objectRam.data() + 8 * n;
            const uint16_t w[4] = {uint16_t((rng() % 8) << 13 | (rng() % 400)), uint16_t(rng() % 240),
                                   uint16_t(rng() % 0x8000), uint16_t(0x1100 | (rng() & 0x7F))};
            for (int i = 0; i < 4; ++i) e[2 * i] = uint8_t(w[i] >> 8), e[2 * i + 1] = uint8_t(w[i]);
        }
        objectRam[8 * 256 + 2] = 0x80;
        renderer->Connect(graphics.data(), graphics.size(), videoRam.data(), regsA, regsB, outputRegs);
        for (uint32_t i = 0; i < VideoRenderer::kPaletteSize; ++i) renderer->palette[i] = rng() & 0xFFFFFF;
        renderer->LatchObjects(objectRam.data());
    }

    void RenderFrame() {
        const int width = 384 + 2 * int(renderer->margin);
        for (int line = 0; line < VideoRenderer::kVisibleLines; ++line)
            renderer->RenderLine(line, frame.data() + size_t(line) * width);
    }
};

// x_realtime: frames composed per CPU second over the board's 59.637 (the
// composing alone); the CPU column is the time a frame.
void RunFrames(benchmark::State& state, HeavyScene& scene) {
    for (auto _ : state) {
        scene.RenderFrame();
        benchmark::DoNotOptimize(scene.frame.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) / bench::kBoardFramesPerSecond, benchmark::Counter::kIsRate);
}

void BM_HeavyFrame(benchmark::State& state) {
    static HeavyScene scene;
    scene.renderer->margin = 0;
    RunFrames(state, scene);
}
BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMillisecond);

void BM_HeavyFrameWideMargin(benchmark::State& state) {
    static HeavyScene scene;
    scene.renderer->margin = 64;
    RunFrames(state, scene);
}
BENCHMARK(BM_HeavyFrameWideMargin)->Unit(benchmark::kMillisecond);

// The same picture with nothing kept from the frame before: every layer
// scrolls a pixel and every object moves a pixel each frame.
void BM_HeavyFrameEverythingMoves(benchmark::State& state) {
    static HeavyScene scene;
    VideoRenderer& r = *scene.renderer;
    r.margin = 0;
    for (auto _ : state) {
        for (int layer = 0; layer < 3; ++layer) ++scene.regsA[6 + 2 * layer];
        for (int n = 0; n < 256; ++n) {
            uint16_t& x = r.objects[4 * n];
            x = uint16_t((x & 0xE000) | ((x + 1) & 0x3FF));
        }
        scene.RenderFrame();
        benchmark::DoNotOptimize(scene.frame.data());
    }
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) / bench::kBoardFramesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeavyFrameEverythingMoves)->Unit(benchmark::kMillisecond);

}  // namespace
