// The routine frame, control flow and cycle accounting of translated code on
// the frame fixtures: each case from its own entry, and every case run by
// Native against Blocks with deadlines swept, wait states 0 and 1.
#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <sstream>

#include "core/base/files.h"
#include "core/blocks/block_table.h"
#include "frame_cases_symbols.h"
#include "tests/translate/differential.h"

namespace quillmar {
extern const TranslationTables kTranslation_frame_cases;
}

namespace {

using quillmar::RunM68K;
using quillmar::RunMode;
using translate_test::Executor;
using translate_test::MakeExecutor;
using translate_test::Start;
namespace sym = frame_cases;

// Linked the way a game program links its translation: active before the first run.
const bool kInstalled = (quillmar::SetActiveTranslation(quillmar::kTranslation_frame_cases), true);

constexpr uint32_t kStack = 0xFFFF00;
constexpr uint32_t kReturn = 0xFFFFFFF0u & 0xFFFFFF;  // never executed: only pushed and popped

std::vector<uint8_t> Program() {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(quillmar::ReadFile(FRAME_CASES_BIN, bytes));
    if (bytes.size() & 1) bytes.push_back(0);
    return bytes;
}

Start StartAt(uint32_t pc, uint32_t waitStates) {
    Start s;
    s.pc = pc;
    s.a[7] = kStack;
    s.a[6] = 0xFF1000;
    s.a[2] = 0xFF2000;
    s.a[1] = 0xFF3000;
    s.a[0] = 0x600100;
    s.waitStates = waitStates;
    return s;
}

std::unique_ptr<Executor> Make(RunMode mode, const Start& start) {
    const std::vector<uint8_t> program = Program();
    auto e = MakeExecutor(mode, program, program, start);
    // The return address the cases' final RTS pops.
    e->bus.work[0xFF00] = 0x00;
    e->bus.work[0xFF01] = uint8_t(sym::entry_idle >> 16);
    e->bus.work[0xFF02] = uint8_t(sym::entry_idle >> 8);
    e->bus.work[0xFF03] = uint8_t(sym::entry_idle);
    return e;
}

// Runs Native until the PC reaches stop, slice by slice, and the same under
// the other executor; both must charge the same cycles on the way.
uint64_t CostTo(RunMode mode, const Start& start, uint32_t stop, int slices = 64) {
    auto e = Make(mode, start);
    for (int i = 0; i < slices && e->cpu.pc != stop; ++i) RunM68K(e->cpu, e->cpu.cycles + 1, mode);
    EXPECT_EQ(e->cpu.pc, stop);
    return e->cpu.cycles;
}

TEST(FrameCases, TranslationIsLinked) {
    ASSERT_TRUE(kInstalled);
    const quillmar::BlockTable& table = quillmar::BlockTable::Instance();
    EXPECT_NE(table.RoutineAt(sym::entry_fall), nullptr);
    EXPECT_NE(table.RoutineAt(sym::entry_recursion), nullptr);
}

// One context run under another translation and back: each run takes the
// block table of the translation active at its start.
TEST(FrameCases, EachRunTakesTheActiveTranslationsTable) {
    auto e = Make(RunMode::Native, StartAt(sym::entry_idle, 0));
    RunM68K(e->cpu, 200, RunMode::Native);
    EXPECT_EQ(e->cpu.interpreted, 0u);  // the idle loop's routine
    quillmar::SetActiveTranslation(quillmar::kNoTranslation);
    RunM68K(e->cpu, 400, RunMode::Native);
    const uint64_t interpreted = e->cpu.interpreted;
    quillmar::SetActiveTranslation(quillmar::kTranslation_frame_cases);
    EXPECT_GT(interpreted, 0u);
    RunM68K(e->cpu, 600, RunMode::Native);
    EXPECT_EQ(e->cpu.interpreted, interpreted);
}

// Entered with the cycle count at the deadline once the first block has run:
// the fall-through into the next block stops at its test, having run nothing.
TEST(FrameCases, FallThroughIntoABlockAtTheDeadlineRunsNothingOfIt) {
    for (uint32_t w : {0u, 1u}) {
        auto e = Make(RunMode::Native, StartAt(sym::entry_fall, w));
        const uint64_t firstBlock = 8 + 2 * w;  // two NOPs and their words
        RunM68K(e->cpu, firstBlock, RunMode::Native);
        EXPECT_EQ(e->cpu.pc, sym::fallHead);
        EXPECT_EQ(e->cpu.cycles, firstBlock);
        EXPECT_EQ(e->cpu.d[0], 0u);                    // the DBF there has not run
        RunM68K(e->cpu, firstBlock, RunMode::Native);  // at the deadline: nothing runs
        EXPECT_EQ(e->cpu.cycles, firstBlock);
    }
}

// 70 nested calls: natively at most 64 deep, the rest through the run loop,
// with the results of the interpreter.
TEST(FrameCases, DeepRecursionNestsAtMost64AndEndsAsInterpreted) {
    for (uint32_t w : {0u, 1u}) {
        Start start = StartAt(sym::entry_recursion, w);
        start.d[0] = 69;
        start.a[7] = 0x110000;  // pushes go through the bus, which notes the depth of each
        auto native = Make(RunMode::Native, start);
        auto blocks = Make(RunMode::Blocks, start);
        for (auto* e : {native.get(), blocks.get()}) {
            for (int i = 0; i < 100 && e->cpu.pc != sym::idle; ++i) RunM68K(e->cpu, e->cpu.cycles + 100000, e->mode);
            EXPECT_EQ(e->cpu.pc, sym::idle);
        }
        EXPECT_EQ(native->bus.log.size(), 69u);  // one write per nested return
        EXPECT_EQ(native->bus.maxCallDepth, 64u);
        EXPECT_EQ(native->cpu.callDepth, 0u);
        EXPECT_EQ(native->cpu.a[7], 0x110000u);
        native->cpu.cycles = blocks->cpu.cycles;  // each overshoots its last deadline its own way
        EXPECT_TRUE(translate_test::SameState(*native, *blocks, w == 0));
    }
}

// The same through computed calls (JSR (A3)), which enter the routine at
// their target directly: at most 64 deep, the rest through the run loop.
TEST(FrameCases, DeepComputedCallsNestAtMost64AndEndAsInterpreted) {
    for (uint32_t w : {0u, 1u}) {
        Start start = StartAt(sym::entry_computedNesting, w);
        start.d[0] = 69;
        start.a[7] = 0x110000;
        auto native = Make(RunMode::Native, start);
        auto blocks = Make(RunMode::Blocks, start);
        auto interp = Make(RunMode::Interp, start);
        for (auto* e : {native.get(), blocks.get(), interp.get()}) {
            for (int i = 0; i < 100 && e->cpu.pc != sym::idle; ++i) RunM68K(e->cpu, e->cpu.cycles + 100000, e->mode);
            EXPECT_EQ(e->cpu.pc, sym::idle);
        }
        EXPECT_EQ(native->bus.log.size(), 69u);
        EXPECT_EQ(native->bus.maxCallDepth, 64u);
        EXPECT_EQ(native->cpu.callDepth, 0u);
        EXPECT_EQ(native->cpu.a[7], 0x110000u);
        native->cpu.cycles = blocks->cpu.cycles;
        EXPECT_TRUE(translate_test::SameState(*native, *blocks, w == 0));
        native->cpu.cycles = interp->cpu.cycles;
        EXPECT_TRUE(translate_test::SameState(*native, *interp, false));
    }
}

// The call's return point is a block of another routine: the caller ends at
// the call, and after the callee's RTS the run loop enters that routine there.
TEST(FrameCases, CallReturningIntoAnotherRoutinesBlockLeaves) {
    const quillmar::BlockTable& table = quillmar::BlockTable::Instance();
    EXPECT_EQ(table.RoutineAt(sym::sharedRet), table.RoutineAt(sym::entry_low));
    EXPECT_NE(table.RoutineAt(sym::sharedRet), table.RoutineAt(sym::entry_otherReturn));
    auto e = Make(RunMode::Native, StartAt(sym::entry_otherReturn, 0));
    RunM68K(e->cpu, 1, RunMode::Native);  // one routine: the call alone
    EXPECT_EQ(e->cpu.pc, sym::subroutine);
    EXPECT_EQ(e->cpu.a[7], kStack - 4);
    EXPECT_EQ(e->bus.work[0xFEFF], sym::sharedRet & 0xFF);
    EXPECT_EQ(e->cpu.cycles, 18u);
    RunM68K(e->cpu, 1000, RunMode::Native);
    EXPECT_EQ(e->cpu.a[7], kStack);
}

// An interpreter stub at the deadline leaves the PC at its entry; below it,
// it runs exactly one instruction (STOP #$2700: 4 cycles and two words).
TEST(FrameCases, StubRunsOneInstructionBelowTheDeadlineAndNothingAtIt) {
    for (uint32_t w : {0u, 1u}) {
        auto e = Make(RunMode::Native, StartAt(sym::entry_stub, w));
        quillmar::TranslatedRoutine stub = quillmar::BlockTable::Instance().RoutineAt(sym::entry_stub);
        ASSERT_NE(stub, nullptr);
        e->cpu.deadline = 0;
        stub(e->cpu);
        EXPECT_EQ(e->cpu.pc, sym::entry_stub);
        EXPECT_EQ(e->cpu.cycles, 0u);
        e->cpu.deadline = 1;
        stub(e->cpu);
        EXPECT_EQ(e->cpu.pc, sym::entry_stub + 4);
        EXPECT_EQ(e->cpu.cycles, 4u + 2 * w);
        EXPECT_EQ(e->cpu.stopped, 1);
    }
}

// The worked example of the cycle accounting: ADDQ.W #1,8(A6); TST.B 3(A0);
// BEQ.S; MOVE.W D0,(A1)+; RTS. Work RAM is waited (bit 23), the I/O byte at
// A0 + 3 is not. Taken: 12 + 8 + 12 + 10 cycles, 6 program words, and the
// ADDQ's read and write waits. Not taken: 12 + 8 + 12 + 8 + 8 + 16 cycles, 8
// program words (the RTS pays its extra word: it returns elsewhere), and the
// waits of the ADDQ (2), the MOVE (1) and the popped long (2).
TEST(FrameCases, WorkedExampleChargesTheRulesFigures) {
    for (uint32_t w : {0u, 1u}) {
        for (bool taken : {true, false}) {
            Start start = StartAt(sym::entry_worked, w);
            start.fixedReads = {{0x600102, taken ? 0x0000 : 0x0001}};
            const uint32_t stop = taken ? sym::workedTaken : sym::entry_idle;
            const uint64_t expected = taken ? 42 + 6 * w + 2 * w : 64 + 8 * w + 5 * w;
            for (RunMode mode : {RunMode::Native, RunMode::Blocks, RunMode::Interp}) {
                EXPECT_EQ(CostTo(mode, start, stop), expected) << "w " << w << " taken " << taken;
            }
        }
    }
}

// Figures of the transfers, from the rules: a DBF loop of three passes (the
// counter starts at 2) adds 10, 10 and 14, and each pass its NOP's and its
// own words; BMI.S taken costs 10 and two words; not taken 8 and one word,
// then RTS 16, its word, its extra word (it returns elsewhere) and the two
// waits of the popped long in work RAM.
TEST(FrameCases, TransferFiguresFollowTheRules) {
    for (uint32_t w : {0u, 1u}) {
        Start loop = StartAt(sym::fallHead, w);
        loop.d[0] = 2;
        Start taken = StartAt(sym::entry_above, w);
        taken.sr = 0x2708;
        Start notTaken = StartAt(sym::entry_above, w);
        for (RunMode mode : {RunMode::Native, RunMode::Blocks, RunMode::Interp}) {
            EXPECT_EQ(CostTo(mode, loop, sym::idle), 3 * 4 + 10 + 10 + 14 + 9 * w);
            EXPECT_EQ(CostTo(mode, taken, sym::belowBlock), 10 + 2 * w);
            EXPECT_EQ(CostTo(mode, notTaken, sym::entry_idle), 8 + 16 + 3 * w + 2 * w);
        }
    }
}

// The TST.B reads the I/O byte after the ADDQ's 20 cycles (wait states 0).
TEST(FrameCases, WorkedExampleReadSeesTheCyclesOfTheInstructionsBefore) {
    auto e = Make(RunMode::Native, StartAt(sym::entry_worked, 0));
    for (int i = 0; i < 8 && e->bus.log.empty(); ++i) RunM68K(e->cpu, e->cpu.cycles + 1, RunMode::Native);
    ASSERT_FALSE(e->bus.log.empty());
    EXPECT_EQ(e->bus.log[0].address, 0x600103u);
    EXPECT_EQ(e->bus.log[0].cycle, 20u);
}

// A block below the entry: the run loop enters the routine there.
TEST(FrameCases, RoutineEnteredAtItsBlockBelowTheEntry) {
    const quillmar::BlockTable& table = quillmar::BlockTable::Instance();
    ASSERT_EQ(table.RoutineAt(sym::belowBlock), table.RoutineAt(sym::entry_above));
    Start start = StartAt(sym::belowBlock, 0);
    auto e = Make(RunMode::Native, start);
    RunM68K(e->cpu, 1, RunMode::Native);
    // NOP and BRA.W, then the deadline test of the entry's block.
    EXPECT_EQ(e->cpu.pc, sym::entry_above);
    EXPECT_EQ(e->cpu.cycles, 14u);
}

TEST(FrameCasesDeathTest, RoutineEnteredWhereItHasNoBlockEndsTheRun) {
    auto e = Make(RunMode::Native, StartAt(sym::entry_fall + 2, 0));
    quillmar::TranslatedRoutine routine = quillmar::BlockTable::Instance().RoutineAt(sym::entry_fall);
    e->cpu.deadline = 100;
    EXPECT_EXIT(routine(e->cpu), ::testing::ExitedWithCode(1),
                "translated routine 000100 entered at 000102, where it has no block");
}

// Interrupt-free cases ending in a loop on themselves: Native and Interp end
// in the same state with the same I/O.
TEST(FrameCases, NativeAndInterpEndAlike) {
    struct Case {
        uint32_t pc;
        uint32_t end;
    };
    for (const Case& c : {Case{sym::entry_fall, sym::idle}, Case{sym::entry_recursion, sym::idle},
                          Case{sym::entry_worked, sym::entry_idle}}) {
        Start start = StartAt(c.pc, 1);
        start.d[0] = 20;
        start.fixedReads = {{0x600102, 0x0001}};
        auto native = Make(RunMode::Native, start);
        auto interp = Make(RunMode::Interp, start);
        for (auto* e : {native.get(), interp.get()}) {
            for (int i = 0; i < 1000 && e->cpu.pc != c.end; ++i) RunM68K(e->cpu, e->cpu.cycles + 7, e->mode);
            ASSERT_EQ(e->cpu.pc, c.end);
        }
        // Both on to one deadline in the end's one-instruction loop: each stops at
        // the first pass that reaches it, so the counts must be equal.
        const uint64_t deadline = std::max(native->cpu.cycles, interp->cpu.cycles) + 100;
        for (auto* e : {native.get(), interp.get()}) RunM68K(e->cpu, deadline, e->mode);
        EXPECT_EQ(native->cpu.cycles, interp->cpu.cycles);
        EXPECT_TRUE(translate_test::SameState(*native, *interp, false));
    }
}

}  // namespace

