// The run loop over a hand-written translation of the test program: the block
// table, dispatch in each mode (overlapping blocks included), the contract
// failures, hook placement, and the executors agreeing state for state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/hooks/rewrites.h"
#include "core/run/entries.h"
#include "core/run/run_m68k.h"
#include "frame_prog_symbols.h"
#include "tests/frame/board_fixture.h"
#include "tests/frame/hand_routines.h"
#include "tests/m68k/test_bus.h"

namespace {

using frame_test::HandBlock;
using frame_test::HandRoutine;
using frame_test::RoutineCall;
using frame_test::RoutineCalls;
using m68ktest::TestBus;
using quillmar::M68KContext;
using quillmar::RunM68K;
using quillmar::RunMode;
namespace sym = frame_prog;

// R1 and R2 overlap on [ovB, ovC); R3 is a loop that calls R4; R5 to R8 are the
// idle loop and the interrupt handlers.
constexpr HandBlock kR1Blocks[] = {{sym::ovA, sym::ovC}};
constexpr HandBlock kR2Blocks[] = {{sym::ovB, sym::ovD}};
constexpr HandBlock kR3Blocks[] = {
    {sym::loop, sym::loopBack}, {sym::loopBack, sym::loopEnd}, {sym::loopEnd, sym::twice}};
constexpr HandBlock kR4Blocks[] = {{sym::twice, sym::twiceEnd}};
constexpr HandBlock kR5Blocks[] = {{sym::start, sym::idle}, {sym::idle, sym::idle + 4}, {sym::idle + 4, sym::vblank}};
constexpr HandBlock kR6Blocks[] = {{sym::vblank, sym::raster}};
constexpr HandBlock kR7Blocks[] = {{sym::raster, sym::both}};
constexpr HandBlock kR8Blocks[] = {{sym::both, sym::nmi}};
// R9's entry is jumpTo, yet one of its blocks lies below it.
constexpr HandBlock kR9Blocks[] = {{sym::jumpTo, sym::waitBack}, {sym::jumper, sym::jumper + 6}};

constexpr HandRoutine kR1{1, sym::ovA, kR1Blocks, 1};
constexpr HandRoutine kR2{2, sym::ovB, kR2Blocks, 1};
constexpr HandRoutine kR3{3, sym::loop, kR3Blocks, 3};
constexpr HandRoutine kR4{4, sym::twice, kR4Blocks, 1};
constexpr HandRoutine kR5{5, sym::start, kR5Blocks, 3};
constexpr HandRoutine kR6{6, sym::vblank, kR6Blocks, 1};
constexpr HandRoutine kR7{7, sym::raster, kR7Blocks, 1};
constexpr HandRoutine kR8{8, sym::both, kR8Blocks, 1};
constexpr HandRoutine kR9{9, sym::jumpTo, kR9Blocks, 2};

template <const HandRoutine& routine>
void Routine(M68KContext& cpu) {
    frame_test::RunHandRoutine(cpu, routine);
}

const quillmar::BlockEntry kEntries[] = {
    {sym::start, Routine<kR5>},    {sym::idle, Routine<kR5>},    {sym::idle + 4, Routine<kR5>},
    {sym::vblank, Routine<kR6>},   {sym::raster, Routine<kR7>},  {sym::both, Routine<kR8>},
    {sym::ovA, Routine<kR1>},      {sym::ovB, Routine<kR2>},     {sym::loop, Routine<kR3>},
    {sym::loopBack, Routine<kR3>}, {sym::loopEnd, Routine<kR3>}, {sym::twice, Routine<kR4>},
    {sym::jumper, Routine<kR9>},   {sym::jumpTo, Routine<kR9>},
};
const quillmar::BlockRange kRanges[] = {
    {sym::start, sym::idle},        {sym::idle, sym::idle + 4},   {sym::idle + 4, sym::vblank},
    {sym::vblank, sym::raster},     {sym::raster, sym::both},     {sym::both, sym::nmi},
    {sym::ovA, sym::ovC},           {sym::ovB, sym::ovD},         {sym::loop, sym::loopBack},
    {sym::loopBack, sym::loopEnd},  {sym::loopEnd, sym::twice},   {sym::twice, sym::twiceEnd},
    {sym::jumper, sym::jumper + 6}, {sym::jumpTo, sym::waitBack},
};
// A hook the translation knew of: it may sit at a block start.
const uint32_t kKnownHooks[] = {sym::ovB};

const quillmar::TranslationTables kTables{
    {kEntries, std::size(kEntries)}, {kRanges, std::size(kRanges)}, {kKnownHooks, 1}, {nullptr, 0}, {nullptr, 0}};

// Linked in the way a generated translation is: active before the first frame.
const bool kInstalled = (quillmar::SetActiveTranslation(kTables), true);

class Blocks : public ::testing::Test {
protected:
    void SetUp() override {
        program = frame_test::LoadProgram("frame_prog.bin");
        bus.Attach(cpu, program);
        cpu.SetSR(0x2000);
        RoutineCalls().clear();
    }
    uint32_t Work32(uint32_t offset) { return bus.DataLong(0xFF0000 + offset); }

