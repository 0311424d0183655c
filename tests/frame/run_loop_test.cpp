// The run loop with no translated code: interrupts, STOP, deadlines, entries
// and the check mode, on a flat bus.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/run/entries.h"
#include "core/run/run_m68k.h"
#include "frame_prog_symbols.h"
#include "tests/frame/test_program.h"
#include "tests/m68k/test_bus.h"

namespace {

using m68ktest::TestBus;
using quillmar::M68KContext;
using quillmar::RunM68K;
using quillmar::RunMode;
namespace sym = frame_prog;

// Each test gets its own CPU, bus and program image. A test that leaves the PC alone runs from
// where Attach puts it and ends up asleep in the idle loop's STOP; the others set the PC to the
// routine they need.
class RunLoop : public ::testing::Test {
protected:
    void SetUp() override {
        program = frame_test::LoadProgram("frame_prog.bin");
        // Stops a missing or short image here: a fatal failure in SetUp keeps the test body from
        // running.
        ASSERT_GT(program.size(), sym::waiter);
        bus.Attach(cpu, program);
    }
    // Reads one of the counters or values the program leaves in work RAM; the offset is from
    // 0xFF0000.
    uint32_t Work32(uint32_t offset) { return bus.DataLong(0xFF0000 + offset); }

    std::vector<uint8_t> program;
    TestBus bus;
    M68KContext cpu;
};

TEST_F(RunLoop, WithoutTranslationNothingIsCovered) {
    // What a game program runs with before the translator has written its set.
    quillmar::SetActiveTranslation(quillmar::kNoTranslation);
    EXPECT_FALSE(quillmar::HasTranslatedM68K());
    EXPECT_FALSE(quillmar::HasTranslatedZ80());
    const auto& table = quillmar::BlockTable::Instance();
    // A limit of zero leaves no address covered, so even address 0 has no routine.
    EXPECT_EQ(table.limit, 0u);
    EXPECT_EQ(table.RoutineAt(0), nullptr);
    EXPECT_FALSE(table.IsInside(sym::ovA));
}

TEST_F(RunLoop, StopIdlesToTheDeadlineUntilAnInterruptWakesIt) {
    for (RunMode mode : {RunMode::Interp, RunMode::Blocks, RunMode::Native}) {
        SCOPED_TRACE(int(mode));
        bus.Attach(cpu, program);
        // Deadlines are absolute: with the 5000 cycles of the previous mode still on the clock,
        // the deadline of 1000 would already have passed.
        cpu.cycles = 0;
        RunM68K(cpu, 1000, mode);
        EXPECT_EQ(cpu.cycles, 1000u);
        EXPECT_TRUE(cpu.stopped);
        // STOP takes four bytes, the opcode and its status word, so the PC already points behind
        // it and the handler returns into the rest of the loop.
        EXPECT_EQ(cpu.pc, sym::idle + 4);

        RunM68K(cpu, 3000, mode);  // nothing pending: still asleep
        EXPECT_EQ(cpu.cycles, 3000u);
        EXPECT_EQ(Work32(0), 0u);

        cpu.pendingLevel = 2;
        RunM68K(cpu, 5000, mode);
        EXPECT_EQ(bus.acknowledged, 1);
        EXPECT_EQ(Work32(4), 1u);  // VBLANK handler ran
        EXPECT_EQ(Work32(0), 1u);  // and the idle loop went round once
        EXPECT_TRUE(cpu.stopped);
        EXPECT_EQ(cpu.cycles, 5000u);
        bus.acknowledged = 0;
    }
}

TEST_F(RunLoop, AReachedDeadlineStillTakesTheInterruptButRunsNothing) {
    RunM68K(cpu, 1000, RunMode::Interp);
    const uint64_t interpreted = cpu.interpreted;
    cpu.pendingLevel = 2;
    RunM68K(cpu, 1000, RunMode::Interp);
    // The deadline was already reached, so the 44 cycles beyond it are the 68000's interrupt entry
    // alone. The PC stands on the handler's first instruction, which has not run.
    EXPECT_EQ(cpu.cycles, 1044u);
    EXPECT_EQ(cpu.pc, sym::vblank);
    EXPECT_FALSE(cpu.stopped);
    EXPECT_EQ(cpu.interpreted, interpreted);
    EXPECT_EQ(cpu.interruptMask, 2);
}

TEST_F(RunLoop, InterruptsWaitForTheMask) {
    RunM68K(cpu, 1000, RunMode::Interp);
    // A level must be above the mask to be taken, so level 6 stays pending under mask 6.
    cpu.interruptMask = 6;
    cpu.pendingLevel = 6;
    RunM68K(cpu, 2000, RunMode::Interp);
    EXPECT_EQ(bus.acknowledged, 0);
    cpu.pendingLevel = 7;  // not maskable
    RunM68K(cpu, 3000, RunMode::Interp);
    EXPECT_EQ(bus.acknowledged, 1);
    EXPECT_EQ(Work32(0x104), 1u);
}

// Without blocks, every mode takes an interrupt between any two instructions.
TEST_F(RunLoop, InterruptTakenAfterTheInstructionThatRaisedIt) {
    for (RunMode mode : {RunMode::Interp, RunMode::Blocks, RunMode::Native}) {
        SCOPED_TRACE(int(mode));
        bus.Attach(cpu, program);
        // Supervisor mode with interrupt mask 0, so nothing holds the raised interrupt back.
        cpu.SetSR(0x2000);
        cpu.pc = sym::ovA;
        bus.RaiseAt(sym::ovA);
        // The clock is not set back between modes, so the deadline is counted from the current
        // cycle.
        RunM68K(cpu, cpu.cycles + 200, mode);
        EXPECT_EQ(Work32(0x100), sym::ovA + 2);
    }
}

TEST_F(RunLoop, InterpAndBlocksAgreeWithoutTranslation) {
    TestBus other;
    M68KContext second;
    other.Attach(second, program);
    for (M68KContext* c : {&cpu, &second}) {
        c->SetSR(0x2000);
        c->pc = sym::loop;
    }
    uint64_t deadline = 0;
    // 400 slices of 333 cycles give 133200 in all, with a level 7 interrupt raised in slices 3,
    // 10, 17 and so on. Comparing after each slice stops the test at the first one where the modes
    // part.
    for (int slice = 0; slice < 400; ++slice) {
        deadline += 333;
        if (slice % 7 == 3) cpu.pendingLevel = second.pendingLevel = 7;
        RunM68K(cpu, deadline, RunMode::Interp);
        RunM68K(second, deadline, RunMode::Blocks);
        ASSERT_EQ(cpu.cycles, second.cycles);
        ASSERT_EQ(cpu.pc, second.pc);
    }
    EXPECT_TRUE(std::equal(cpu.d, cpu.d + 8, second.d));
    EXPECT_TRUE(std::equal(cpu.a, cpu.a + 8, second.a));
    EXPECT_EQ(cpu.StatusRegister(), second.StatusRegister());
    EXPECT_EQ(bus.WorkRam(), other.WorkRam());
    // Without this, two runs that got stuck in the same way would also agree.
    EXPECT_EQ(cpu.d[0], 1000u);  // the loop ran to its end
}

TEST_F(RunLoop, RecordsWhereComputedControlFlowWent) {
    cpu.recordEntries = 1;
    cpu.SetSR(0x2000);
    cpu.pc = sym::jumper;
    RunM68K(cpu, cpu.cycles + 60, RunMode::Interp);  // lea, jmp (a0), bsr, rts
    // The jmp through a0 and the rts are recorded because their targets come from a register and
    // the stack. The bsr's target is fixed in the instruction and does not appear.
    EXPECT_EQ(cpu.entries, (std::vector<uint32_t>{sym::jumpTo, sym::waitBack}));
    cpu.pendingLevel = 7;
    RunM68K(cpu, cpu.cycles + 400, RunMode::Interp);
    // The handler is recorded; its RTE and the branches of the loop are not.
    EXPECT_EQ(cpu.entries, (std::vector<uint32_t>{sym::jumpTo, sym::waitBack, sym::nmi}));
}

TEST_F(RunLoop, EntryRecordingRulesAndCompaction) {
    quillmar::RecordEntry(cpu, 0x1000);
    EXPECT_TRUE(cpu.entries.empty());  // recording off
    cpu.recordEntries = 1;
    cpu.programSize = 0x2000;
    quillmar::RecordEntry(cpu, 0x1001);  // odd
    quillmar::RecordEntry(cpu, 0x2000);  // past the program
    EXPECT_TRUE(cpu.entries.empty());
    // Cycles through 0x1000, 0x0FFE and 0x0FFC. Repeats are kept at first, so the list really
    // grows to 100000 entries.
    for (int i = 0; i < 100000; ++i) quillmar::RecordEntry(cpu, uint32_t(0x1000 - 2 * (i % 3)));
    EXPECT_EQ(cpu.entries.size(), 100000u);
    quillmar::RecordEntry(cpu, 0x0FF0);
    // One more entry sets off the compaction, which sorts the list and drops repeats: three
    // addresses from the loop and the new one remain.
    EXPECT_EQ(cpu.entries, (std::vector<uint32_t>{0x0FF0, 0x0FFC, 0x0FFE, 0x1000}));
}

TEST(RunLoopDeath, CheckModeIsNotInThisBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is anchored at both ends, so the message must be the only thing the child writes
    // to stderr before it exits with code 1.
    EXPECT_EXIT(
        {
            TestBus bus;
            M68KContext cpu;
            bus.Attach(cpu, frame_test::LoadProgram("frame_prog.bin"));
            RunM68K(cpu, 100, RunMode::Check);
        },
        ::testing::ExitedWithCode(1), "^this build cannot check translated code \\(build the check target\\)\n$");
}

}  // namespace
