// Frames of the synthetic set driven the way the frame stepping drives them
// (inputs, state load before the frame, state save and hash line after it,
// then run-ahead): run-ahead changes nothing but the picture, runs repeat
// byte for byte, and a run taken up from a state file goes on exactly as the
// run that saved it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "port/run/frame_hash.h"
#include "port/run/frame_scripts.h"
#include "port/run/run_ahead.h"
#include "port/run/state_file.h"
#include "tests/port_run/test_set_board.h"

namespace quillmar {

static const char* ModeName(RunMode mode) {
    switch (mode) {
        case RunMode::Interp: return "Interp";
        case RunMode::Blocks: return "Blocks";
        case RunMode::Native: return "Native";
        case RunMode::Check: return "Check";
    }
    return "?";
}

// GoogleTest and CTest name each case by the modes' names.
static void PrintTo(RunMode mode, std::ostream* out) { *out << ModeName(mode); }

}  // namespace quillmar

namespace port_test {
namespace {

struct RunOptions {
    int32_t runAhead = 0;
    uint64_t frames = 360;
    uint64_t autoSeed = 11;   // made-up players; 0: none
    uint64_t inputsFrom = 0;  // their words reach the game from this frame on
    RunMode mode = RunMode::Interp;
    std::string saveAt300;  // file written after 300 frames
    std::string loadAt300;  // file read before frame 300 (after 300 frames)
};

struct RunResult {
    std::vector<std::string> hashLines;  // line i: after i + 1 frames
    std::vector<int16_t> sound;
    std::vector<uint32_t> lastPicture;
};

RunResult RunFrames(const RunOptions& o) {
    RunResult r;
    auto m = NewBoard();
    m->cpuMode = m->z80Mode = o.mode;
    port::LookAhead runAhead;
    uint64_t autoState = o.autoSeed * 0x9E3779B97F4A7C15ull + 0x01234567;
    uint16_t words[4] = {};
    for (uint64_t f = 0; f < o.frames; ++f) {
        if (o.autoSeed) port::AdvanceAutoPlayers(autoState, words, 2);
        m->player1 = f >= o.inputsFrom ? words[0] : 0;
        m->player2 = f >= o.inputsFrom ? words[1] : 0;
        std::string error;
        if (f == 300 && !o.loadAt300.empty()) {
            EXPECT_TRUE(port::LoadStateFile(*m, nullptr, o.loadAt300, error)) << error;
        }
        m->RunFrame();
        if (f + 1 == 300 && !o.saveAt300.empty()) {
            EXPECT_TRUE(port::SaveStateFile(*m, nullptr, o.saveAt300, error)) << error;
        }
        char line[32];
        std::snprintf(line, sizeof line, "%llu %08x", static_cast<unsigned long long>(f + 1),
                      port::FrameHash(*m, false, false));
        r.hashLines.push_back(line);
        if (o.runAhead > 0) runAhead.Run(*m, nullptr, o.runAhead, [&] { m->RunFrame(); });
        r.sound.insert(r.sound.end(), m->samples.begin(), m->samples.end());
        m->samples.clear();
    }
    r.lastPicture.assign(m->frameBuffer.begin(), m->frameBuffer.begin() + 384 * 224);
    return r;
}

TEST(RunAhead, OneOrTwoFramesChangeNeitherHashesNorSoundNorSavedStates) {
    TempDir dir;
    RunOptions plain;
    plain.saveAt300 = dir.File("plain.bin");
    const RunResult none = RunFrames(plain);
    ASSERT_EQ(none.hashLines.size(), 360u);
    EXPECT_EQ(none.sound.size() % 2, 0u);
    EXPECT_GT(none.sound.size(), 360u * 2 * 400);
    for (int32_t n : {1, 2}) {
        RunOptions ahead = plain;
        ahead.runAhead = n;
        ahead.saveAt300 = dir.File("ahead" + std::to_string(n) + ".bin");
        const RunResult r = RunFrames(ahead);
        EXPECT_EQ(r.hashLines, none.hashLines) << n;
        EXPECT_TRUE(r.sound == none.sound) << n;
        EXPECT_TRUE(ReadAll(ahead.saveAt300) == ReadAll(plain.saveAt300)) << n;
    }
}

// The picture left by run-ahead is the one the game shows n frames later
// when the inputs stay as they are; the game itself stays at its frame.
TEST(RunAhead, ThePictureIsTheOneTwoFramesFurtherOn) {
    auto m = NewBoard();
    auto later = NewBoard();
    m->player1 = later->player1 = 0x1;  // right, held: the program scrolls by it
    for (int f = 0; f < 100; ++f) {
        m->RunFrame();
        later->RunFrame();
    }
    const std::vector<uint32_t> realPicture = m->frameBuffer;
    port::LookAhead runAhead;
    runAhead.Run(*m, nullptr, 2, [&] { m->RunFrame(); });
    later->RunFrame();
    later->RunFrame();
    EXPECT_TRUE(m->frameBuffer == later->frameBuffer);
    EXPECT_FALSE(m->frameBuffer == realPicture);
    EXPECT_EQ(m->frameCount, 100u);
}

TEST(RunAhead, TwoRunsAreByteIdentical) {
    const RunResult a = RunFrames({});
    const RunResult b = RunFrames({});
    EXPECT_EQ(a.hashLines, b.hashLines);
    EXPECT_TRUE(a.sound == b.sound);
    // And the made-up players reach the game: without them the log differs.
    RunOptions still;
    still.autoSeed = 0;
    EXPECT_NE(RunFrames(still).hashLines, a.hashLines);
}

// The mode of the run that saves, then of the run that loads.
class SplitRun : public ::testing::TestWithParam<std::pair<RunMode, RunMode>> {};

// Run B has no input for its first 300 frames, then loads the state run A
// saved there and gets A's inputs: from frame 301 on both logs agree, so the
// state holds everything the board's future depends on.
TEST_P(SplitRun, ALoadAtFrame300GoesOnAsTheRunThatSavedIt) {
    TempDir dir;
    RunOptions a;
    a.mode = GetParam().first;
    a.saveAt300 = dir.File("at300.bin");
    const RunResult ra = RunFrames(a);
    RunOptions b;
    b.mode = GetParam().second;
    b.loadAt300 = a.saveAt300;
    b.inputsFrom = 300;
    const RunResult rb = RunFrames(b);
    ASSERT_NE(ra.hashLines[299], rb.hashLines[299]) << "B's history must differ from A's";
    for (size_t i = 300; i < ra.hashLines.size(); ++i) ASSERT_EQ(rb.hashLines[i], ra.hashLines[i]) << i;
    const size_t tail = 40 * 806;  // about the last 40 frames of sound
    EXPECT_TRUE(std::equal(ra.sound.end() - tail, ra.sound.end(), rb.sound.end() - tail));
}

INSTANTIATE_TEST_SUITE_P(Modes, SplitRun,
                         ::testing::Values(std::pair{RunMode::Interp, RunMode::Interp},
                                           std::pair{RunMode::Blocks, RunMode::Blocks},
                                           std::pair{RunMode::Interp, RunMode::Blocks}),
                         [](const auto& info) {
                             return std::string(quillmar::ModeName(info.param.first)) + "Then" +
                                    quillmar::ModeName(info.param.second);
                         });

}  // namespace
}  // namespace port_test
