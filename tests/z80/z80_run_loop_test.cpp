// The run loop over a hand-written routine table in the generated form: the
// three modes agree, Blocks and Native defer interrupts to block starts, and
// --record-entries keeps what the translator needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "sound/z80/z80_block_table.h"
#include "tests/z80/hand_routines.h"
#include "tests/z80/z80_fixture.h"

namespace quillmar::testing {
namespace {

const Z80BlockTable& HandTable() {
    static const Z80BlockTable* table = [] {
        auto* t = new Z80BlockTable();
        BuildBlockTable(*t, HandTables());
        return t;
    }();
    return *table;
}

class RunLoopTest : public Z80Test {
protected:
    void SetUp() override {
        Z80Test::SetUp();
        Load(0x0100, HandProgramAt0100());
        Load(0x0200, HandProgramAt0200());
        Load(0x0300, HandProgramAt0300());
        z.pc = 0x0100;
        z.sp = 0xF000;
        z.regs[kRegC] = 0;
        for (int k = 0; k < 4; ++k) bus.memory[0x8000 + k] = 0;
        bus.memory[0x9000] = 0;
        z.cycles = 0;
        z.interpreted = 0;
        z.entries.clear();
    }
    // Runs in slices of the given length until the program halts; the
    // cycle count at the HALT is exact when slices are one cycle long.
    void RunUntilHalt(RunMode mode, uint64_t slice) {
        for (int guard = 0; !z.halted && guard < 100000; ++guard) RunZ80(z, z.cycles + slice, mode, HandTable());
        ASSERT_EQ(z.halted, 1);
    }
};

TEST_F(RunLoopTest, TableMarksBlockStartsAndTheirInsides) {
    const Z80BlockTable& t = HandTable();
    EXPECT_EQ(t.routines[0x0100], &SoundRoutine0100);
    EXPECT_EQ(t.routines[0x010E], &SoundRoutine0100);
    EXPECT_EQ(t.routines[0x0200], &SoundRoutine0200);
    EXPECT_EQ(t.routines[0x0106], nullptr);
    EXPECT_EQ(t.inside[0x0100], 1);
    EXPECT_EQ(t.inside[0x011D], 1);
    EXPECT_EQ(t.inside[0x011E], 0);
    EXPECT_EQ(t.inside[0x0201], 1);
    EXPECT_EQ(t.inside[0x0202], 0);
    EXPECT_EQ(t.inside[0x0300], 0);
    EXPECT_EQ(std::count(t.inside, t.inside + 0x10000, 1), 0x1E + 2);
}

// Interp, Blocks and Native run the same program to the same state, whatever
// the slices the deadlines cut it into.
TEST_F(RunLoopTest, AllModesAgree) {
    struct Result {
        uint8_t regs[8];
        uint8_t f, r;
        uint16_t sp, pc;
        uint8_t memory[5];
        uint64_t haltCycles;
    };
    auto runOnce = [&](RunMode mode, uint64_t slice) {
        SetUp();
        RunUntilHalt(mode, slice);
        Result result{};
        std::copy(z.regs, z.regs + 8, result.regs);
        result.f = z.f;
        result.r = z.r;
        result.sp = z.sp;
        result.pc = z.pc;
        for (int k = 0; k < 4; ++k) result.memory[k] = bus.memory[0x8000 + k];
        result.memory[4] = bus.memory[0x9000];
        result.haltCycles = slice == 1 ? z.cycles : 0;
        return result;
    };
    const Result reference = runOnce(RunMode::Interp, 1);
    EXPECT_EQ(reference.memory[0], 3 * 4);
    EXPECT_EQ(reference.memory[3], 3 * 1);
    EXPECT_EQ(reference.memory[4], 3);
    EXPECT_EQ(reference.regs[kRegC], 3);
    EXPECT_EQ(reference.pc, 0x0302);
    for (RunMode mode : {RunMode::Interp, RunMode::Blocks, RunMode::Native}) {
        for (uint64_t slice : {1ull, 7ull, 50ull, 100000ull}) {
            Result got = runOnce(mode, slice);
            const char* name = mode == RunMode::Interp ? "interp" : mode == RunMode::Blocks ? "blocks" : "native";
            EXPECT_EQ(0, std::memcmp(got.regs, reference.regs, 8)) << name << " slice " << slice;
            EXPECT_EQ(got.f, reference.f) << name << " slice " << slice;
            EXPECT_EQ(got.r, reference.r) << name << " slice " << slice;
            EXPECT_EQ(got.sp, reference.sp) << name << " slice " << slice;
            EXPECT_EQ(got.pc, reference.pc) << name << " slice " << slice;
            EXPECT_EQ(0, std::memcmp(got.memory, reference.memory, 5)) << name << " slice " << slice;
            if (slice == 1) {
                EXPECT_EQ(got.haltCycles, reference.haltCycles) << name;
            }
            if (mode == RunMode::Native) {
                EXPECT_EQ(z.interpreted, 2u) << "only DI and HALT lie outside routines";
            }
        }
    }
}

// One call with a deadline one cycle away, then the line goes up: Interp stops
// after one instruction, Blocks and Native only at the next block start.
TEST_F(RunLoopTest, InterruptsWaitForABlockStartInBlocksAndNativeOnly) {
    struct Case {
        RunMode mode;
        uint16_t stoppedAt;
        uint8_t b;
    };
    const Case cases[] = {
        {RunMode::Interp, 0x0107, 2},
        {RunMode::Blocks, 0x0105, 1},  // on through the DJNZ to its target
        {RunMode::Native, 0x0105, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        z.pc = 0x0106;  // inside the block that starts at 0105
        z.regs[kRegB] = 2;
        z.im = 1;
        z.iff1 = z.iff2 = 1;
        RunZ80(z, z.cycles + 1, c.mode, HandTable());
        EXPECT_EQ(z.pc, c.stoppedAt) << int(c.mode);
        EXPECT_EQ(z.regs[kRegB], c.b) << int(c.mode);
        z.irqLine = 1;
        RunZ80(z, z.cycles + 1, c.mode, HandTable());
        EXPECT_EQ(z.pc, 0x0038) << int(c.mode);
        EXPECT_EQ(Peek16(z.sp), c.stoppedAt) << int(c.mode);
    }
}

TEST_F(RunLoopTest, RecordsComputedTargetsWithoutARoutine) {
    for (RunMode mode : {RunMode::Interp, RunMode::Native}) {
        SetUp();
        z.recordEntries = 1;
        z.entries.clear();
        RunUntilHalt(mode, 100000);
        // The RET into 010E finds a routine there; the JP (HL) to 0300 does not.
        ASSERT_EQ(z.entries.size(), 1u);
        EXPECT_EQ(z.entries[0], 0x0300);
    }
}

TEST_F(Z80Test, RecordEntryKeepsFixedRomOnlyAndCompactsPast100000) {
    z.RecordEntry(0x1234);
    EXPECT_TRUE(z.entries.empty()) << "recording is off";
    z.recordEntries = 1;
    z.RecordEntry(0x8000);
    z.RecordEntry(0xF000);
    EXPECT_TRUE(z.entries.empty()) << "banked ROM and RAM are never recorded";
    for (int k = 0; k < 100000; ++k) z.RecordEntry(uint16_t(0x7FFF - (k & 1)));
    EXPECT_EQ(z.entries.size(), 100000u) << "duplicates are kept below the limit";
    z.RecordEntry(0x0001);
    EXPECT_EQ(z.entries, (std::vector<uint16_t>{0x0001, 0x7FFE, 0x7FFF}));
}

using RunLoopDeathTest = RunLoopTest;

TEST_F(RunLoopDeathTest, RoutineEnteredOutsideItsBlockStartsEndsTheProgram) {
    z.pc = 0x0106;
    EXPECT_EXIT(SoundRoutine0100(z), ::testing::ExitedWithCode(1),
                "translated sound routine 0100 entered at 0106, where it has no block");
}

TEST_F(RunLoopDeathTest, CheckModeEndsTheProgramBeforeAnyInstruction) {
    EXPECT_EXIT(RunZ80(z, 100, RunMode::Check), ::testing::ExitedWithCode(1),
                "this build cannot check translated code \\(build the check target\\)");
}

}  // namespace
}  // namespace quillmar::testing
