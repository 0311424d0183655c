// Whole headless runs of the synthetic set through the Port, with the options
// a user gives: run-ahead that nobody can see in the logs, dumps or states, a
// run taken up from another's state at frame 300, movies recorded and played
// back, scripted keys, and files that cannot be loaded.
#include <gtest/gtest.h>

#include <functional>

#include "port/run/entries_file.h"
#include "port/run/headless_run.h"
#include "port/run/movie_file.h"
#include "port/run/port.h"
#include "port/settings/feature_values.h"
#include "tests/port_run/test_set_board.h"
#include "tests/port_run/test_set_port.h"

namespace port_test {
namespace {

struct RunOutput {
    int code = -1;
    std::string err;
    uint64_t frames = 0;
    uint64_t ticks = 0;
    size_t z80Writes = 0;  // the sound check's writes still to compare
    size_t driverWrites = 0;
};

// A prepared Port over the synthetic set, run headless to its end and finished.
RunOutput RunPort(const std::function<void(port::Options&)>& set) {
    RunOutput out;
    const std::unique_ptr<port::Port> p = PreparedPort(set);
    if (!p) return out;
    ::testing::internal::CaptureStderr();
    out.code = port::RunHeadless(*p);
    if (!p->Finish() && out.code == 0) out.code = 1;
    out.err = ::testing::internal::GetCapturedStderr();
    out.frames = p->frameCount;
    out.ticks = p->tickCount;
    out.z80Writes = p->machine->z80Writes.size();
    out.driverWrites = p->machine->driverWrites.size();
    return out;
}

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    const std::string text = ReadText(path);
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

TEST(PortRun, RunAheadChangesNoHashLogAudioDumpOrSavedState) {
    TempDir dir;
    auto run = [&](int n) {
        const std::string tag = std::to_string(n);
        const RunOutput out = RunPort([&](port::Options& o) {
            o.frames = 330;
            o.autoInput = 1;
            o.autoSeed = 5;
            o.features = "run_ahead=" + tag;
            o.hashLog = dir.File("h" + tag + ".log");
            o.audioDump = dir.File("a" + tag + ".wav");
            o.stateSave = "300:" + dir.File("s" + tag + ".bin");
        });
        EXPECT_EQ(out.code, 0);
        EXPECT_EQ(out.frames, 330u);
    };
    for (int n : {0, 1, 2}) run(n);
    const std::vector<std::string> log = Lines(dir.File("h0.log"));
    ASSERT_EQ(log.size(), 330u);
    EXPECT_EQ(log[0].substr(0, 2), "1 ");
    EXPECT_EQ(log[0].size(), 10u);
    const std::vector<uint8_t> wav = ReadAll(dir.File("a0.wav"));
    ASSERT_GT(wav.size(), 44u + 330u * 4 * 400);
    for (const char* n : {"1", "2"}) {
        EXPECT_EQ(ReadText(dir.File(std::string("h") + n + ".log")), ReadText(dir.File("h0.log"))) << n;
        EXPECT_TRUE(ReadAll(dir.File(std::string("a") + n + ".wav")) == wav) << n;
        EXPECT_TRUE(ReadAll(dir.File(std::string("s") + n + ".bin")) == ReadAll(dir.File("s0.bin"))) << n;
    }
}

TEST(PortRun, ARecordedMovieReplaysToTheSameHashLog) {
    TempDir dir;
    RunPort([&](port::Options& o) {
        o.frames = 200;
        o.autoInput = 1;
        o.autoSeed = 21;
        o.record = dir.File("m.txt");
        o.hashLog = dir.File("rec.log");
    });
    const std::vector<std::string> movie = Lines(dir.File("m.txt"));
    ASSERT_GT(movie.size(), 10u);
    EXPECT_EQ(movie[0], port::kMovieHeader);
    RunPort([&](port::Options& o) {
        o.frames = 200;
        o.movie = dir.File("m.txt");
        o.hashLog = dir.File("play.log");
    });
    EXPECT_EQ(ReadText(dir.File("play.log")), ReadText(dir.File("rec.log")));
}

TEST(PortRun, NobodyPressingAnythingRecordsOneLine) {
    TempDir dir;
    RunPort([&](port::Options& o) {
        o.frames = 30;
        o.record = dir.File("m.txt");
    });
    EXPECT_EQ(ReadText(dir.File("m.txt")), std::string(port::kMovieHeader) + "\n0 0000 0000\n");
}

// B plays other inputs for 300 frames, then loads the state A saved there and
// gets A's inputs: from frame 301 on both logs agree line for line.
TEST(PortRun, ARunTakenUpAtFrame300GoesOnAsTheRunThatSavedIt) {
    TempDir dir;
    RunPort([&](port::Options& o) {
        o.frames = 400;
        o.autoInput = 1;
        o.autoSeed = 77;
        o.record = dir.File("a.txt");
        o.hashLog = dir.File("a.log");
        o.stateSave = "300:" + dir.File("at300.bin");
    });
    port::InputTable a, b;
    ASSERT_TRUE(port::ReadMovie(a, dir.File("a.txt")));
    b[0] = port::InputPair{0x0F, 0x30};
    auto held = a.upper_bound(300);
    b[300] = std::prev(held)->second;
    b.insert(held, a.end());
    ASSERT_TRUE(port::WriteMovie(dir.File("b.txt"), b));
    RunPort([&](port::Options& o) {
        o.frames = 400;
        o.movie = dir.File("b.txt");
        o.hashLog = dir.File("b.log");
        o.stateLoad = "300:" + dir.File("at300.bin");
    });
    const std::vector<std::string> la = Lines(dir.File("a.log")), lb = Lines(dir.File("b.log"));
    ASSERT_EQ(la.size(), 400u);
    ASSERT_EQ(lb.size(), 400u);
    EXPECT_NE(la[299], lb[299]);
    for (size_t i = 300; i < 400; ++i) ASSERT_EQ(lb[i], la[i]) << "frame " << i + 1;
}

// A state the player loads while the game is stopped shows its own frame at
// once: the picture of the frame it was saved at, and that frame's number.
TEST(PortRun, AStateLoadedWhileStoppedShowsItsFrameAtOnce) {
    TempDir dir;
    auto p = PreparedPort([](port::Options&) {});
    ASSERT_TRUE(p);
    while (p->frameCount < 120) p->Tick();
    std::string error;
    ASSERT_TRUE(p->SaveState(dir.File("s.bin"), error)) << error;
    const std::vector<uint32_t> saved = p->machine->frameBuffer;
    while (p->frameCount < 150) p->Tick();
    ASSERT_NE(p->machine->frameBuffer, saved);
    p->Command('p', 0);  // stopped: no frame runs to draw it
    ASSERT_TRUE(p->stopped);
    ASSERT_TRUE(p->LoadStateShown(dir.File("s.bin"), error)) << error;
    EXPECT_EQ(p->frameCount, 120u);
    EXPECT_EQ(p->machine->frameBuffer, saved);
    std::vector<uint32_t> picture;
    p->Picture(picture);
    EXPECT_TRUE(std::equal(picture.begin(), picture.begin() + 384 * 200, saved.begin()));
}

// Headless, a script would go on to compare the wrong runs: the run ends at
// the frame of the load, failed, with its outputs finished.
TEST(PortRun, AStateThatCannotBeLoadedEndsAHeadlessRunFailed) {
    TempDir dir;
    WriteText(dir.File("bad.bin"), "5XVR\x07");
    RunPort([&](port::Options& o) {
        o.frames = 60;
        o.autoInput = 1;
        o.hashLog = dir.File("plain.log");
    });
    for (const char* file : {"bad.bin", "missing.bin"}) {
        const RunOutput out = RunPort([&](port::Options& o) {
            o.frames = 60;
            o.autoInput = 1;
            o.hashLog = dir.File("load.log");
            o.stateLoad = "20:" + dir.File(file);
        });
        const std::string expected = std::string(file) == "bad.bin"
                                         ? dir.File(file) + " is cut short: the file ends before the state does\n"
                                         : "cannot read " + dir.File(file) + "\n";
        EXPECT_EQ(out.err, expected);
        EXPECT_EQ(out.code, 1) << file;
        EXPECT_EQ(out.frames, 20u) << file;
        const std::vector<std::string> plain = Lines(dir.File("plain.log"));
        ASSERT_EQ(plain.size(), 60u);
        EXPECT_EQ(Lines(dir.File("load.log")), std::vector<std::string>(plain.begin(), plain.begin() + 20)) << file;

        // A player in a window goes on playing, the board as it was.
        const RunOutput played = RunPort([&](port::Options& o) {
            o.frames = 60;
            o.autoInput = 1;
            o.headless = 0;
            o.hashLog = dir.File("window.log");
            o.stateLoad = "20:" + dir.File(file);
        });
        EXPECT_EQ(played.code, 0) << file;
        EXPECT_EQ(played.err, expected);
        EXPECT_EQ(ReadText(dir.File("window.log")), ReadText(dir.File("plain.log"))) << file;
    }
}

TEST(PortRun, StoppedByKeysWithNoLaterKeyTheRunEndsWithALine) {
    RunOutput out = RunPort([](port::Options& o) {
        o.frames = 100;
        o.keys = "0:p";
    });
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.frames, 0u);
    EXPECT_EQ(out.err, "stopped at frame 0 by --keys with no later key: the run ends here\n");

