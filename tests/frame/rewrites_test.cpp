// Hooks and rewrites over the test program, with no translation: a rewrite
// runs in place of its subroutine, the check compares it with the game's own
// code, and the switches and the feature registry decide whether it runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/hooks/rewrites.h"
#include "core/run/run_m68k.h"
#include "frame_prog_symbols.h"
#include "tests/frame/test_program.h"
#include "tests/m68k/test_bus.h"

namespace {

using frame_test::SetEnvironment;

using m68ktest::TestBus;
using quillmar::M68KContext;
using quillmar::RunM68K;
using quillmar::RunMode;
namespace sym = frame_prog;

// What the rewrites and the hook saw.
struct Seen {
    int twiceRuns = 0;
    int hookRuns = 0;
    bool wrong = false;      // the rewrite of twice computes three times instead
    bool allowTwice = true;  // its precondition
    uint32_t waitStatesInside = 99;
} seen;

void Twice(M68KContext& cpu) {
    ++seen.twiceRuns;
    seen.waitStatesInside = cpu.waitStates;
    cpu.d[1] = cpu.d[0] * (seen.wrong ? 3 : 2);
    cpu.workRam[0x200] = uint8_t(cpu.d[1] >> 8);
    cpu.workRam[0x201] = uint8_t(cpu.d[1]);
}
bool TwicePrecondition(M68KContext&) { return seen.allowTwice; }

void Waiter(M68KContext& cpu) {
    cpu.rewriteWait.cyclesLeft = 5000;
    cpu.rewriteWait.clearOffset = 0x300;
}

bool CountLoop(M68KContext&) {
    ++seen.hookRuns;
    return false;  // the game's instruction still runs
}

const bool kRegistered = [] {
    quillmar::Rewrite twice;
    twice.address = sym::twice;
    twice.name = "twice";
    twice.rewrite = Twice;
    twice.precondition = TwicePrecondition;
    twice.cycles = 26;  // the subroutine's own 42 less the closing RTS
    quillmar::RegisterRewrite(twice);
    quillmar::Rewrite waiter;
    waiter.address = sym::waiter;
    waiter.name = "waiter";
    waiter.rewrite = Waiter;
    waiter.cycles = 4;
    quillmar::RegisterRewrite(waiter);
    quillmar::RegisterHook(sym::loopBack, "counter", CountLoop);
    return true;
}();

const quillmar::Rewrite& EntryAt(uint32_t address) {
    const auto& registry = quillmar::RewriteRegistry::Instance();
    return registry.entries[registry.indexByPc[address / 2] - 1];
}

class Rewrites : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kRegistered);
        program = frame_test::LoadProgram("frame_prog.bin");
        bus.Attach(cpu, program);
        cpu.SetSR(0x2000);
        seen = Seen{};
        quillmar::SetRewriteMode(false, false);
        quillmar::SetRewritePermission(nullptr);
    }
    // Runs the calling loop from its start (it ends after 1000 rounds).
    void RunLoop(uint64_t deadline) {
        cpu.pc = sym::loop;
        RunM68K(cpu, deadline, RunMode::Interp);
    }

    std::vector<uint8_t> program;
    TestBus bus;
    M68KContext cpu;
};

TEST_F(Rewrites, ARewriteRunsInPlaceOfItsSubroutine) {
    RunLoop(200000);
    EXPECT_EQ(cpu.d[0], 1000u);
    EXPECT_EQ(cpu.d[2], 1001000u);  // the sum of 2 x d0 over the loop
    EXPECT_EQ(seen.twiceRuns, 1000);
    EXPECT_EQ(seen.hookRuns, 1000);
    EXPECT_EQ(seen.waitStatesInside, 0u);

    // The rewrite charges what the subroutine costs: the same cycles as without it.
    TestBus plainBus;
    M68KContext plain;
    plainBus.Attach(plain, program);
    plain.SetSR(0x2000);
    plain.pc = sym::loop;
    quillmar::SetRewriteMode(false, true);
    RunM68K(plain, 200000, RunMode::Interp);
    EXPECT_EQ(seen.twiceRuns, 1000);  // --no-rewrites: the subroutine itself ran
    EXPECT_EQ(seen.hookRuns, 2000);   // but hooks still run
    EXPECT_EQ(plain.d[2], cpu.d[2]);
    EXPECT_EQ(plain.cycles, cpu.cycles);
}

