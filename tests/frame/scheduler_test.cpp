// The frame and scanline scheduler on the board, with a program that sleeps in
// STOP so every interrupt is taken on the cycle it is raised.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/run/run_m68k.h"
#include "frame_prog_symbols.h"
#include "tests/frame/board_fixture.h"

namespace {

using frame_test::SetEnvironment;

using frame_test::Board;
using frame_test::TakenInterrupt;
using quillmar::RunMode;

constexpr uint64_t kLine = 1024;

TEST(Scheduler, TheFirstFrameHas240LinesAndNoVblank) {
    Board board("frame_prog.bin");
    auto& taken = board.Spy();
    board->RunFrame();
    EXPECT_EQ(board->scanline, 240);
    EXPECT_EQ(board->frameCount, 1u);
    EXPECT_EQ(board->m68k.cycles, 240 * kLine);
    EXPECT_EQ(board->lineEnd, 240 * kLine);
    EXPECT_TRUE(taken.empty());

    board->RunFrame();  // 262 lines from the VBLANK line
    EXPECT_EQ(board->scanline, 240);
    EXPECT_EQ(board->m68k.cycles, 502 * kLine);
    EXPECT_EQ(taken, (std::vector<TakenInterrupt>{{240 * kLine, 240, 2}}));
    EXPECT_EQ(board.Work32(4), 1u);
}

TEST(Scheduler, VblankOpensEveryLaterFrameAndReloads0x1FFNeverFire) {
    Board board("frame_prog.bin");
    auto& taken = board.Spy();
    for (int frame = 0; frame < 6; ++frame) board->RunFrame();
    std::vector<TakenInterrupt> expected;
    for (uint64_t frame = 1; frame < 6; ++frame) expected.push_back({(240 + 262 * (frame - 1)) * kLine, 240, 2});
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(board.Work32(8), 0u);
}

TEST(Scheduler, TheSpeedFactorScalesEveryLine) {
    Board board("frame_prog.bin");
    board->cpuSpeed = 3;
    auto& taken = board.Spy();
    board->RunFrame();
    board->RunFrame();
    EXPECT_EQ(board->m68k.cycles, 502 * 3 * kLine);
    EXPECT_EQ(taken.front().cycle, 240 * 3 * kLine);
}

// Reload N fires on line N (of every frame that holds line 0 before it),
// 4 x the latched position into the line.
TEST(Scheduler, RasterInterruptOnTheLineAndCycleAsked) {
    const struct {
        uint16_t line;
        uint16_t position;
    } cases[] = {{0, 0}, {1, 5}, {16, 255}, {100, 20}, {239, 128}, {241, 3}, {261, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Board board("frame_prog.bin");
        board->Write16(0x800150, uint16_t(0x8000 | c.line));
        board->Write16(0x80014E, uint16_t(c.position << 1));
        auto& taken = board.Spy();
        board->RunFrame();
        // The first frame's raster is taken once the program has unmasked interrupts.
        EXPECT_EQ(board.Work32(8), c.line < 240 ? 1u : 0u);
        taken.clear();
        board->RunFrame();
        board->RunFrame();

        // Absolute lines since the reset: the second frame is 240-501, the third 502-763.
        std::vector<TakenInterrupt> expected;
        for (uint64_t absolute = c.line + 262; absolute < 764; absolute += 262) {
            if (absolute >= 240) expected.push_back({absolute * kLine + 4 * c.position, c.line, 4});
        }
        if (c.line >= 240) expected.push_back({uint64_t(c.line) * kLine + 4 * c.position, c.line, 4});
        for (uint64_t vblank : {240u, 502u}) expected.push_back({vblank * kLine, 240, 2});
        std::sort(expected.begin(), expected.end(),
                  [](const TakenInterrupt& a, const TakenInterrupt& b) { return a.cycle < b.cycle; });
        EXPECT_EQ(taken, expected);
    }
}

TEST(Scheduler, ACounterLoadedMidFrameCountsFromThere) {
    Board board("frame_prog.bin");
    auto& taken = board.Spy();
    for (int line = 0; line <= 100; ++line) board->RunLine();
    board->Write16(0x800150, 0x8005);  // during line 100, after its count
    for (int line = 101; line < 240; ++line) board->RunLine();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].scanline, 105);
    EXPECT_EQ(taken[0].level, 4);
    // The reload alone does not move the counter.
    Board other("frame_prog.bin");
    auto& none = other.Spy();
    for (int line = 0; line <= 100; ++line) other->RunLine();
    other->Write16(0x800150, 0x0005);
    for (int line = 101; line < 240; ++line) other->RunLine();
    EXPECT_TRUE(none.empty());
}

