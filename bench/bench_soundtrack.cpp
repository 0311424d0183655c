// The custom soundtrack: one emulated frame of a song at 48 kHz from each
// decoder, and a jump within a three-minute MP3 (a state load or the
// soundtrack switched on mid-song) and what opening it costs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "soundtrack/soundtrack.h"

namespace {

void Frame(benchmark::State& state, const char* file) {
    port::Soundtrack st;
    st.tracks.resize(1);
    st.tracks[0].path = std::string(SOUNDTRACK_FIXTURES) + "/" + file;
    quillmar::MusicState music;
    music.song = 0;
    music.startCount = 1;
    std::vector<float> out;
    uint32_t frame = 0;
    for (auto _ : state) {
        music.framesSinceStart = ++frame;
        st.RenderSongs(music, out);
        benchmark::DoNotOptimize(out.data());
    }
    if (!st.decoder) state.SkipWithError("the song does not open");
    state.counters["x_realtime"] =
        benchmark::Counter(double(state.iterations()) / port::kBoardFrameRate, benchmark::Counter::kIsRate);
}

void BM_FrameWav(benchmark::State& state) { Frame(state, "bench.wav"); }
void BM_FrameFlac(benchmark::State& state) { Frame(state, "bench.flac"); }
void BM_FrameVorbis(benchmark::State& state) { Frame(state, "bench.ogg"); }
void BM_FrameMp3(benchmark::State& state) { Frame(state, "bench.mp3"); }
BENCHMARK(BM_FrameWav);
BENCHMARK(BM_FrameFlac);
BENCHMARK(BM_FrameVorbis);
BENCHMARK(BM_FrameMp3);

// Each call lands a minute and a half from the last: a seek, forward or back.
void BM_JumpMp3(benchmark::State& state) {
    port::Soundtrack st;
    st.tracks.resize(1);
    st.tracks[0].path = std::string(SOUNDTRACK_FIXTURES) + "/long.mp3";
    quillmar::MusicState music;
    music.song = 0;
    music.startCount = 1;
    std::vector<float> out;
    const uint32_t at[2] = {uint32_t(40 * port::kBoardFrameRate), uint32_t(130 * port::kBoardFrameRate)};
    int i = 0;
    for (auto _ : state) {
        music.framesSinceStart = at[i ^= 1];
        st.RenderSongs(music, out);
    }
    if (!st.decoder || st.ended) state.SkipWithError("the jump failed");
}
BENCHMARK(BM_JumpMp3)->Unit(benchmark::kMillisecond);

// Opening the three-minute MP3 (at a song's start): its frame index is read then.
void BM_OpenMp3(benchmark::State& state) {
    const std::string path = std::string(SOUNDTRACK_FIXTURES) + "/long.mp3";
    for (auto _ : state) {
        auto decoder = port::OpenDecoder(path);
        if (!decoder) state.SkipWithError("the song does not open");
        benchmark::DoNotOptimize(decoder.get());
    }
}
BENCHMARK(BM_OpenMp3)->Unit(benchmark::kMillisecond);

}  // namespace