    // Stopped at tick 0, a frame on at ticks 2 and 3, and nothing after.
    out = RunPort([](port::Options& o) {
        o.frames = 100;
        o.keys = "0:p,2:o,3:o";
    });
    EXPECT_EQ(out.frames, 2u);
    EXPECT_EQ(out.ticks, 5u);
    EXPECT_EQ(out.err, "stopped at frame 2 by --keys with no later key: the run ends here\n");

    // Going again at a later tick: the run reaches its limit.
    out = RunPort([](port::Options& o) {
        o.frames = 10;
        o.keys = "0:p,6:p";
    });
    EXPECT_EQ(out.frames, 10u);
    EXPECT_EQ(out.ticks, 16u);
    EXPECT_EQ(out.err, "");
}

TEST(PortRun, SlowerFromTick5AFrameRunsEverySecondTick) {
    const RunOutput out = RunPort([](port::Options& o) {
        o.frames = 9;
        o.keys = "5:-";
    });
    // Ticks 0-4 run a frame each; from tick 5 on, ticks 5, 7, 9 and 11 do.
    EXPECT_EQ(out.frames, 9u);
    EXPECT_EQ(out.ticks, 12u);
}

TEST(PortRun, AFeatureSetByAKeyTakesEffect) {
    port::ClearFeaturesForTest();
    auto p = std::make_unique<port::Port>();
    p->options.rom = TestSetFolder();
    p->options.cpu = "interp";
    p->options.keys = "3:frun_ahead=2,4:frun_ahead";
    std::string error;
    ASSERT_TRUE(p->Prepare(error)) << error;
    for (int i = 0; i < 3; ++i) p->Tick();
    EXPECT_EQ(port::FeatureValue("run_ahead"), 0);
    p->Tick();
    EXPECT_EQ(port::FeatureValue("run_ahead"), 2);
    p->Tick();  // without '=' nothing happens
    EXPECT_EQ(port::FeatureValue("run_ahead"), 2);
}

TEST(PortRun, ScreenshotsEveryNFrames) {
    TempDir dir;
    RunPort([&](port::Options& o) {
        o.frames = 130;
        o.shotEvery = 60;
        o.shotPrefix = dir.File("shot_");
    });
    EXPECT_GT(ReadAll(dir.File("shot_000060.png")).size(), 100u);
    EXPECT_GT(ReadAll(dir.File("shot_000120.png")).size(), 100u);
    EXPECT_EQ(ReadAll(dir.File("shot_000061.png")).size(), 0u);
}

// Look-ahead frames would leave their chip writes in the lists the check
// compares, where the real frames' writes would then meet them twice, and the
// check would end the process.
TEST(PortRun, TheSoundCheckRunsNoRunAhead) {
    TempDir dir;
    RunOutput outs[2];
    for (const char* n : {"0", "2"}) {
        const RunOutput out = outs[n[0] == '2'] = RunPort([&](port::Options& o) {
            o.frames = 6;
            o.sound = "check";
            o.autoInput = 1;
            o.features = std::string("run_ahead=") + n;
            o.hashLog = dir.File(std::string("c") + n + ".log");
        });
        EXPECT_EQ(out.code, 0);
    }
    EXPECT_EQ(ReadText(dir.File("c2.log")), ReadText(dir.File("c0.log")));
    EXPECT_EQ(outs[1].driverWrites, outs[0].driverWrites);
    EXPECT_EQ(outs[1].z80Writes, outs[0].z80Writes);
}

TEST(PortRun, EntriesAreWrittenAtTheEnd) {
    TempDir dir;
    const RunOutput out = RunPort([&](port::Options& o) {
        o.frames = 5;
        o.recordEntries = dir.File("entries.txt");
    });
    EXPECT_EQ(ReadText(dir.File("entries.txt")).rfind(port::kEntriesHeader, 0), 0u);
    EXPECT_NE(out.err.find("entries: "), std::string::npos);
    EXPECT_NE(ReadText(dir.File("entries.txt.z80")).size(), 0u);
}

// These builds have no song list: the music test starts nothing and ends the
// run at the first frame from 600 on at which the sound program takes commands.
TEST(PortRun, TheMusicTestWithNoSongsEndsTheRunAtFrame600) {
    ::testing::internal::CaptureStdout();
    const RunOutput out = RunPort([](port::Options& o) {
        o.frames = 2000;
        o.musicTest = 10;
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(out.code, 0);
    EXPECT_GE(out.frames, 600u);
    EXPECT_LT(out.frames, 700u);
}

// The synthetic sound program has no instrument banks where the test looks for them.
TEST(PortRun, TheSoundTestSwitchesItselfOffWithOneLine) {
    const RunOutput out = RunPort([](port::Options& o) {
        o.frames = 500;
        o.soundTestSeed = 5;
    });
    EXPECT_EQ(out.frames, 500u);
    EXPECT_EQ(out.err, "sound test: the sound program's tables lie outside its 65536 bytes; no sound test\n");
}

}  // namespace
}  // namespace port_test
