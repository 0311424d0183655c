// Loading a ROM set: the whole synthetic set from a folder and from a zip, and
// the two passes over a whole program and graphics region.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/romset/key_file.h"
#include "core/romset/rom_loader.h"
#include "tests/testset/test_set.h"

namespace quillmar {
namespace {

void LoadFrom(benchmark::State& state, const std::string& path) {
    RomManifest manifest = ManifestFromProfile(TestSetProfile());
    size_t bytes = 0;
    for (auto _ : state) {
        RomSet set;
        std::string message;
        if (!LoadRomSet(path, manifest, set, message)) state.SkipWithError(message.c_str());
        bytes = set.program.size() + set.graphics.size() + set.z80.size() + set.qsound.size();
        benchmark::DoNotOptimize(set.graphics.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_LoadSetFromFolder(benchmark::State& state) { LoadFrom(state, TestSetFolder()); }
void BM_LoadSetFromZip(benchmark::State& state) { LoadFrom(state, TestSetZip()); }

// A program ROM of 4 MB, all of it in the range.
void BM_DecipherProgram(benchmark::State& state) {
    const size_t n = 2 * 1024 * 1024;
    std::vector<uint16_t> in(n), out(n);
    for (size_t i = 0; i < n; ++i) in[i] = uint16_t(i * 2654435761u);
    const uint32_t key[2] = {0x5A17C3E9, 0x2B8D4F61};
    for (auto _ : state) {
        DecipherProgram(in.data(), out.data(), n, key, 0, uint32_t(n), ProgramCipher::Test);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n * 2));
}

void BM_UnshuffleGraphicsBlock(benchmark::State& state) {
    std::vector<uint8_t> block(2 * 1024 * 1024, 0x5A);
    for (auto _ : state) {
        UnshuffleGraphics(block.data(), block.size() / 8);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(block.size()));
}

BENCHMARK(BM_LoadSetFromFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSetFromZip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecipherProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnshuffleGraphicsBlock)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmar
