// The sound side of the board: the sample clock, the Z80's interrupt, the
// queue that brings the driver's writes to the QSound model, the Z80's
// memory map and the command trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/frame/board_fixture.h"

namespace {

using frame_test::Board;
using quillmar::SoundMode;

// Samples made by Z80 cycle t: sample k is made at floor((k + 1) x 8,000,000 / 24,038).
uint64_t SamplesBy(uint64_t t) { return ((t + 1) * 24038 - 1) / 8000000; }

// Sample time of the first sample at or after `due` and after `previous`.
uint64_t SampleTimeFrom(uint64_t due, uint64_t previous) {
    for (uint64_t k = 0;; ++k) {
        const uint64_t time = (k + 1) * 8000000 / 24038;
        if (time >= due && time > previous) return time;
    }
}

TEST(SoundSide, SamplesPerFrameFollowTheSampleClock) {
    Board board("frame_prog.bin");
    board->RunSound(332);
    EXPECT_EQ(board->samplesMade, 1u);  // at 332, 665, 998
    board->RunSound(665 - 332 - 1);
    EXPECT_EQ(board->samplesMade, 1u);
    board->RunSound(1);
    EXPECT_EQ(board->samplesMade, 2u);
    board->RunSound(998 - 665);
    EXPECT_EQ(board->samplesMade, 3u);

    Board frames("frame_prog.bin");
    uint64_t cycles = 0;
    int longFrames = 0;
    for (int frame = 0; frame < 100; ++frame) {
        frames->samples.clear();
        frames->RunFrame();
        const uint64_t before = cycles;
        cycles += 512 * (frame == 0 ? 240 : 262);
        const uint64_t expected = SamplesBy(cycles) - SamplesBy(before);
        ASSERT_EQ(frames->samples.size(), 2 * expected) << frame;
        ASSERT_EQ(frames->z80.cycles, cycles);
        if (frame == 0) {
            EXPECT_EQ(expected, 369u);
        } else {
            EXPECT_TRUE(expected == 403 || expected == 404) << frame;
        }
        longFrames += expected == 404;
    }
    EXPECT_GE(longFrames, 6);  // about one frame in fourteen
    EXPECT_LE(longFrames, 8);
    // Nothing makes a sound here: silence.
    for (int16_t sample : frames->samples) ASSERT_EQ(sample, 0);
}

TEST(SoundSide, QueuedWritesLandOnTheSamplesTheirDelaysGive) {
    Board board("frame_prog.bin");
    board->RunFrame();  // the clock has moved on; nothing was applied yet
    const uint64_t queuedAt = board->z80.cycles;
    struct Write {
        uint8_t reg;
        uint16_t data;
        uint32_t delay;
    };
    std::vector<Write> writes;
    for (int i = 0; i < 50; ++i) {
        writes.push_back({uint8_t(0x80 + i % 16), uint16_t(0x1000 + 0x111 * i), uint32_t((i * 197) % 900)});
    }
    for (const Write& w : writes) board->QueueChipWrite(w.reg, w.data, w.delay);
    EXPECT_EQ(board->queueHeadDue, queuedAt + writes[0].delay);

    std::vector<uint64_t> expected;
    uint64_t previous = 0;
    uint64_t due = queuedAt + writes[0].delay;
    for (size_t i = 0; i < writes.size(); ++i) {
        previous = SampleTimeFrom(due, previous);
        expected.push_back(previous);
        if (i + 1 < writes.size()) due = previous + writes[i + 1].delay;
    }

    std::vector<uint64_t> applied;
    size_t left = board->chipQueue.size();
    while (!board->chipQueue.empty() && board->z80.cycles < queuedAt + 200000) {
        board->RunSound(1);
        if (board->chipQueue.size() == left) continue;
        ASSERT_EQ(board->chipQueue.size(), left - 1);  // at most one per sample
        --left;
        applied.push_back(board->lastChipApplied);
        const Write& w = writes[applied.size() - 1];
        EXPECT_EQ(board->qsound.latch, w.data);
        EXPECT_EQ(board->qsound.pan[w.reg - 0x80], w.data) << "register " << int(w.reg);
    }
    EXPECT_EQ(applied, expected);
}

// One long call drains the queue as the line-sized steps of the scheduler do.
TEST(SoundSide, OneLongCallAppliesTheQueueAsShortStepsDo) {
    Board stepped("frame_prog.bin");
    Board once("frame_prog.bin");
    for (Board* b : {&stepped, &once}) {
        (*b)->RunFrame();
        for (int i = 0; i < 40; ++i) {
            (*b)->QueueChipWrite(uint8_t(i % 8), uint16_t(0x2000 + 0x135 * i), uint32_t((i * 311) % 700));
        }
    }
    const uint64_t end = stepped->soundClock + 40000;
    while (stepped->soundClock < end) {
        stepped->RunSound(int32_t(std::min<uint64_t>(512, end - stepped->soundClock)));
    }
    once->RunSound(int32_t(end - once->soundClock));
    EXPECT_TRUE(stepped->chipQueue.empty());
    EXPECT_TRUE(once->chipQueue.empty());
    EXPECT_EQ(once->lastChipApplied, stepped->lastChipApplied);
    EXPECT_EQ(once->qsound.latch, stepped->qsound.latch);
    EXPECT_EQ(once->samples, stepped->samples);
}

TEST(SoundSide, AResetDoesNotLetOldWritesHoldBackNewOnes) {
    Board board("frame_prog.bin");
    board->RunFrame();
    board->QueueChipWrite(0x80, 0x1234, 3000000);
    board->QueueChipWrite(0x81, 0x5678, 100);
    board->Reset();
    board->QueueChipWrite(0x82, 0x9ABC, 100);
    board->RunSound(400);
    EXPECT_TRUE(board->chipQueue.empty());
    EXPECT_EQ(board->lastChipApplied, 332u);
    EXPECT_EQ(board->qsound.latch, 0x9ABC);
}

TEST(SoundSide, WithTheRunLineLowTheZ80StandsStillButSamplesGoOn) {
    Board board("frame_prog.bin", "frame_z80.bin");
    for (int frame = 0; frame < 3; ++frame) board->RunFrame();
    EXPECT_EQ(board->z80.irqLine, 0);
    EXPECT_EQ(board->z80.pc, 0);
    EXPECT_EQ(board->z80Ram[0], 0);
    EXPECT_EQ(board->nextZ80Irq, 32000u * (1 + 512 * (240 + 2 * 262) / 32000));
    EXPECT_EQ(board->samplesMade, SamplesBy(512 * (240 + 2 * 262)));
}

// The interrupt falls due every 32,000 cycles of the sound clock however late
// the Z80 reaches each due time: a halted Z80 waits exactly for it, a busy one
// passes it inside an instruction. Over ten seconds the count must not drift.
TEST(SoundSide, TheZ80TakesItsInterruptEvery32000Cycles) {
    struct Case {
        const char* program;
        uint64_t lead;  // how far the Z80 may run past the sound clock: part of its longest instruction
    };
    const Case cases[] = {{"frame_z80.bin", 0}, {"frame_z80_busy.bin", 18}};
    for (const Case& c : cases) {
        Board board("frame_prog.bin", c.program);
        board->Write16(0x804040, 0x0008);  // raise the Z80's run line
        ASSERT_EQ(board->z80Running, 1);
        uint64_t cycles = 0;
        // The count at 0xF000 wraps at 256; ten seconds is about 2,500 interrupts.
        for (int frames : {10, 600}) {
            while (board->frameCount < uint64_t(frames)) board->RunFrame();
            cycles = 512 * (240 + uint64_t(frames - 1) * 262);
            EXPECT_GE(board->z80.cycles, cycles) << c.program;
            EXPECT_LE(board->z80.cycles, cycles + c.lead) << c.program;
            EXPECT_EQ(board->z80Ram[0], uint8_t(cycles / 32000)) << c.program << " after " << frames;
            // The lead never crosses a due time at these two points, so the next
            // one follows from the sound clock alone.
            EXPECT_EQ(board->nextZ80Irq, 32000 * (1 + cycles / 32000)) << c.program << " after " << frames;
        }
    }
}

// Within a line the 68000 runs its slice first and the sound side follows, so
// every sample the Z80 takes on a line shows the shared byte as the 68000 left
// it at the end of that same line (the other order would show the line before).
TEST(SoundSide, TheZ80SeesWhatThe68000WroteEarlierOnTheSameLine) {
    Board board("frame_shared.bin", "frame_sampler.bin");
    board->Write16(0x804040, 0x0008);  // the Z80 starts with the first line
    ASSERT_EQ(board->z80.cycles, 0u);
    constexpr int kLines = 200;
    std::vector<uint8_t> leftByLine;
    for (int line = 0; line < kLines; ++line) {
        board->RunLine();
        leftByLine.push_back(board->sharedRam[0]);
        // Only a byte that moves on every line tells the two orders apart.
        if (line > 0) ASSERT_NE(leftByLine[size_t(line)], leftByLine[size_t(line) - 1]) << line;
    }
    ASSERT_EQ(board->z80.cycles / 512, uint64_t(kLines));

    // Sample k is read by the instruction that starts at cycle 14 + 38 k, and
    // an instruction runs in the sound step of the line its start falls in.
    int checked = 0;
    for (uint64_t k = 0; 14 + 38 * k < 512u * kLines; ++k, ++checked) {
        const uint64_t line = (14 + 38 * k) / 512;
        ASSERT_EQ(board->z80Ram[k], leftByLine[line]) << "sample " << k << " on line " << line;
    }
    EXPECT_EQ(checked, 2695);
}

TEST(SoundSide, DriverModeWithoutADriverOnlyMarksItsTicks) {
    Board board("frame_prog.bin", "frame_z80.bin");
    ASSERT_EQ(board->driver, nullptr);
    board->soundMode = SoundMode::Driver;
    board->Write16(0x804040, 0x0008);
    board->RunSound(32000);
    EXPECT_EQ(board->driverTickPending, 1);
    EXPECT_EQ(board->z80.irqLine, 0);
    board->RunSound(100);
    EXPECT_EQ(board->driverTickPending, 0);
    EXPECT_EQ(board->z80Ram[0], 0);  // the Z80 never ran
    EXPECT_EQ(board->z80.cycles, 32100u);
}

TEST(SoundSide, Z80MemoryMap) {
    Board board("frame_prog.bin");
    board.set.z80.resize(0x20000);
    for (size_t i = 0; i < board.set.z80.size(); ++i) board.set.z80[i] = uint8_t(i ^ (i >> 8) ^ (i >> 16));
    auto& m = *board;
    auto rom = [&](size_t offset) { return board.set.z80[offset]; };

    EXPECT_EQ(m.Read(0x0123), rom(0x0123));
    EXPECT_EQ(m.Read(0x8000), rom(0x8000));  // bank 0: ROM 0x8000-0xBFFF
    m.Write(0xD003, 0xF3);                   // bank 3, high bits dropped
    EXPECT_EQ(m.z80Bank, 3);
    EXPECT_EQ(m.Read(0x8000), rom(0x14000));
    EXPECT_EQ(m.Read(0xBFFF), rom(0x17FFF));
    m.Write(0xD003, 0x0F);  // past the ROM's end
    EXPECT_EQ(m.Read(0x8000), 0xFF);
    board.set.z80.resize(0x100);
    EXPECT_EQ(m.Read(0x0100), 0xFF);  // fixed ROM past the region

    m.Write(0xCFFE, 0x42);
    EXPECT_EQ(m.sharedRam[0xFFE], 0x42);
    EXPECT_EQ(m.Read(0xCFFE), 0x42);
    m.zeroStereoRead = 1;
    EXPECT_EQ(m.Read(0xCFFE), 0);
    EXPECT_EQ(m.Read(0xCFFD), m.sharedRam[0xFFD]);
    m.qsound.status = 0x80;
    EXPECT_EQ(m.Read(0xD007), 0x80);
    for (uint16_t a : {0xD000, 0xD002, 0xD003, 0xD004, 0xE000, 0xEFFF}) EXPECT_EQ(m.Read(a), 0xFF) << a;
    m.Write(0xF123, 0x77);
    EXPECT_EQ(m.z80Ram[0x123], 0x77);
    EXPECT_EQ(m.Read(0xF123), 0x77);

    // Writes where nothing is written change nothing.
    const std::vector<uint8_t> shared(m.sharedRam, m.sharedRam + 4096);
    const std::vector<uint8_t> ram(m.z80Ram, m.z80Ram + 4096);
    for (uint16_t a : {0x0000, 0x7FFF, 0x8000, 0xBFFF, 0xD004, 0xD007, 0xE000, 0xEFFF}) m.Write(a, 0x5A);
    EXPECT_EQ(std::vector<uint8_t>(m.sharedRam, m.sharedRam + 4096), shared);
    EXPECT_EQ(std::vector<uint8_t>(m.z80Ram, m.z80Ram + 4096), ram);
    EXPECT_EQ(m.z80Bank, 0x0F);

    // The QSound ports: high byte, low byte, then the register commits.
    m.Write(0xD000, 0x12);
    m.Write(0xD001, 0x34);
    EXPECT_EQ(m.qsound.latch, 0x1234);
    EXPECT_EQ(m.In(0x10), 0xFF);
    EXPECT_TRUE(m.IsBankSwitch(0xD003));
    EXPECT_FALSE(m.IsBankSwitch(0xD002));
    m.SetBank(3);
    EXPECT_EQ(m.Bank(), 3);
    m.SetBank(16);  // the latch has four bits: a state could not hold this bank
    EXPECT_EQ(m.Bank(), 3);
}

// The trace is switched on by the environment when the process starts
// (command_trace_test.cpp runs with it set); here it is off.
TEST(SoundSide, NoCommandTraceWithoutTheVariable) {
    Board board("frame_prog.bin");
    auto& m = *board;
    m.z80Ram[0x016] = 5;
    testing::internal::CaptureStderr();
    m.Write(0xF016, 6);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m.z80Ram[0x016], 6);
}