namespace {

// Every case under Native against Blocks, slices of 1 to 40 cycles (or as long
// as the case says).
struct SweepCase {
    const char* name;
    uint32_t pc;
    uint16_t ccr;
    uint32_t maxSlice = 40;  // long enough to reach far into what a call runs in place
    bool recording = false;  // Native recording entries: the run loop's passes, never its chain of routines
};

// GoogleTest and CTest name each case by this text.
void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

class Sweep : public ::testing::TestWithParam<std::tuple<SweepCase, uint32_t>> {};

TEST_P(Sweep, NativeMatchesBlocksAfterEverySlice) {
    const auto& [c, waitStates] = GetParam();
    Start start = StartAt(c.pc, waitStates);
    start.sr = uint16_t(0x2700 | c.ccr);
    start.d[0] = 69;
    start.d[2] = 3;
    start.d[3] = 7;
    start.fixedReads = {{0x600000, 0x0100}};
    auto native = Make(RunMode::Native, start);
    auto blocks = Make(RunMode::Blocks, start);
    native->cpu.recordEntries = c.recording;
    translate_test::Schedule schedule;
    schedule.seed = c.pc * 7 + waitStates;
    schedule.maxSlice = c.maxSlice;
    EXPECT_TRUE(translate_test::RunSideBySide(*native, *blocks, schedule));
}

const SweepCase kSweepCases[] = {
    {"fall", sym::entry_fall, 0},
    {"low", sym::entry_low, 0},
    {"otherReturn", sym::entry_otherReturn, 0},
    {"recursion", sym::entry_recursion, 0},
    {"stub", sym::entry_stub, 0},
    {"worked", sym::entry_worked, 0},
    {"loops", sym::entry_loops, 0},
    {"aboveNegative", sym::entry_above, 0x08},
    {"abovePositive", sym::entry_above, 0},
    {"table", sym::entry_table, 0},
    {"oddJump", sym::entry_oddJump, 0},
    {"computedCall", sym::entry_computedCall, 0},
    {"computedNesting", sym::entry_computedNesting, 0},
    {"carried", sym::entry_carried, 0},
    {"addPair", sym::entry_addPair, 0},
    {"doubling", sym::entry_doubling, 0},
    {"owed", sym::entry_owed, 0},
    {"inPlace", sym::entry_inPlace, 0},
    {"backInPlace", sym::entry_backInPlace, 0},
    {"inPlaceLongSlices", sym::entry_inPlace, 0, 300},
    {"backInPlaceLongSlices", sym::entry_backInPlace, 0, 300},
    {"midBlock", sym::entry_midBlock, 0},
    {"midBlockRecording", sym::entry_midBlock, 0, 40, true},
    {"leaveInPlace", sym::entry_leaveInPlace, 0},
    {"leaveInPlaceLongSlices", sym::entry_leaveInPlace, 0, 300},
};

INSTANTIATE_TEST_SUITE_P(Cases, Sweep, ::testing::Combine(::testing::ValuesIn(kSweepCases), ::testing::Values(0u, 1u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_wait" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
