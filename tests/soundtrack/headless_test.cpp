// The set's game program with the custom soundtrack on: its 68000 program
// starts song 0 at frame 0, which a file of ours replaces; the dump must hold
// that file's samples from the song's start on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/machine/board_timing.h"
#include "soundtrack/decoder.h"
#include "soundtrack/rate_converter.h"
#include "tests/frontend/game_process.h"
#include "tests/testset/test_set.h"

namespace {
namespace fs = std::filesystem;

std::vector<char> Bytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The float samples of a dump: its header as the WAV rules build it for
// float (a format chunk with its extension size, a fact chunk), then data.
std::vector<float> DumpSamples(const std::vector<char>& wav, uint32_t& rate) {
    auto le32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, wav.data() + at, 4);
        return v;
    };
    EXPECT_GE(wav.size(), 58u);
    if (wav.size() < 58) return {};
    EXPECT_EQ(std::string(wav.data() + 36, 2), std::string("\0\0", 2));  // no extension
    EXPECT_EQ(std::string(wav.data() + 38, 4), "fact");
    EXPECT_EQ(std::string(wav.data() + 50, 4), "data");
    uint16_t format;
    std::memcpy(&format, wav.data() + 20, 2);
    EXPECT_EQ(format, 3);
    rate = le32(24);
    std::vector<float> samples(le32(54) / 4);
    EXPECT_EQ(wav.size(), 58 + samples.size() * 4);
    EXPECT_EQ(le32(46), samples.size() / 2);
    std::memcpy(samples.data(), wav.data() + 58, std::min(samples.size() * 4, wav.size() - 58));
    return samples;
}