    std::vector<uint8_t> program;
    TestBus bus;
    M68KContext cpu;
};

TEST_F(Blocks, TableCoversTheUnionOfOverlappingBlocks) {
    ASSERT_TRUE(kInstalled);
    EXPECT_TRUE(quillmar::HasTranslatedM68K());
    const auto& table = quillmar::BlockTable::Instance();
    EXPECT_EQ(table.limit, sym::waitBack);
    EXPECT_EQ(table.RoutineAt(sym::ovA), &Routine<kR1>);
    EXPECT_EQ(table.RoutineAt(sym::ovB), &Routine<kR2>);
    EXPECT_EQ(table.RoutineAt(sym::loopBack), &Routine<kR3>);
    for (uint32_t pc = sym::ovA; pc < sym::ovD; pc += 2) EXPECT_TRUE(table.IsInside(pc)) << std::hex << pc;
    EXPECT_FALSE(table.IsInside(sym::ovD));
    EXPECT_FALSE(table.IsInside(sym::nmi));
    EXPECT_EQ(table.RoutineAt(sym::ovA + 1), nullptr);           // odd
    EXPECT_EQ(table.RoutineAt(sym::twiceEnd + 0x100), nullptr);  // past the limit
}

// Several boards in one program (the benchmarks, the tests): the run loop
// follows the translation installed, so another can be installed between runs.
TEST_F(Blocks, TheRunLoopFollowsTheTranslationInstalled) {
    ASSERT_TRUE(kInstalled);
    const quillmar::BlockTable& ours = quillmar::BlockTable::Instance();
    for (const quillmar::TranslationTables* tables : {&quillmar::kNoTranslation, &kTables}) {
        quillmar::SetActiveTranslation(*tables);
        RoutineCalls().clear();
        bus.Attach(cpu, program);
        cpu.pc = sym::ovB;
        RunM68K(cpu, cpu.cycles + 300, RunMode::Native);
        if (tables == &kTables)
            EXPECT_EQ(RoutineCalls(), (std::vector<RoutineCall>{{2, sym::ovB}}));
        else
            EXPECT_TRUE(RoutineCalls().empty());
    }
    // Each translation's table is built once.
    EXPECT_EQ(&quillmar::BlockTable::Instance(), &ours);
    EXPECT_EQ(&quillmar::BlockTable::For(quillmar::kNoTranslation).limit,
              &quillmar::BlockTable::For(quillmar::kNoTranslation).limit);
    EXPECT_EQ(quillmar::BlockTable::For(quillmar::kNoTranslation).limit, 0u);
}

TEST_F(Blocks, NativeDispatchFollowsTheEntryRows) {
    struct Case {
        uint32_t from;
        std::vector<RoutineCall> calls;
    };
    const Case cases[] = {
        {sym::ovA, {{1, sym::ovA}}},        // R1 runs to ovC, inside R2's block: interpreted from there
        {sym::ovB, {{2, sym::ovB}}},        // the overlapping block's own routine
        {sym::ovA + 2, {{2, sym::ovB}}},    // mid-block: interpreted up to the next block start
        {sym::ovC, {}},                     // inside, no start ahead but ovD: never a routine
        {sym::jumper, {{9, sym::jumper}}},  // a routine entered at a block below its entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        bus.Attach(cpu, program);
        RoutineCalls().clear();
        cpu.pc = c.from;
        cpu.d[0] = 0;
        RunM68K(cpu, cpu.cycles + 300, RunMode::Native);
        EXPECT_EQ(RoutineCalls(), c.calls);
    }
}

TEST_F(Blocks, BlocksModeNeverCallsARoutine) {
    cpu.pc = sym::loop;
    RunM68K(cpu, 200000, RunMode::Blocks);
    EXPECT_TRUE(RoutineCalls().empty());
    EXPECT_EQ(cpu.d[0], 1000u);
}

// Where an interrupt raised during the instruction at ovA is taken.
TEST_F(Blocks, InterruptsWaitForABlockStartOutsideInterp) {
    const struct {
        RunMode mode;
        uint32_t takenAt;
    } cases[] = {
        {RunMode::Interp, sym::ovA + 2},  // between any two instructions
        {RunMode::Blocks, sym::ovB},      // the next block start
        {RunMode::Native, sym::ovC},      // where R1 returned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        bus.Attach(cpu, program);
        cpu.SetSR(0x2000);
        cpu.pc = sym::ovA;
        bus.RaiseAt(sym::ovA);
        RunM68K(cpu, cpu.cycles + 300, c.mode);
        EXPECT_EQ(Work32(0x100), c.takenAt);
        EXPECT_EQ(Work32(0x104), 1u);
    }
}

// No interrupts: every executor runs the same instructions for the same cycles.
TEST_F(Blocks, ExecutorsAgreeOnTheCallingLoop) {
    struct Run {
        TestBus bus;
        M68KContext cpu;
    };
    Run runs[3];
    const RunMode modes[3] = {RunMode::Interp, RunMode::Blocks, RunMode::Native};
    for (Run& r : runs) {
        r.bus.Attach(r.cpu, program);
        r.cpu.pc = sym::loop;
    }
    for (uint64_t deadline = 777; deadline < 150000; deadline += 777) {
        for (int i = 0; i < 3; ++i) RunM68K(runs[i].cpu, deadline, modes[i]);
    }
    RunM68K(runs[0].cpu, 150000, modes[0]);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        RunM68K(runs[i].cpu, 150000, modes[i]);
        EXPECT_EQ(runs[i].cpu.cycles, runs[0].cpu.cycles);
        EXPECT_EQ(runs[i].cpu.pc, runs[0].cpu.pc);
        EXPECT_TRUE(std::equal(runs[0].cpu.d, runs[0].cpu.d + 8, runs[i].cpu.d));
        EXPECT_TRUE(std::equal(runs[0].cpu.a, runs[0].cpu.a + 8, runs[i].cpu.a));
        EXPECT_EQ(runs[i].cpu.StatusRegister(), runs[0].cpu.StatusRegister());
        EXPECT_EQ(runs[i].bus.WorkRam(), runs[0].bus.WorkRam());
    }
    EXPECT_EQ(runs[0].cpu.d[0], 1000u);
    EXPECT_EQ(runs[0].cpu.pc, sym::loopEnd);
}

