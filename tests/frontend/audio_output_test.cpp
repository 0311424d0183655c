// The window's audio streams on SDL's dummy audio driver: the soundtrack's
// stream opens with its first output and follows the player's rate, both
// streams go silent through their gain, and the queue controller's measure,
// flush and ratio as the stream itself reports them.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/machine/music_state.h"
#include "port/window/audio_output.h"
#include "soundtrack/soundtrack.h"

namespace port {
namespace {

// The rule as the controller states it: +-2 % around 28 ms, 1/d at divisor d.
double ExpectedRatio(double queued, int32_t divisor) {
    return (1.0 + std::clamp((queued - 0.028) * 0.5, -0.02, 0.02)) / divisor;
}

class AudioOutput : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "dummy");
        ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO)) << SDL_GetError();
    }
    void TearDown() override {
        out.Close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Frames of output at the given rate (stereo floats).
    static std::vector<float> Chunk(int32_t frames) { return std::vector<float>(2 * size_t(frames), 0.25f); }
    int32_t StreamRate() const {
        SDL_AudioSpec in{}, device{};
        SDL_GetAudioStreamFormat(out.stream, &in, &device);
        EXPECT_EQ(in.format, SDL_AUDIO_F32LE);
        EXPECT_EQ(in.channels, 2);
        return in.freq;
    }

    SoundtrackOutput out;
};

TEST_F(AudioOutput, OpensWithTheFirstOutputAndFollowsTheRate) {
    out.Push({}, 0, 1, false);
    EXPECT_EQ(out.stream, nullptr) << "no rate, no stream";
    out.Push(Chunk(740), 44100, 1, false);
    ASSERT_NE(out.stream, nullptr) << SDL_GetError();
    SDL_AudioStream* first = out.stream;
    EXPECT_EQ(StreamRate(), 44100);
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(out.stream), 1.0f);
    out.Push(Chunk(805), 48000, 1, false);
    EXPECT_EQ(out.stream, first) << "a new rate changes the stream's format, not the stream";
    EXPECT_EQ(StreamRate(), 48000);
    out.Close();
    EXPECT_EQ(out.stream, nullptr);
    out.Push(Chunk(740), 22050, 1, false);
    ASSERT_NE(out.stream, nullptr);
    EXPECT_EQ(StreamRate(), 22050);
}

TEST_F(AudioOutput, SilencedThroughTheGainAndBackAgain) {
    out.Push(Chunk(740), 44100, 1, true);
    ASSERT_NE(out.stream, nullptr);
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(out.stream), 0.0f);
    out.Push(Chunk(740), 44100, 1, true);
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(out.stream), 0.0f);
    out.Push(Chunk(740), 44100, 1, false);
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(out.stream), 1.0f);

    // The board's stream through the same rule.
    bool given = false;
    SilenceStream(out.stream, true, given);
    EXPECT_TRUE(given);
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(out.stream), 0.0f);
    SDL_SetAudioStreamGain(out.stream, 0.5f);
    SilenceStream(out.stream, true, given);
    EXPECT_FLOAT_EQ(SDL_GetAudioStreamGain(out.stream), 0.5f) << "an unchanged state sets nothing";
}