#ifndef _WIN32
// What sox says reading the file, standard error included.
std::string SoxSays(const fs::path& wav) {
    std::string said;
    if (std::FILE* p = popen(("sox \"" + wav.string() + "\" -n stat 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) said += buffer;
        pclose(p);
    }
    return said;
}
#endif

uint64_t Target(uint64_t frames) { return uint64_t(44100 / quillmar::kFramesPerSecond * double(frames)); }

// The frame in which the log says a replaced song started.
uint64_t StartFrame(const std::string& err, const char* song) {
    const std::string mark = std::string(" music (file) ") + song;
    size_t at = err.find(mark);
    if (at == std::string::npos) return 0;
    size_t begin = err.rfind("soundtrack: frame ", at) + std::strlen("soundtrack: frame ");
    return std::stoull(err.substr(begin, at - begin));
}

TEST(SoundtrackHeadless, DumpHoldsEachFileFromItsSongsStart) {
    const fs::path dir = fs::path(::testing::TempDir()) / "soundtrack_headless";
    std::error_code ignored;  // wine may hold a finished child's files a moment longer
    fs::remove_all(dir, ignored);
    fs::create_directories(dir / "music");
    fs::copy_file(fs::path(SOUNDTRACK_FIXTURES) / "tone.wav", dir / "music" / "Title.wav");  // song 0x101 by name
    fs::copy_file(fs::path(SOUNDTRACK_FIXTURES) / "mono.wav", dir / "music" / "0x303.wav");  // song 0x303 by number
    const fs::path dump = dir / "dump.wav";
    const uint64_t frames = 60;
    port::test::ProcessResult r = port::test::RunProgram(
        GAME_PROGRAM,
        {"--rom", quillmar::TestSetFolder(), "--headless", "--frames", std::to_string(frames), "--features",
         "custom_soundtrack=1", "--soundtrack", (dir / "music").string(), "--soundtrack-dump", dump.string()},
        {{"QUILLMAR_SOUNDTRACK_LOG", "1"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.FirstErrorLine(), "soundtrack: 2 songs from " + (dir / "music").string());
    const uint64_t first = StartFrame(r.err, "0101"), second = StartFrame(r.err, "0303");
    ASSERT_GT(first, 0u) << r.err;
    ASSERT_GT(second, first) << r.err;

    std::vector<char> songs = Bytes(dir / "music" / "songs.txt");
    const std::string list(songs.begin(), songs.end());
    EXPECT_NE(list.find("\nTitle                  101  the set's first song\n"), std::string::npos) << list;
    EXPECT_NE(list.find("\nStage                  303  the set's second song (played once)\n"), std::string::npos);

    uint32_t rate = 0;
    const std::vector<float> got = DumpSamples(Bytes(dump), rate);
    ASSERT_EQ(rate, 44100u);
#ifndef _WIN32
    // Read by a tool as it is: no warning, the length it holds.
    const std::string said = SoxSays(dump);
    EXPECT_EQ(said.find("WARN"), std::string::npos) << said;
    EXPECT_NE(said.find("Length (seconds):"), std::string::npos) << said;
#endif

    auto title = port::OpenDecoder((dir / "music" / "Title.wav").string());
    auto stage = port::OpenDecoder((dir / "music" / "0x303.wav").string());
    ASSERT_TRUE(title && stage);
    std::vector<float> a(2 * 44100), b(44100);
    title->Read(a.data(), 44100);
    stage->Read(b.data(), 44100);

    // The dump as the rules build it, frame by frame: a song started in frame
    // f gives Target(k) - Target(k - 1) sample frames in its k-th frame after
    // that, the first ramping up from silence; before each chunk the dump is
    // padded with silence up to the game's clock less the chunk.
    std::vector<float> want;
    for (uint64_t f = 0; f < frames; ++f) {
        if (f < first) continue;
        const bool isFirst = f < second;
        const uint64_t k = f - (isFirst ? first : second) + 1;
        const uint64_t n = Target(k) - Target(k - 1);
        if (want.size() + 2 * n < 2 * Target(f + 1)) want.resize(2 * Target(f + 1) - 2 * n, 0.0f);
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t at = Target(k - 1) + i;
            const float gain = k == 1 ? (float(i + 1) * 1.0f) / float(n) : 1.0f;
            want.push_back(gain * (isFirst ? a[2 * at] : b[at]));
            want.push_back(gain * (isFirst ? a[2 * at + 1] : b[at]));
        }
    }
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "sample " << i / 2;
    fs::remove_all(dir, ignored);
}

// A playlist of one tone made at three rates, dumped: the dump is at the
// first file's rate, and each file keeps its pitch and its length there, with
// no gap between them.
TEST(SoundtrackHeadless, DumpPlaysEachFileAtItsOwnPitchWhateverItsRate) {
    const fs::path dir = fs::path(::testing::TempDir()) / "soundtrack_rates";
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir / "music");
    const int32_t rates[] = {44100, 48000, 22050};
    for (int i = 0; i < 3; ++i)
        fs::copy_file(fs::path(SOUNDTRACK_FIXTURES) / ("tone660_" + std::to_string(rates[i]) + ".wav"),
                      dir / "music" / ("track" + std::to_string(i + 1) + ".wav"));
    const fs::path dump = dir / "dump.wav";
    port::test::ProcessResult r = port::test::RunProgram(
        GAME_PROGRAM,
        {"--rom", quillmar::TestSetFolder(), "--headless", "--frames", "100", "--features", "custom_soundtrack=1",
         "--soundtrack", (dir / "music").string(), "--soundtrack-dump", dump.string()},
        {});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    uint32_t rate = 0;
    const std::vector<float> got = DumpSamples(Bytes(dump), rate);
    ASSERT_EQ(rate, 44100u);

    // The dump keeps the game's clock with silence where the player gave
    // nothing (a file ends its board frame early): left out here, what remains
    // is the three files one after the other. A sine has no two zero samples
    // in a row, silence has a frame's worth.
    std::vector<float> left;
    for (size_t k = 0; k < got.size() / 2;) {
        size_t zeros = 0;
        while (k + zeros < got.size() / 2 && got[2 * (k + zeros)] == 0.0f) ++zeros;
        if (zeros < 4)
            for (size_t z = 0; z < zeros; ++z) left.push_back(0.0f);
        k += zeros;
        if (k < got.size() / 2) left.push_back(got[2 * k++]);
    }
    ASSERT_GT(left.size(), 3 * 22050 + 1000u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rates[i]);
        // 660 upward zero crossings a second, 330 in the file's half second
        // (the window leaves out its edges: 327 whole periods fit in it).
        size_t ups = 0;
        for (size_t k = size_t(i) * 22050 + 50; k < size_t(i + 1) * 22050 - 50; ++k)
            if (left[k - 1] < 0.0f && left[k] >= 0.0f) ++ups;
        EXPECT_NEAR(double(ups), 22000.0 / 44100.0 * 660.0, 1.0);
    }
    // The first file, at the dump's rate, is copied unchanged.
    std::vector<float> files[3];
    for (int i = 0; i < 3; ++i) {
        auto decoder = port::OpenDecoder((dir / "music" / ("track" + std::to_string(i + 1) + ".wav")).string());
        ASSERT_TRUE(decoder);
        ASSERT_EQ(decoder->rate, rates[i]);
        const uint64_t frames = uint64_t(rates[i] / 2);  // half a second
        ASSERT_EQ(decoder->totalFrames, int64_t(frames));
        files[i].resize(2 * frames);
        ASSERT_EQ(decoder->Read(files[i].data(), frames), frames);
    }
    for (size_t k = 0; k < 22050; ++k) ASSERT_EQ(left[k], files[0][2 * k]) << k;

    // The dump as the rules build it, frame by frame: the playlist reads
    // rate / frame rate sample frames of its file, the fraction carried from
    // frame to frame; a file's last frame is short (or empty, when the file
    // ended with the frame before) and the next file starts with the next
    // frame. Each frame's output goes through one converter to the dump's rate
    // (the first file's), after silence up to the game's clock less the frame's
    // output. The playlist starts again where the first file's first frame
    // lands the second time.
    std::vector<float> want, made, chunk;
    port::RateConverter converter;
    size_t file = 0, read = 0, restart = 0, restartFrames = 0;
    double carry = 0.0;
    for (uint64_t frame = 1; frame <= 100; ++frame) {
        const int32_t rate = rates[file];
        const double x = double(rate) / quillmar::kFramesPerSecond + carry;
        const uint64_t n = uint64_t(x);
        carry = x - double(n);
        const bool again = file == 0 && read == 0 && frame > 1;
        const size_t take = std::min(size_t(n), files[file].size() / 2 - read);
        made.assign(files[file].begin() + std::ptrdiff_t(2 * read),
                    files[file].begin() + std::ptrdiff_t(2 * (read + take)));
        read += take;
        if (take < n) file = (file + 1) % 3, read = 0;
        chunk.clear();
        converter.Convert(made.data(), take, rate, 44100, chunk);
        if (want.size() + chunk.size() < 2 * Target(frame)) want.resize(2 * Target(frame) - chunk.size(), 0.0f);
        if (again && take > 0 && restart == 0) restart = want.size() / 2, restartFrames = chunk.size() / 2;
        want.insert(want.end(), chunk.begin(), chunk.end());
    }
    ASSERT_GT(restart, 3u * 22050) << "the playlist never started again";
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "sample " << i / 2;
    // Then the playlist starts again there: that frame's output is the first
    // file's start, unchanged.
    ASSERT_GE(got.size() / 2, restart + restartFrames);
    ASSERT_GT(restartFrames, 700u);
    for (size_t k = 0; k < restartFrames; ++k)
        ASSERT_EQ(got[2 * (restart + k)], files[0][2 * k]) << "from " << restart << ", " << k;
    fs::remove_all(dir, ignored);
}

}  // namespace