TEST_F(Rewrites, WaitStatesNeedTheFrontEndsPermission) {
    cpu.waitStates = 1;
    RunLoop(5000);
    EXPECT_EQ(seen.twiceRuns, 0);
    EXPECT_GT(seen.hookRuns, 0);

    quillmar::SetRewritePermission([] { return false; });
    RunM68K(cpu, 10000, RunMode::Interp);
    EXPECT_EQ(seen.twiceRuns, 0);

    quillmar::SetRewritePermission([] { return true; });
    RunM68K(cpu, 15000, RunMode::Interp);
    EXPECT_GT(seen.twiceRuns, 0);
    EXPECT_EQ(seen.waitStatesInside, 0u);  // the rewrite runs without them
    EXPECT_EQ(cpu.waitStates, 1u);         // and they are back afterwards
}

TEST_F(Rewrites, APreconditionThatSaysNoLeavesTheGamesCode) {
    seen.allowTwice = false;
    RunLoop(200000);
    EXPECT_EQ(seen.twiceRuns, 0);
    EXPECT_EQ(cpu.d[2], 1001000u);
}

TEST_F(Rewrites, ARequestedWaitIdlesWhereTheRewriteReturned) {
    bus.data[TestBus::kWorkRam + 0x300] = 0xAA;
    cpu.pc = sym::jumper;
    RunM68K(cpu, 1000, RunMode::Interp);
    EXPECT_TRUE(cpu.rewriteWait.active);
    EXPECT_EQ(cpu.rewriteWait.pc, sym::waitBack);
    EXPECT_EQ(cpu.pc, sym::waitBack);
    EXPECT_EQ(cpu.cycles, 1000u);  // idled to the deadline
    const uint64_t left = cpu.rewriteWait.cyclesLeft;
    EXPECT_GT(left, 4000u);
    EXPECT_LT(left, 5000u);

    // A slice that moved the stack elsewhere would not idle; this one does.
    RunM68K(cpu, 3000, RunMode::Interp);
    EXPECT_EQ(cpu.rewriteWait.cyclesLeft, left - 2000);
    EXPECT_EQ(cpu.d[3], 0u);
    EXPECT_EQ(bus.data[TestBus::kWorkRam + 0x300], 0xAA);

    RunM68K(cpu, 1000 + left, RunMode::Interp);
    EXPECT_FALSE(cpu.rewriteWait.active);
    EXPECT_EQ(cpu.rewriteWait.cyclesLeft, 0u);
    EXPECT_EQ(bus.data[TestBus::kWorkRam + 0x300], 0);  // cleared when the wait ended
    EXPECT_EQ(cpu.d[3], 0u);                            // and nothing ran in the slice it ended
    RunM68K(cpu, 10000, RunMode::Interp);
    EXPECT_GT(cpu.d[3], 0u);
}

TEST_F(Rewrites, AWaitWhoseStackNoLongerMatchesStaysArmed) {
    cpu.pc = sym::jumper;
    RunM68K(cpu, 1000, RunMode::Interp);
    ASSERT_TRUE(cpu.rewriteWait.active);
    const uint64_t left = cpu.rewriteWait.cyclesLeft;
    cpu.a[7] -= 4;
    RunM68K(cpu, 2000, RunMode::Interp);
    EXPECT_TRUE(cpu.rewriteWait.active);
    EXPECT_EQ(cpu.rewriteWait.cyclesLeft, left);
    EXPECT_GT(cpu.d[3], 0u);
}

std::string Hex6(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", value);
    return text;
}