TEST_F(AudioOutput, QueueMeasuredThrownAwayAndSteered) {
    constexpr int32_t kRate = 48000;
    constexpr int32_t kFrame = 805;  // one emulated frame at 48 kHz
    out.Push(Chunk(kFrame), kRate, 1, false);
    ASSERT_NE(out.stream, nullptr);
    // Nothing drains the queue from here on, so it holds exactly what is put.
    ASSERT_TRUE(SDL_PauseAudioStreamDevice(out.stream));
    struct Case {
        double waitingMs;  // of input, before the frame is pushed
        int32_t divisor;
        bool cleared;
    };
    const Case cases[] = {
        {0, 1, false},   {28, 1, false}, {40, 1, false}, {60, 1, false}, {100, 1, false},
        {110, 1, false}, {111, 1, true}, {50, 2, false}, {60, 2, true},  {20, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.waitingMs << " ms at divisor " << c.divisor);
        SDL_ClearAudioStream(out.stream);
        const int32_t frames = static_cast<int32_t>(c.waitingMs * kRate / 1000);
        const std::vector<float> waiting = Chunk(frames);
        if (frames > 0) ASSERT_TRUE(SDL_PutAudioStreamData(out.stream, waiting.data(), int(waiting.size() * 4)));
        ASSERT_EQ(SDL_GetAudioStreamQueued(out.stream), frames * 8);
        const double queued = frames / double(kRate) * c.divisor;

        out.Push(Chunk(kFrame), kRate, c.divisor, false);
        const int after = SDL_GetAudioStreamQueued(out.stream);
        EXPECT_EQ(after, (c.cleared ? 0 : frames * 8) + kFrame * 8);
        const double expected = ExpectedRatio(c.cleared ? 0.0 : queued, c.divisor);
        EXPECT_FLOAT_EQ(SDL_GetAudioStreamFrequencyRatio(out.stream), static_cast<float>(expected));
    }

    // The board's stream: seconds of its own input, and the flush reported.
    SDL_ClearAudioStream(out.stream);
    const std::vector<float> waiting = Chunk(5600);  // 44,800 bytes: 0.466 s at 96,152 bytes a second
    SDL_PutAudioStreamData(out.stream, waiting.data(), int(waiting.size() * 4));
    const QueueStep board = ControlQueue(out.stream, 96152.0, 1);
    EXPECT_TRUE(board.cleared);
    EXPECT_EQ(board.queued, 0.0);
    EXPECT_EQ(SDL_GetAudioStreamQueued(out.stream), 0);
    SDL_PutAudioStreamData(out.stream, waiting.data(), 4800);  // 50 ms of the board's input
    const QueueStep steady = ControlQueue(out.stream, 96152.0, 1);
    EXPECT_FALSE(steady.cleared);
    EXPECT_DOUBLE_EQ(steady.queued, 4800 / 96152.0);
    EXPECT_DOUBLE_EQ(steady.ratio, ExpectedRatio(4800 / 96152.0, 1));
}

TEST_F(AudioOutput, AStreamThatCannotOpenDropsTheFrameAndTriesAgain) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    testing::internal::CaptureStderr();
    out.Push(Chunk(740), 44100, 1, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.stream, nullptr);
    EXPECT_EQ(err.rfind("Audio (soundtrack): ", 0), 0u) << err;
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_AUDIO));
    out.Push(Chunk(740), 44100, 1, false);
    ASSERT_NE(out.stream, nullptr);
    EXPECT_EQ(StreamRate(), 44100);
}

// A playlist file: `frames` sample frames at `rate`, every sample 0.5.
struct FakeFile {
    int32_t rate;
    uint64_t frames;
};
std::map<std::string, FakeFile> files;

class FakeDecoder : public Decoder {
public:
    explicit FakeDecoder(const FakeFile& f) : left_(f.frames) {
        rate = f.rate;
        channels = 2;
        totalFrames = int64_t(f.frames);
    }
    bool Seek(uint64_t) override { return false; }
    uint64_t Read(float* to, uint64_t frames) override {
        const uint64_t got = std::min(frames, left_);
        std::fill(to, to + 2 * got, 0.5f);
        left_ -= got;
        return got;
    }

private:
    uint64_t left_;
};

std::unique_ptr<Decoder> OpenFake(const std::string& path) {
    auto it = files.find(path);
    return it == files.end() ? nullptr : std::make_unique<FakeDecoder>(it->second);
}

TEST_F(AudioOutput, EachFrameCarriesThePlayersOutputAtItsRate) {
    Soundtrack player;
    player.openDecoder = OpenFake;
    quillmar::MusicState music;
    std::vector<float> chunk;

    // A player with neither songs nor a playlist makes nothing and opens nothing.
    out.Frame(player, music, chunk, 1, false);
    EXPECT_EQ(out.stream, nullptr);

    // The first file ends inside the first frame: that frame keeps its rate, the
    // next frame comes at the second file's.
    files = {{"a.wav", {32000, 100}}, {"b.wav", {48000, 1'000'000}}};
    player.playlist = {"a.wav", "b.wav"};
    out.Frame(player, music, chunk, 1, false);
    ASSERT_NE(out.stream, nullptr);
    EXPECT_EQ(chunk.size(), 200u);
    EXPECT_EQ(StreamRate(), 32000);
    out.Frame(player, music, chunk, 1, false);
    // The playlist carries the first frame's fraction of a sample frame.
    const double first = 32000 / kBoardFrameRate;
    EXPECT_EQ(chunk.size(), 2 * size_t(48000 / kBoardFrameRate + (first - double(uint64_t(first)))));
    EXPECT_EQ(StreamRate(), 48000);
    EXPECT_EQ(chunk[0], 0.5f);
}

}  // namespace
}  // namespace port