// The board sleeping in STOP takes each interrupt where it is raised, so the
// interpreter and the routines give the same frames.
TEST(BlocksOnTheBoard, NativeFramesMatchInterpretedFrames) {
    frame_test::Board interp("frame_prog.bin");
    frame_test::Board native("frame_prog.bin");
    native->cpuMode = RunMode::Native;
    for (auto* board : {&interp, &native}) {
        (*board)->rasterReload[1] = 100;
        (*board)->rasterPosition = 37;
    }
    RoutineCalls().clear();
    for (int frame = 0; frame < 8; ++frame) {
        interp->RunFrame();
        native->RunFrame();
        ASSERT_EQ(native->m68k.cycles, interp->m68k.cycles) << frame;
        ASSERT_EQ(native->m68k.pc, interp->m68k.pc) << frame;
    }
    EXPECT_EQ(native->workRam, interp->workRam);
    EXPECT_EQ(native->m68k.a[7], interp->m68k.a[7]);
    EXPECT_EQ(interp.Work32(4), 7u);  // VBLANK in every frame but the first
    EXPECT_EQ(interp.Work32(8), 8u);  // the raster on line 100 in every frame
    EXPECT_FALSE(RoutineCalls().empty());
}

TEST_F(Blocks, BlockStartsAreNeverRecordedAsEntries) {
    cpu.recordEntries = 1;
    quillmar::RecordEntry(cpu, sym::ovA);
    quillmar::RecordEntry(cpu, sym::ovC);
    EXPECT_EQ(cpu.entries, std::vector<uint32_t>{sym::ovC});
    cpu.entries.clear();
    cpu.pc = sym::ovA;
    RunM68K(cpu, cpu.cycles + 300, RunMode::Native);
    EXPECT_EQ(cpu.entries, std::vector<uint32_t>{sym::ovC});  // where R1 handed back
}

std::string Hex6(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", value);
    return text;
}

TEST(BlocksDeath, ARoutineEnteredWhereItHasNoBlockEndsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TestBus bus;
            M68KContext cpu;
            bus.Attach(cpu, frame_test::LoadProgram("frame_prog.bin"));
            cpu.pc = sym::ovB;
            cpu.deadline = 1000;
            Routine<kR1>(cpu);
        },
        ::testing::ExitedWithCode(1),
        "^translated routine " + Hex6(sym::ovA) + " entered at " + Hex6(sym::ovB) + ", where it has no block\n$");
}

void RunOnce() {
    TestBus bus;
    M68KContext cpu;
    bus.Attach(cpu, frame_test::LoadProgram("frame_prog.bin"));
    RunM68K(cpu, 100, RunMode::Interp);
}

bool Handled(M68KContext&) { return true; }

TEST(BlocksDeath, HookPlacementIsCheckedAgainstTheTable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            quillmar::RegisterHook(sym::ovA, "early", Handled);
            RunOnce();
        },
        ::testing::ExitedWithCode(1),
        "^the hook early at " + Hex6(sym::ovA) + " was added after the game's code was translated: run make again\n$");
    EXPECT_EXIT(
        {
            quillmar::RegisterHook(sym::ovA + 2, "middle", Handled);
            RunOnce();
        },
        ::testing::ExitedWithCode(1),
        "^the hook middle is at " + Hex6(sym::ovA + 2) + ", which is not where a block starts\n$");
    // Listed by the translation, or where no block covers it: accepted.
    EXPECT_EXIT(
        {
            quillmar::RegisterHook(sym::ovB, "known", Handled);
            quillmar::RegisterHook(sym::ovD, "outside", Handled);
            RunOnce();
            std::exit(quillmar::HooksValidated() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
