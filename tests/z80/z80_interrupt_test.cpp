// Interrupt acceptance, the instruction after EI, HALT, and LDIR running
// into a deadline: the run loop's timing that single-step vectors cannot show.
#include <gtest/gtest.h>

#include "tests/z80/z80_fixture.h"

namespace quillmar::testing {
namespace {

// Checks when the processor accepts an interrupt, what that costs, and how HALT and LDIR behave at
// deadlines. Tests raise irqLine between calls and then either ask TakeInterrupt directly, which
// returns the cycles spent or 0 when it refuses, or let RunZ80 accept it. Deadlines are absolute
// cycle counts: an instruction or acceptance begun before one runs to its end, so cycles may pass
// it, and tests pick deadlines that stop the loop at the step they examine.
TEST_F(Z80Test, InterruptModes0And1JumpTo38In13Cycles) {
    for (uint8_t mode : {0, 1}) {
        SetUp();
        z.cycles = 0;
        z.im = mode;
        z.iff1 = z.iff2 = 1;
        z.irqLine = 1;
        z.pc = 0x1234;
        z.sp = 0x9000;
        EXPECT_EQ(z.TakeInterrupt(), 13u) << int(mode);
        EXPECT_EQ(z.pc, 0x0038);
        EXPECT_EQ(z.sp, 0x8FFE);
        EXPECT_EQ(Peek16(0x8FFE), 0x1234);
        EXPECT_EQ(z.irqLine | z.iff1 | z.iff2, 0);
        EXPECT_EQ(z.r, 1);
    }
}

TEST_F(Z80Test, InterruptMode2TakesTheVectorAtIAndFFIn19Cycles) {
    z.im = 2;
    z.i = 0x12;
    z.iff1 = z.iff2 = 1;
    z.irqLine = 1;
    z.pc = 0x0456;
    z.sp = 0x9000;
    bus.memory[0x12FF] = 0x78;
    bus.memory[0x1300] = 0x56;
    RunZ80(z, 1, RunMode::Interp);
    EXPECT_EQ(z.cycles, 19u);
    EXPECT_EQ(z.pc, 0x5678);
    EXPECT_EQ(Peek16(0x8FFE), 0x0456);
}

TEST_F(Z80Test, NoInterruptWithoutTheLineOrWithInterruptsDisabledOrRightAfterEI) {
    z.irqLine = 0;
    z.iff1 = 1;
    EXPECT_EQ(z.TakeInterrupt(), 0u);
    z.irqLine = 1;
    z.iff1 = 0;
    EXPECT_EQ(z.TakeInterrupt(), 0u);
    z.iff1 = 1;
    z.eiDelay = 1;
    EXPECT_EQ(z.TakeInterrupt(), 0u);
    EXPECT_EQ(z.pc, 0);
    // A refused request stays pending; acceptance is what lowers the line.
    EXPECT_EQ(z.irqLine, 1);
}

TEST_F(Z80Test, EIBlocksAcceptanceForOneInstruction) {
    z.im = 1;
    z.sp = 0x9000;
    z.irqLine = 1;
    Load(0, {0xFB, 0x00, 0x00});  // EI; NOP; NOP
    RunZ80(z, 1, RunMode::Interp);
    EXPECT_EQ(z.cycles, 4u);
    EXPECT_EQ(z.eiDelay, 1);
    RunZ80(z, 5, RunMode::Interp);  // the NOP after EI, never an interrupt before it
    EXPECT_EQ(z.pc, 2);
    EXPECT_EQ(z.irqLine, 1);
    // The NOP ended at 8, so this call accepts the interrupt first, and its 13 cycles end at 21,
    // past the deadline.
    RunZ80(z, 9, RunMode::Interp);
    EXPECT_EQ(z.pc, 0x0038);
    EXPECT_EQ(Peek16(0x8FFE), 0x0002);
    EXPECT_EQ(z.cycles, 4u + 4 + 13);
    EXPECT_EQ(z.interpreted, 1u);  // the instruction after EI is not counted
}

TEST_F(Z80Test, EIThenHaltWithTheLineUpTakesTheInterruptPastTheHalt) {
    z.im = 1;
    z.sp = 0x9000;
    z.irqLine = 1;
    Load(0, {0xFB, 0x76, 0x00});  // EI; HALT; NOP
    // EI takes 4, HALT 4 and acceptance 13, which makes 21: the HALT spends no time idling. The
    // pushed address is the one after it, so a return does not halt again.
    RunZ80(z, 21, RunMode::Native);
    EXPECT_EQ(z.halted, 0);
    EXPECT_EQ(z.pc, 0x0038);
    EXPECT_EQ(Peek16(0x8FFE), 0x0002);
    EXPECT_EQ(z.cycles, 21u);
}

TEST_F(Z80Test, HaltIdlesToEachDeadlineUntilAnInterruptOrReset) {
    Load(0, {0xF3, 0x76});  // DI; HALT
    RunZ80(z, 1000, RunMode::Interp);
    EXPECT_EQ(z.halted, 1);
    EXPECT_EQ(z.pc, 2);
    // Idling ends exactly on the deadline rather than past it.
    EXPECT_EQ(z.cycles, 1000u);
    z.irqLine = 1;  // masked: still idle
    RunZ80(z, 2000, RunMode::Interp);
    EXPECT_EQ(z.cycles, 2000u);
    EXPECT_EQ(z.halted, 1);
    z.Reset();
    EXPECT_EQ(z.halted, 0);
    EXPECT_EQ(z.pc, 0);
}

TEST_F(Z80Test, HaltedProcessorWakesAtTheNextCallThatFindsAnInterrupt) {
    z.im = 1;
    z.sp = 0x9000;
    Load(0, {0xFB, 0x00, 0x76});  // EI; NOP; HALT
    Load(0x38, {0x18, 0xFE});     // JR $
    RunZ80(z, 100, RunMode::Interp);
    EXPECT_EQ(z.cycles, 100u);
    EXPECT_EQ(z.halted, 1);
    z.irqLine = 1;
    // Acceptance from cycle 100 ends at 113, so the JR at 0x38 has not yet run.
    RunZ80(z, 113, RunMode::Interp);
    EXPECT_EQ(z.halted, 0);
    EXPECT_EQ(z.pc, 0x0038);
    EXPECT_EQ(Peek16(0x8FFE), 0x0003);
    EXPECT_EQ(z.cycles, 113u);
}

TEST_F(Z80Test, LdirRunsOnePassPerInstructionAndStopsAtADeadline) {
    z.SetHL(0x8000);
    z.SetDE(0x9000);
    z.SetBC(3);
    Load(0x8000, {1, 2, 3});
    Load(0, {0xED, 0xB0, 0x00});  // LDIR; NOP
    RunZ80(z, 1, RunMode::Interp);
    EXPECT_EQ(z.cycles, 21u);
    // PC stays on the LDIR while BC is not zero, so each pass is fetched anew and adds 2 to R.
    // Passes that repeat cost 21 cycles and the last 16: 21, 42, 58.
    EXPECT_EQ(z.pc, 0);
    EXPECT_EQ(z.BC(), 2);
    EXPECT_EQ(z.r, 2);
    RunZ80(z, 22, RunMode::Interp);
    EXPECT_EQ(z.cycles, 42u);
    EXPECT_EQ(z.BC(), 1);
    RunZ80(z, 43, RunMode::Interp);
    EXPECT_EQ(z.cycles, 58u);
    EXPECT_EQ(z.pc, 2);
    EXPECT_EQ(z.BC(), 0);
    EXPECT_EQ(z.r, 6);
    EXPECT_EQ(bus.memory[0x9000], 1);
    EXPECT_EQ(bus.memory[0x9002], 3);
}

TEST_F(Z80Test, InterruptLandsBetweenLdirPassesAndReturnsToTheLdir) {
    z.im = 1;
    z.iff1 = z.iff2 = 1;
    z.sp = 0xF000;
    z.SetHL(0x8000);
    z.SetDE(0x9000);
    z.SetBC(3);
    Load(0x0100, {0xED, 0xB0});
    z.pc = 0x0100;
    RunZ80(z, 1, RunMode::Interp);
    z.irqLine = 1;
    RunZ80(z, 22, RunMode::Interp);
    EXPECT_EQ(z.pc, 0x0038);
    // The pushed address is the LDIR's own, so a return carries on with the two bytes left.
    EXPECT_EQ(Peek16(0xEFFE), 0x0100);
    EXPECT_EQ(z.BC(), 2);
}

TEST_F(Z80Test, LdirWithBcZeroCopies65536Bytes) {
    z.SetHL(0x4000);
    // Copying each byte onto itself leaves memory alone, including the LDIR at address 0.
    z.SetDE(0x4000);
    z.SetBC(0);
    Load(0, {0xED, 0xB0});
    uint64_t passes = 0;
    // BC is decremented before it is tested, so 0 wraps to 0xFFFF and the move goes on. The limit
    // of 70000 ends the test if PC never leaves the LDIR.
    while (z.pc == 0 && passes < 70000) {
        Step();
        ++passes;
    }
    EXPECT_EQ(passes, 65536u);
    EXPECT_EQ(z.cycles, 65535u * 21 + 16);
    EXPECT_EQ(z.HL(), 0x4000);
    EXPECT_EQ(z.BC(), 0);
}

}  // namespace
}  // namespace quillmar::testing
