// The set's game program in a window (SDL's dummy video driver) with the
// custom soundtrack on, its sound going to SDL's disk audio driver: what the
// device played must carry the files. Both of the set's songs get a file, so
// with the soundtrack on the board itself plays no music at all; the sounds
// that remain are the same in both runs, and all the difference is the files'.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/frontend/game_process.h"
#include "tests/testset/test_set.h"

namespace {
namespace fs = std::filesystem;

// Mean square of the device's output: the disk driver writes the device's
// format, 16-bit stereo as SDL opens it for the board's stream.
double MeanSquare(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    double sum = 0;
    for (int16_t s : samples) sum += double(s) * s;
    return samples.empty() ? -1 : sum / double(samples.size());
}

TEST(SoundtrackWindow, TheSecondStreamReachesTheDevice) {
    const fs::path dir = fs::path(::testing::TempDir()) / "soundtrack_window";
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir / "music");
    fs::copy_file(fs::path(SOUNDTRACK_FIXTURES) / "tone.wav", dir / "music" / "Title.wav");
    fs::copy_file(fs::path(SOUNDTRACK_FIXTURES) / "tone.wav", dir / "music" / "0x303.wav");
    double level[2] = {};
    for (int on = 0; on < 2; ++on) {
        const fs::path raw = dir / ("device" + std::to_string(on) + ".raw");
        port::test::ProcessResult r = port::test::RunProgram(
            GAME_PROGRAM,
            {"--rom", quillmar::TestSetFolder(), "--frames", "90", "--features",
             on ? "custom_soundtrack=1" : "custom_soundtrack=0", "--soundtrack", (dir / "music").string()},
            {{"SDL_VIDEO_DRIVER", "dummy"},
             {"SDL_AUDIO_DRIVER", "disk"},
             {"SDL_AUDIO_DISK_OUTPUT_FILE", raw.c_str()},
             {"QUILLMAR_AUDIO_LOG", nullptr}});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("Audio"), std::string::npos) << r.err;
        level[on] = MeanSquare(raw);
        ASSERT_GE(level[on], 0) << "the disk driver wrote nothing";
    }
    // The files' tones are 0.707 of full scale (mean square 2.7e8) for most of
    // the run; a tenth of that level for a third of it is 1e6.
    EXPECT_GT(level[1] - level[0], 1e6) << "on " << level[1] << ", off " << level[0];
    fs::remove_all(dir, ignored);
}

}  // namespace