TEST_F(Rewrites, TheCheckFindsNothingInARightRewriteAndReportsAWrongOne) {
    quillmar::SetRewriteMode(true, false);
    auto& entry = const_cast<quillmar::Rewrite&>(EntryAt(sym::twice));
    // The registry lives for the process: this test's statistics start here.
    entry.calls = entry.differed = 0;
    entry.shortfallMin = entry.shortfallMax = entry.shortfallSum = 0;

    testing::internal::CaptureStderr();
    RunLoop(500);  // a few rounds
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const uint64_t rounds = seen.twiceRuns;
    ASSERT_GT(rounds, 2u);
    EXPECT_EQ(entry.calls, seen.twiceRuns);
    EXPECT_EQ(entry.differed, 0u);

    seen.wrong = true;
    testing::internal::CaptureStderr();
    RunM68K(cpu, 200000, RunMode::Interp);
    const std::string report = testing::internal::GetCapturedStderr();
    // The run went on from the game's own results.
    EXPECT_EQ(cpu.d[2], 1001000u);

    const uint32_t n = uint32_t(rounds + 1);  // d0 at the first wrong call
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "rewrite twice (%s), call %llu, differs: d1 %08X (the game's: %08X) [FF0201] %02X (the game's: "
                  "%02X, was %02X)\n",
                  Hex6(sym::twice).c_str(), static_cast<unsigned long long>(n), 3 * n, 2 * n, (3 * n) & 0xFF,
                  (2 * n) & 0xFF, (2 * (n - 1)) & 0xFF);
    EXPECT_EQ(report.substr(0, report.find('\n') + 1), expected);
    // At most five reports per entry, however many calls differ.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5);
    EXPECT_EQ(entry.differed, 1000 - rounds);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(quillmar::ReportRewrites());
    const std::string summary = testing::internal::GetCapturedStderr();
    char line[200];
    std::snprintf(line, sizeof line,
                  "rewrite %-24s %10llu calls, %llu differed; cycles short by 0 to 0, 0 on average\n", "twice", 1000ull,
                  static_cast<unsigned long long>(1000 - rounds));
    EXPECT_NE(summary.find(line), std::string::npos) << summary;
}

TEST_F(Rewrites, TheCheckChargesAWaitAtOnceAndKeepsTheGamesResult) {
    quillmar::SetRewriteMode(true, false);
    bus.data[TestBus::kWorkRam + 0x300] = 0xAA;
    cpu.pc = sym::jumper;
    testing::internal::CaptureStderr();
    RunM68K(cpu, 1000, RunMode::Interp);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(cpu.rewriteWait.active);  // nothing idles
    EXPECT_GT(cpu.d[3], 0u);
    EXPECT_EQ(bus.data[TestBus::kWorkRam + 0x300], 0xAA);  // the game's subroutine leaves it
    EXPECT_NE(report.find(" [FF0300] 00 (the game's: AA, was AA)"), std::string::npos) << report;
}

void RunsNothing(M68KContext&) {}

TEST(RewritesDeath, SkipListMatchesWholeNames) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetEnvironment("QUILLMAR_SKIP_REWRITES", "a,b");
            for (auto [address, name] : {std::pair{0x2000u, "a"}, {0x2002u, "b"}, {0x2004u, "ab"}}) {
                quillmar::Rewrite entry;
                entry.address = address;
                entry.name = name;
                entry.rewrite = RunsNothing;
                quillmar::RegisterRewrite(entry);
            }
            TestBus bus;
            M68KContext cpu;
            bus.Attach(cpu, frame_test::LoadProgram("frame_prog.bin"));
            const bool a = quillmar::TryRewrite(cpu, 0x2000);
            const bool b = quillmar::TryRewrite(cpu, 0x2002);
            const bool ab = quillmar::TryRewrite(cpu, 0x2004);
            std::exit(!a && !b && ab ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

bool HandlesNothing(M68KContext&) { return true; }
bool StepsOver(M68KContext& cpu) {
    cpu.pc += 2;
    return true;
}
bool ChargesOnly(M68KContext& cpu) {
    cpu.cycles += 4;
    return true;
}

// A hook that says it handled the instruction must have moved the PC or charged
// time; one that did neither would be asked again at once, for ever.
TEST(RewritesDeath, AHookThatMakesNoProgressStopsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto runFrom = [](uint32_t address, quillmar::HookFunction hook) {
        quillmar::RegisterHook(address, "stuck", hook);
        TestBus bus;
        M68KContext cpu;
        bus.Attach(cpu, frame_test::LoadProgram("frame_prog.bin"));
        cpu.pc = address;
        RunM68K(cpu, cpu.cycles + 100, RunMode::Interp);
        return cpu.pc;
    };
    EXPECT_EXIT(runFrom(0x80000, HandlesNothing), ::testing::ExitedWithCode(1),
                "the hook stuck at 080000 handled the instruction there but neither moved the PC nor charged a cycle");
    EXPECT_EXIT(
        {
            const uint32_t after = runFrom(0x80000, StepsOver);
            std::exit(after > 0x80002 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            runFrom(0x80000, ChargesOnly);  // handled each time, so the slice idles out on the hook
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
