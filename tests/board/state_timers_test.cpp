// Save states and the board's timers. A state whose timers stand far from
// their clocks would have the next frame run the processors or make samples
// without end, so the load fails and the board, reset, runs on. Every state
// that running leaves, at any line, in any sound mode, at any speed, with
// arcade timing on or off and right after a reset, loads and saves back the
// same bytes.
#include <cstring>

#include "board_fixture.h"
#include "core/machine/board_timing.h"
#include "core/machine/state_timers.h"

namespace board_test {
namespace {

constexpr char kDriverId[] = "TEST SOUND PROGRAM 0001 19970";
constexpr uint64_t kFar = uint64_t(1) << 40;
constexpr size_t kFirstFrameValues = 2 * 369;  // 240 lines after a reset
constexpr size_t kMaxFrameValues = 2 * 404;    // a 262-line frame

void Save(Machine& m, std::vector<uint8_t>& bytes) {
    bytes.clear();
    StateStream out = StateStream::ForWriting(bytes);
    m.SerializeState(out);
}

bool Load(Machine& m, std::vector<uint8_t>& bytes) {
    StateStream in = StateStream::ForReading(bytes);
    m.SerializeState(in);
    return in.ok && in.position == bytes.size();
}

// The set of a board whose sound program the native driver knows.
RomSet DriverSet() {
    RomSet set;
    set.program = LoadProgram("board_eeprom.bin");
    set.program.resize(0x8000, 0x4E);
    set.opcodes = set.program;
    set.z80.assign(0x8000, 0);
    std::memcpy(&set.z80[0x16], kDriverId, sizeof kDriverId - 1);
    return set;
}

// n queued driver writes of one delay, the first due its delay from now.
void QueueOf(Machine& m, size_t n, uint32_t delay) {
    m.chipQueue.assign(n, ChipWrite{0x80, 0x1234, 0, delay});
    m.lastChipApplied = m.z80.cycles - 100;
    m.queueHeadDue = m.z80.cycles + delay;
}

// Moves every sound timer on by `samples` samples' worth, in step.
void AdvanceSound(Machine& m, uint64_t samples) {
    const uint64_t irqAhead = m.nextZ80Irq - m.z80.cycles;
    const uint64_t lead = m.z80.cycles - m.soundClock;
    const uint64_t sampleAhead = m.nextSampleTime - m.z80.cycles;
    m.samplesMade += samples;
    m.nextSampleTime = SampleTimeAfter(m.samplesMade);
    m.z80.cycles = m.nextSampleTime > sampleAhead ? m.nextSampleTime - sampleAhead : 0;
    m.soundClock = m.z80.cycles - lead;
    m.nextZ80Irq = m.z80.cycles + irqAhead;
}

struct Edit {
    const char* name;
    void (*apply)(Machine&);
    bool loads;
};

const Edit kEdits[] = {
    // The 68000 and the line it runs to.
    {"lineEnd a line ahead of the 68000", [](Machine& m) { m.lineEnd = m.m68k.cycles + 1024; }, true},
    {"lineEnd a line and a cycle ahead", [](Machine& m) { m.lineEnd = m.m68k.cycles + 1025; }, false},
    {"lineEnd far ahead of the 68000", [](Machine& m) { m.lineEnd = m.m68k.cycles + kFar; }, false},
    {"68000 a frame past lineEnd", [](Machine& m) { m.m68k.cycles = m.lineEnd + 262 * 1024; }, true},
    {"68000 a frame and a cycle past", [](Machine& m) { m.m68k.cycles = m.lineEnd + 262 * 1024 + 1; }, false},
    {"68000 far past lineEnd", [](Machine& m) { m.m68k.cycles = m.lineEnd + kFar; }, false},
    {"68000 and lineEnd far on together",
     [](Machine& m) {
         m.m68k.cycles += kFar;
         m.lineEnd += kFar;
     },
     true},
    {"68000 clock at the top of its range",
     [](Machine& m) {
         const uint64_t lead = m.m68k.cycles - m.lineEnd;
         m.lineEnd = ~uint64_t(0) - 5000;
         m.m68k.cycles = m.lineEnd + lead;
     },
     false},
    // The Z80 and the sound clock.
    {"sound clock a cycle ahead of the Z80", [](Machine& m) { m.soundClock = m.z80.cycles + 1; }, false},
    {"sound clock far ahead of the Z80", [](Machine& m) { m.soundClock = m.z80.cycles + kFar; }, false},
    {"Z80 an interrupt period past the sound clock", [](Machine& m) { m.soundClock = m.z80.cycles - 32000; }, true},
    {"Z80 a period and a cycle past", [](Machine& m) { m.soundClock = m.z80.cycles - 32001; }, false},
    // The Z80's interrupt.
    {"next interrupt long past", [](Machine& m) { m.nextZ80Irq = 0; }, false},
    {"next interrupt at the Z80 clock", [](Machine& m) { m.nextZ80Irq = m.z80.cycles; }, false},
    {"next interrupt a period ahead", [](Machine& m) { m.nextZ80Irq = m.z80.cycles + 32000; }, true},
    {"next interrupt a period and a cycle ahead", [](Machine& m) { m.nextZ80Irq = m.z80.cycles + 32001; }, false},
    {"next interrupt far ahead", [](Machine& m) { m.nextZ80Irq = m.z80.cycles + kFar; }, false},
    // The samples.
    {"sample count one short", [](Machine& m) { --m.samplesMade; }, false},
    {"sample time a cycle late", [](Machine& m) { ++m.nextSampleTime; }, false},
    {"sample time at the Z80 clock",
     [](Machine& m) {
         m.z80.cycles = m.nextSampleTime;
         m.soundClock = m.z80.cycles;
     },
     false},
    {"sample count far behind the clocks",
     [](Machine& m) {
         m.z80.cycles += kFar;
         m.soundClock += kFar;
         m.nextZ80Irq += kFar;
     },
     false},
    {"sample count far ahead of the clocks",
     [](Machine& m) {
         m.samplesMade += kFar;
         m.nextSampleTime = SampleTimeAfter(m.samplesMade);
     },
     false},
    {"every sound timer a day on, in step", [](Machine& m) { AdvanceSound(m, 24038ull * 86400); }, true},
    {"sample count at its limit", [](Machine& m) { AdvanceSound(m, kSampleCountLimit - m.samplesMade); }, true},
    {"sample count past its limit", [](Machine& m) { AdvanceSound(m, kSampleCountLimit + 1 - m.samplesMade); }, false},
    // The driver's chip-write queue.
    {"last write applied after the Z80 clock", [](Machine& m) { m.lastChipApplied = m.z80.cycles + 1; }, false},
    {"queued write due its delay from now", [](Machine& m) { QueueOf(m, 3, 700); }, true},
    {"queued write due a cycle after that",
     [](Machine& m) {
         QueueOf(m, 3, 700);
         ++m.queueHeadDue;
     },
     false},
    {"queued write due far ahead",
     [](Machine& m) {
         QueueOf(m, 3, 700);
         m.queueHeadDue += kFar;
     },
     false},
    {"queued write due before its delay after the last applied",
     [](Machine& m) {
         QueueOf(m, 3, 700);
         m.queueHeadDue = m.lastChipApplied + 699;
     },
     false},
    {"queue as long as allowed", [](Machine& m) { QueueOf(m, kChipQueueLimit, 1); }, true},
    {"queue one longer", [](Machine& m) { QueueOf(m, kChipQueueLimit + 1, 1); }, false},
    {"queued delays adding up to a minute", [](Machine& m) { QueueOf(m, 2, uint32_t(kChipQueueSpanLimit / 2)); }, true},
    {"queued delays adding up to more", [](Machine& m) { QueueOf(m, 3, uint32_t(kChipQueueSpanLimit / 2)); }, false},
    // Raster fields wider than their registers.
    {"raster counter past nine bits", [](Machine& m) { m.rasterCounter[1] = 0x200; }, false},
    {"raster latch past eight bits", [](Machine& m) { m.rasterLatch = 0xFFFF; }, false},
};

TEST(StateTimers, TimersOutOfStepAreRefused) {
    Board source;
    source.m().Write8(0x804041, 0x08);  // the Z80 runs
    for (int frame = 0; frame < 3; ++frame) source.m().RunFrame();
    std::vector<uint8_t> base;
    Save(source.m(), base);

    Board scratch;
    Board target;
    std::vector<uint8_t> bytes;
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        ASSERT_TRUE(Load(scratch.m(), base));
        edit.apply(scratch.m());
        Save(scratch.m(), bytes);
        Machine& m = target.m();
        m.eeprom.words[0] = 0x5A5A;
        EXPECT_EQ(Load(m, bytes), edit.loads);
        m.samples.clear();
        if (edit.loads) {
            // What loads runs a whole frame of sound and no more.
            m.RunFrame();
            EXPECT_LE(m.samples.size(), kMaxFrameValues);
            continue;
        }
        EXPECT_EQ(m.eeprom.words[0], 0x5A5A);
        // The front end resets the board after a failed load; it runs on.
        m.Reset();
        m.RunFrame();
        m.RunFrame();
        EXPECT_EQ(m.frameCount, 2u);
        EXPECT_GE(m.samples.size(), kFirstFrameValues + kMaxFrameValues - 2);
        EXPECT_LE(m.samples.size(), kFirstFrameValues + kMaxFrameValues);
        // Leave the target as a later case would find a board in use.
        ASSERT_TRUE(Load(m, base));
    }
}

struct Running {
    const char* name;
    SoundMode mode;
    bool withDriver;
    uint8_t arcadeTiming;
    int32_t cpuSpeed;
};

// The 68000's writes that give the timers their spread: raster interrupts late
// in a line, DMA on every layer, and palette uploads that steal most of a line.
void StartProgram(Machine& m) {
    m.Write16(0x800122, 0x000F);
    m.Write16(0x800170, 0x003F);
    m.Write16(0x800150, 0x8000 | 100);
    m.Write16(0x800152, 0x8000 | 239);
    m.Write16(0x80014E, 255 << 1);
}

// What the 68000 program and the driver do around line `step` of a run.
void Act(Machine& m, int step, uint32_t& seed) {
    if (step == 3) m.Write8(0x804041, 0x08);  // the Z80 (or the driver) starts
    if (step % 37 == 5) m.Write16(0x80010A, 0);
    if (m.soundMode != SoundMode::Driver || !m.z80Running) return;
    // Driver writes, now and then a burst that backs the queue up.
    const int writes = step % 150 == 70 ? 500 : step % 11 == 0 ? 3 : 0;
    for (int i = 0; i < writes; ++i) {
        seed = seed * 1103515245u + 12345u;
        m.QueueChipWrite(uint8_t(seed >> 24), uint16_t(seed >> 8), 100 + (seed >> 16) % 2000);
    }
}

TEST(StateTimers, EveryStateRunningLeavesLoadsAndSavesBackTheSame) {
    // The driver and check runs leave the driver's steps out (a board without
    // it): the writes it would make come into the queue from the test instead.
    const Running runs[] = {
        {"Z80", SoundMode::Z80, true, 0, 1},
        {"Z80, arcade timing", SoundMode::Z80, true, 1, 1},
        {"Z80, arcade, speed 3", SoundMode::Z80, false, 1, 3},
        {"driver", SoundMode::Driver, false, 0, 1},
        {"driver, arcade, speed 2", SoundMode::Driver, false, 1, 2},
        {"check", SoundMode::Check, false, 0, 1},
        {"check, arcade, speed 4", SoundMode::Check, false, 1, 4},
    };
    const RomSet set = DriverSet();
    std::vector<uint8_t> saved;
    std::vector<uint8_t> again;
    for (const Running& run : runs) {
        SCOPED_TRACE(run.name);
        const char* id = run.withDriver ? kDriverId : nullptr;
        Machine a(set, id);
        Machine b(set, id);  // at speed 1: the speed is not part of a state
        ASSERT_EQ(a.driver != nullptr, run.withDriver);
        a.soundMode = run.mode;
        a.arcadeTiming = run.arcadeTiming;
        a.m68k.waitStates = run.arcadeTiming;
        a.cpuSpeed = run.cpuSpeed;

        size_t checked = 0;
        size_t queued = 0;
        uint64_t widestLead = 0;
        auto check = [&](const char* where) {
            SCOPED_TRACE(where);
            Save(a, saved);
            ASSERT_TRUE(Load(b, saved)) << "line " << a.scanline << " frame " << a.frameCount;
            Save(b, again);
            ASSERT_EQ(again, saved) << "line " << a.scanline << " frame " << a.frameCount;
            ++checked;
            queued = std::max(queued, a.chipQueue.size());
            widestLead = std::max(widestLead, a.m68k.cycles - a.lineEnd);
        };

        uint32_t seed = 1;
        int step = 0;
        for (int pass = 0; pass < 2; ++pass) {
            // Line by line through two frames (one after the reset), then whole frames.
            check("after a reset");
            StartProgram(a);
            for (int frame = 0; frame < 2 - pass; ++frame) {
                do {
                    Act(a, step++, seed);
                    a.RunLine();
                    check("after a line");
                } while (a.scanline != kVblankLine);
            }
            for (int frame = 0; frame < 2; ++frame) {
                Act(a, step++, seed);
                a.RunFrame();
                check("after a frame");
            }
            a.Reset();
        }
        EXPECT_GT(checked, 740u);
        if (run.mode == SoundMode::Driver) {
            EXPECT_GT(queued, 400u);
        }
        if (run.arcadeTiming) {
            // A palette upload of six pages steals at least 4 x 3073 + 2 cycles.
            EXPECT_GE(widestLead, 12294 - 1024 * uint64_t(run.cpuSpeed));
        }
    }
}

}  // namespace
}  // namespace board_test