// Both pending at once give level 6, whichever came first.
TEST(Scheduler, Level6WhileBothArePending) {
    for (uint16_t rasterLine : {240, 200}) {
        SCOPED_TRACE(rasterLine);
        Board board("frame_prog.bin");
        board->Write16(0x800150, uint16_t(0x8000 | rasterLine));
        auto& taken = board.Spy();
        board->RunFrame();
        const size_t before = taken.size();
        // Hold both back: through line 240 itself, or from line 200 on to line 240.
        board->m68k.interruptMask = 7;
        const int lines = rasterLine == 240 ? 1 : 263;
        for (int i = 0; i < lines; ++i) board->RunLine();
        EXPECT_EQ(board->scanline, 241);
        EXPECT_EQ(board->m68k.pendingLevel, 6);
        EXPECT_TRUE(board->vblankPending && board->rasterPending);
        board->m68k.interruptMask = 0;
        board->RunLine();
        ASSERT_EQ(taken.size(), before + 1);
        EXPECT_EQ(taken.back().level, 6);
        EXPECT_EQ(taken.back().cycle, (240 + uint64_t(lines)) * kLine);
        EXPECT_EQ(board.Work32(0xC), 1u);
        EXPECT_FALSE(board->vblankPending || board->rasterPending);
    }
}

TEST(Scheduler, StolenCyclesUnderArcadeTiming) {
    const struct {
        const char* what;
        uint16_t control;
        uint16_t scroll1;
        uint16_t scroll2;
        uint16_t scroll3;
        uint64_t firstFrame;   // lines 0-239
        uint64_t secondFrame;  // lines 240-261, 0-239
    } cases[] = {
        {"nothing", 0, 0, 0, 0, 0, 0},
        // Term 1: 6 cycles on every line whose D = line + 2 lies outside 240-257.
        {"bit 0", 1, 0, 0, 0, 238 * 6, 244 * 6},
        // Term 2: layer 1 with scroll 5: lines 0, 8, ... 232 (D = 2 mod 8), and 256 (D = 258).
        {"bit 1", 2, 5, 0, 0, 30 * 402, (1 + 30) * 402},
        // Term 3: layer 2's rows, scroll 13: D = 2 mod 16 (lines 0, 16, ... 224), and 256 (D = 258).
        {"bit 2", 4, 0, 13, 0, 15 * 394, (1 + 15) * 394},
        // Term 4: D = 0 (line 260), and layer 3's rows when outside: scroll 13 gives D = 2 mod 16.
        {"bit 3", 8, 0, 0, 13, 15 * 122, (15 + 1 + 1) * 122},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board board("frame_prog.bin");
        board->arcadeTiming = 1;
        board->regsA[(0x122 / 2) & 31] = c.control;
        board->regsA[(0x10E / 2) & 31] = c.scroll1;
        board->regsA[(0x112 / 2) & 31] = c.scroll2;
        board->regsA[(0x116 / 2) & 31] = c.scroll3;
        board->RunFrame();
        EXPECT_EQ(board->busStolen, c.firstFrame);
        board->RunFrame();
        EXPECT_EQ(board->busStolen, c.firstFrame + c.secondFrame);
        // The deadlines did not move: the frame still ends on its line.
        EXPECT_EQ(board->m68k.cycles, 502 * kLine);
    }
}

// At VBLANK the renderer takes the object list from the bank selected then,
// high byte first; the first frame has no VBLANK and takes nothing.
TEST(Scheduler, VblankLatchesTheObjectsOfTheSelectedBank) {
    for (uint8_t bank : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(bank));
        Board board("frame_prog.bin");
        const size_t half = board->objectRam.size() / 2;
        for (size_t i = 0; i < half; ++i) {
            board->objectRam[i] = uint8_t(i * 7 + 1);
            board->objectRam[half + i] = uint8_t(i * 13 + 5);
        }
        board->objectBank = bank;
        board->RunFrame();
        EXPECT_EQ(board->renderer.objects[3], 0);
        board->RunFrame();
        const size_t base = bank ? half : 0;
        for (size_t w : {size_t(0), size_t(1), size_t(777), half / 2 - 1}) {
            const uint16_t expected =
                uint16_t(board->objectRam[base + 2 * w] << 8 | board->objectRam[base + 2 * w + 1]);
            EXPECT_EQ(board->renderer.objects[w], expected) << w;
        }
    }
}

// The music record moves on once per frame: a song's frame count and a
// running fade each take one step a frame.
TEST(Scheduler, TheMusicRecordAdvancesOncePerFrame) {
    Board board("frame_prog.bin");
    board->music.song = 2;
    board->music.framesSinceStart = 0;
    board->music.musicGain = 0;
    board->music.musicFadeStep = 5;
    board->music.musicFadeTarget = 0x10000;
    for (int f = 0; f < 3; ++f) board->RunFrame();
    EXPECT_EQ(board->music.framesSinceStart, 3u);
    EXPECT_EQ(board->music.musicGain, 15u);
}

TEST(Scheduler, APaletteUploadIsChargedOnTheNextLineOnly) {
    Board board("frame_prog.bin");
    board->arcadeTiming = 1;
    board->regsB[(0x170 / 2) & 31] = 0x00C5;  // two pages within the low six bits
    board->paletteDmaPending = 1;
    board->RunLine();
    EXPECT_EQ(board->busStolen, 4u * 512 * 2 + 2);
    EXPECT_EQ(board->paletteDmaPending, 0);
    board->RunLine();
    EXPECT_EQ(board->busStolen, 4u * 512 * 2 + 2);
    // Without arcade timing nothing is stolen, pending or not.
    Board plain("frame_prog.bin");
    plain->paletteDmaPending = 1;
    plain->RunFrame();
    EXPECT_EQ(plain->busStolen, 0u);
}