// The sound check's comparison, fed directly: the Z80's records carry PCs and
// delays, the driver's only delays; neither is compared.
std::vector<quillmar::ChipWrite> Writes(int from, int count, bool withPc) {
    std::vector<quillmar::ChipWrite> list;
    for (int i = from; i < from + count; ++i) {
        list.push_back({uint8_t(i & 0x7F), uint16_t(0x1000 + i), uint16_t(withPc ? 0x100 + i : 0), uint32_t(i * 3)});
    }
    return list;
}

TEST(SoundCheck, EqualWritesCompareAsFarAsBothSidesGo) {
    Board board("frame_prog.bin");
    auto& m = *board;
    m.soundMode = SoundMode::Check;
    m.z80Writes = Writes(0, 30, true);
    m.driverWrites = Writes(0, 20, false);
    m.CompareSoundWrites();
    EXPECT_EQ(m.writesCompared, 20u);
    EXPECT_TRUE(m.driverWrites.empty());
    ASSERT_EQ(m.z80Writes.size(), 10u);
    EXPECT_EQ(m.z80Writes[0].data, 0x1000 + 20);
    EXPECT_EQ(m.recentWrites.size(), 20u);

    m.driverWrites = Writes(20, 100, false);
    m.z80Writes = Writes(20, 100, true);
    m.CompareSoundWrites();
    EXPECT_EQ(m.writesCompared, 120u);
    ASSERT_EQ(m.recentWrites.size(), 24u);
    EXPECT_EQ(m.recentWrites.front().data, 0x1000 + 96);
    EXPECT_EQ(m.recentWrites.back().pc, 0x100 + 119);
}

TEST(SoundCheckDeath, TheFirstDifferenceEndsTheRunWithItsReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Board board("frame_prog.bin");
            auto& m = *board;
            m.soundMode = SoundMode::Check;
            m.frameCount = 5;
            m.z80Writes = Writes(0, 6, true);
            m.driverWrites = Writes(0, 6, false);
            m.driverWrites[3].data = 0xAAAA;
            m.CompareSoundWrites();
        },
        ::testing::ExitedWithCode(3),
        "^sound driver differs from the Z80 at chip write 3 \\(frame 5\\)\n"
        "  before: 00=1000@0100 01=1001@0101 02=1002@0102\n"
        "  Z80:    00=1000@0100 01=1001@0101 02=1002@0102 >03=1003@0103 04=1004@0104 05=1005@0105\n"
        "  driver: 00=1000 01=1001 02=1002 >03=AAAA 04=1004 05=1005\n"
        "  Z80 effect 0:  00");
}

}  // namespace