// The same busy, interrupt-driven program ends in the same state interpreted
// instruction by instruction and in Blocks mode over an empty translation.
TEST(Scheduler, InterpAndBlocksGiveTheSameFrames) {
    Board interp("frame_busy.bin");
    Board blocks("frame_busy.bin");
    blocks->cpuMode = RunMode::Blocks;
    for (auto* board : {&interp, &blocks}) {
        (*board)->arcadeTiming = (*board)->m68k.waitStates = 1;
        (*board)->regsA[(0x122 / 2) & 31] = 0xF;  // every layer's fetches steal
    }
    for (int frame = 0; frame < 12; ++frame) {
        interp->RunFrame();
        blocks->RunFrame();
    }
    EXPECT_EQ(blocks->m68k.cycles, interp->m68k.cycles);
    EXPECT_EQ(blocks->m68k.pc, interp->m68k.pc);
    EXPECT_TRUE(std::equal(interp->m68k.d, interp->m68k.d + 8, blocks->m68k.d));
    EXPECT_TRUE(std::equal(interp->m68k.a, interp->m68k.a + 8, blocks->m68k.a));
    EXPECT_EQ(blocks->workRam, interp->workRam);
    EXPECT_EQ(blocks->videoRam, interp->videoRam);
    EXPECT_EQ(blocks->frameBuffer, interp->frameBuffer);
    EXPECT_EQ(interp.Work32(0), 11u);  // VBLANKs
    EXPECT_EQ(interp.Work32(4), 12u);  // rasters
    EXPECT_GT(interp->busStolen, 0u);
}

// The environment is read once per run, so each value gets its own process.
TEST(SchedulerDeath, WideMarginFromTheEnvironment) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* text;
        uint32_t margin;
    } cases[] = {{"100", 64}, {"-8", 0}, {"wide", 0}, {"  +32px", 32}, {"64", 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EXIT(
            {
                SetEnvironment("QUILLMAR_WIDE", c.text);
                Board board("frame_prog.bin");
                board->RunFrame();
                const bool first =
                    board->renderer.margin == c.margin && board->lineWidth == int32_t(384 + 2 * c.margin);
                board->renderer.margin = 7;  // every frame sets it again
                board->RunFrame();
                std::exit(first && board->renderer.margin == c.margin ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), "");
    }
    // Unset: the margin stays, within its range; an unsigned value with its top bit set is as wide as any.
    for (uint32_t set : {500u, 0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(set);
        EXPECT_EXIT(
            {
                Board board("frame_prog.bin");
                board->renderer.margin = set;
                board->RunFrame();
                std::exit(board->renderer.margin == 64 && board->lineWidth == 512 ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(SchedulerDeath, BusLogLinePerFrame) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child is a new run of this program: the name goes to it through the environment.
    static const std::string path = [] {
        if (const char* given = std::getenv("FRAME_TEST_BUS_LOG")) return std::string(given);
        const std::string name =
            ::testing::TempDir() + "frame_bus_log_" + std::to_string(std::random_device{}()) + ".txt";
        SetEnvironment("FRAME_TEST_BUS_LOG", name.c_str());
        return name;
    }();
    std::remove(path.c_str());
    EXPECT_EXIT(
        {
            SetEnvironment("QUILLMAR_BUS_LOG", path.c_str());
            Board board("frame_prog.bin");
            board->arcadeTiming = 1;
            board->m68k.waitStates = 1;
            board->regsA[(0x122 / 2) & 31] = 1;
            for (int frame = 0; frame < 3; ++frame) board->RunFrame();
            std::exit(board->busStolen == 0 && board->m68k.waitTotal == 0 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream log(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    unsigned long long frame = 0, waits = 0, stolen = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "%llu %llu %llu", &frame, &waits, &stolen), 3);
    EXPECT_EQ(frame, 1u);
    EXPECT_GT(waits, 0u);
    EXPECT_EQ(stolen, 238u * 6);
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "%llu %llu %llu", &frame, &waits, &stolen), 3);
    EXPECT_EQ(frame, 2u);
    EXPECT_EQ(stolen, 244u * 6);  // this frame's only
    std::remove(path.c_str());
}

// A log that cannot be created: no log, no message, and the totals keep growing.
TEST(SchedulerDeath, BusLogThatCannotBeCreated) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = ::testing::TempDir() + "frame_bus_log.txt";
    EXPECT_EXIT(
        {
            SetEnvironment("QUILLMAR_BUS_LOG", (path + "/no/such/folder/log.txt").c_str());
            Board board("frame_prog.bin");
            board->arcadeTiming = 1;
            board->regsA[(0x122 / 2) & 31] = 1;
            board->RunFrame();
            board->RunFrame();
            std::exit(board->busStolen == (238 + 244) * 6 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
