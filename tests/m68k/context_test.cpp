// The context's shared operations: SR, exceptions, interrupts, reset, the
// watch report and the M68K state section.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/base/state_stream.h"
#include "test_bus.h"

namespace {

using namespace quillmar;
using m68ktest::TestBus;
using m68ktest::TestCpu;

// Counts newline characters, so a last line without one is not counted.
int CountLines(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST(M68KContext, StatusRegisterSwapsStacksOnModeChange) {
    M68KContext cpu;
    // While supervisor is 1, a[7] holds the supervisor stack and otherSp the user one; a change of
    // mode exchanges the two.
    cpu.supervisor = 1;
    cpu.a[7] = 0x1111;
    cpu.otherSp = 0x2222;
    // Bit 13 of the SR selects supervisor mode and is set in 0x2700, so the mode stays as it was.
    cpu.SetSR(0x2700);
    EXPECT_EQ(cpu.a[7], 0x1111u) << "no change of mode, no exchange";
    cpu.SetSR(0x0000);
    EXPECT_EQ(cpu.supervisor, 0);
    EXPECT_EQ(cpu.a[7], 0x2222u);
    EXPECT_EQ(cpu.otherSp, 0x1111u);
    cpu.SetSR(0x2000);
    EXPECT_EQ(cpu.a[7], 0x1111u);
    EXPECT_EQ(cpu.otherSp, 0x2222u);
    cpu.SetSR(0xFFFF);
    // Bits the 68000 does not implement read back as zero: trace, supervisor, the three mask bits
    // and the five flags remain, which makes 0xA71F.
    EXPECT_EQ(cpu.StatusRegister(), 0xA71F);
}

TEST(M68KContext, ExceptionFromUserModeUsesSupervisorStack) {
    TestCpu t;
    t.cpu.SetSR(0x0013);  // user mode, X and C
    ASSERT_EQ(t.cpu.supervisor, 0);
    // In user mode a[7] is the user stack and otherSp the supervisor one. The exception swaps
    // them, so the checks below expect them in each other's place.
    const uint32_t usp = t.cpu.a[7], ssp = t.cpu.otherSp;
    t.cpu.Exception(32, 0x1234, -1);
    EXPECT_EQ(t.cpu.supervisor, 1);
    // The frame takes six bytes: the SR word at the new top of stack and the return address in the
    // four bytes above it.
    EXPECT_EQ(t.cpu.a[7], ssp - 6);
    EXPECT_EQ(t.cpu.otherSp, usp);
    EXPECT_EQ(t.bus.DataWord(ssp - 6), 0x0013) << "the user-mode SR is stacked";
    EXPECT_EQ(t.bus.DataLong(ssp - 4), 0x1234u);
    EXPECT_EQ(t.cpu.pc, TestCpu::Handler(32));
    EXPECT_EQ(t.cpu.interruptMask, 0) << "level -1 keeps the mask";
    EXPECT_EQ(t.cpu.pcChanged, 1);
}

// The return pops six bytes before the SR leaves supervisor mode, so the user
// stack comes back and the supervisor stack is set aside above the frame.
TEST(M68KContext, ReturnFromExceptionUndoesAnExceptionFromUserMode) {
    TestCpu t;
    t.cpu.SetSR(0x0013);
    const uint32_t usp = t.cpu.a[7], ssp = t.cpu.otherSp;
    t.cpu.Exception(32, 0x1234, -1);
    // Exception leaves this set to 1, so it is cleared here to show that the return does not set
    // it itself.
    t.cpu.pcChanged = 0;
    const uint64_t cycles = t.cpu.cycles;
    t.cpu.ReturnFromException();
    EXPECT_EQ(t.cpu.supervisor, 0);
    EXPECT_EQ(t.cpu.StatusRegister(), 0x0013);
    EXPECT_EQ(t.cpu.pc, 0x1234u);
    EXPECT_EQ(t.cpu.a[7], usp);
    EXPECT_EQ(t.cpu.otherSp, ssp);
    EXPECT_EQ(t.cpu.cycles, cycles) << "the caller adds the time";
    EXPECT_EQ(t.cpu.pcChanged, 0);
}

struct InterruptCase {
    uint8_t pending, mask;
    bool taken;
};

TEST(M68KContext, TakeInterruptAcceptsAboveMaskAndLevelSeven) {
    // A request must be above the mask, so 6 over 6 waits and 6 over 5 is taken. Level 7 cannot be
    // masked and passes even at mask 7, and level 0 means no request.
    const InterruptCase cases[] = {
        {6, 6, false}, {6, 5, true}, {7, 7, true}, {0, 0, false}, {2, 1, true}, {1, 1, false},
    };
    for (const InterruptCase& k : cases) {
        TestCpu t;
        t.cpu.pc = 0x2000;
        t.cpu.interruptMask = k.mask;
        t.cpu.pendingLevel = k.pending;
        // Starting stopped shows both outcomes: an accepted interrupt wakes the processor, a
        // refused one leaves it stopped.
        t.cpu.stopped = 1;
        EXPECT_EQ(t.cpu.TakeInterrupt(), k.taken) << int(k.pending) << " over mask " << int(k.mask);
        if (!k.taken) {
            EXPECT_EQ(t.cpu.pc, 0x2000u);
            EXPECT_EQ(t.cpu.stopped, 1);
            EXPECT_EQ(t.bus.acknowledged, 0);
            continue;
        }
        // Vectors for levels 1 to 7 follow number 24, so level 6 uses vector 30.
        EXPECT_EQ(t.cpu.pc, TestCpu::Handler(24 + k.pending));
        EXPECT_EQ(t.cpu.interruptMask, k.pending);
        EXPECT_EQ(t.cpu.stopped, 0);
        EXPECT_EQ(t.bus.acknowledged, 1);
        EXPECT_EQ(t.cpu.pendingLevel, 0);
        // The stacked SR holds the mask from before the interrupt: for 6 over 5 it is 0x2500,
        // although the live mask is already 6. Without that, a return could not restore the old
        // mask.
        EXPECT_EQ(t.bus.DataWord(t.cpu.a[7]), 0x2000 | (k.mask << 8));
        EXPECT_EQ(t.bus.DataLong(t.cpu.a[7] + 2), 0x2000u);
    }
}

TEST(M68KContext, InterruptWaitsUnderArcadeTiming) {
    TestCpu t;
    t.cpu.waitStates = 1;
    t.cpu.interruptMask = 0;
    t.cpu.pendingLevel = 2;
    ASSERT_TRUE(t.cpu.TakeInterrupt());
    EXPECT_EQ(t.cpu.cycles, 8u) << "three fixed, two for the vector, three for the frame";
    EXPECT_EQ(t.cpu.waitTotal, 8u);

    TestCpu u;  // a stack outside the waited ranges saves the frame's three
    u.cpu.waitStates = 1;
    u.cpu.interruptMask = 0;
    u.cpu.pendingLevel = 4;
    u.cpu.a[7] = 0x610000;
    ASSERT_TRUE(u.cpu.TakeInterrupt());
    // This is the 8 of the first case less the three waits for the frame's words.
    EXPECT_EQ(u.cpu.cycles, 5u);
}

TEST(M68KContext, ResetReadsProgramSpaceVectorsExceptionsReadData) {
    TestCpu t;
    // The first long of program space is the initial supervisor stack pointer and the second the
    // initial PC.
    TestBus::PutLong(t.bus.program, 0, 0x00FF7000);
    TestBus::PutLong(t.bus.program, 4, 0x00000400);
    TestBus::PutLong(t.bus.program, 32 * 4, 0x00BADBAD);  // a vector read in the wrong space shows
    t.cpu.d[3] = 5;
    t.cpu.pendingLevel = 4;
    t.cpu.stopped = 1;
    t.cpu.waitStates = 1;
    // Leaves supervisor mode and sets all five flags, so the 0x2700 expected after the reset
    // cannot be a leftover.
    t.cpu.SetSR(0x001F);
    t.cpu.Reset();
    EXPECT_EQ(t.cpu.a[7], 0xFF7000u);
    EXPECT_EQ(t.cpu.otherSp, 0u);
    EXPECT_EQ(t.cpu.pc, 0x400u);
    EXPECT_EQ(t.cpu.StatusRegister(), 0x2700);
    EXPECT_EQ(t.cpu.d[3], 0u);
    EXPECT_EQ(t.cpu.pendingLevel, 0);
    EXPECT_EQ(t.cpu.stopped, 0);
    // Two longs are read at two waits each, the same price the interrupt test gives for its
    // vector.
    EXPECT_EQ(t.cpu.cycles, 4u);

    // The handler must come from the data-space table; the value planted in program space would
    // show up as the PC.
    t.cpu.Exception(32, 0x400, -1);
    EXPECT_EQ(t.cpu.pc, TestCpu::Handler(32));
}

TEST(M68KContext, WatchReportsOverlappingWritesOnly) {
    // The budgets are shared by the whole process, so reports from earlier tests would otherwise
    // eat into this one.
    M68KReportBudgets() = {};
    TestCpu t;
    t.cpu.instructionPc = 0x001234;
    testing::internal::CaptureStderr();
    // A word at 0 covers bytes 0 and 1, which are also the two limits of the off state. A plain
    // overlap test would match, so a low limit above the high one has to count as an empty range.
    t.cpu.WriteWatched(0, SizeWord, 0xFFFF);  // watch off (1, 0)
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    const uint32_t w = 0xFF1000;
    // The watched range is one byte. A long at w - 2 covers w - 2 to w + 1 and so touches it,
    // though it starts below; a word at w - 4 ends at w - 3 and does not.
    t.cpu.watchLow = t.cpu.watchHigh = w;
    struct Case {
        uint32_t address;
        SizeIndex size;
        bool reported;
    } cases[] = {
        {w - 2, SizeLong, true},
        {w, SizeByte, true},
        {w + 1, SizeByte, false},
        {w - 4, SizeWord, false},
    };
    for (const Case& k : cases) {
        testing::internal::CaptureStderr();
        t.cpu.WriteWatched(k.address, k.size, 0x12345678);
        EXPECT_EQ(!testing::internal::GetCapturedStderr().empty(), k.reported) << std::hex << k.address;
    }
    t.cpu.waitStates = 1;
    t.cpu.cycles = 100;
    testing::internal::CaptureStderr();
    t.cpu.WriteWatched(w - 2, SizeLong, 0x12345678);
    // The cycle shown is 100 plus the two waits of a long write, so the report gives the time
    // after the waits are added.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "watch: 001234 writes 12345678 to FF0FFE (cycle 102)\n");
    EXPECT_EQ(t.bus.DataLong(w - 2), 0x12345678u) << "the write still happens";
}

TEST(M68KContext, WatchReportStopsAfterItsBudget) {
    TestCpu t;
    t.cpu.watchLow = 0xFF0000;
    t.cpu.watchHigh = 0xFFFFFF;
    M68KReportBudgets() = {};  // the budget lasts a run: this test's run starts here
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2100; ++i) t.cpu.WriteWatched(0xFF0000, SizeByte, uint32_t(i));
    // The last 100 of the 2100 writes go unreported.
    EXPECT_EQ(CountLines(testing::internal::GetCapturedStderr()), 2000);
    testing::internal::CaptureStderr();
    t.cpu.WriteWatched(0xFF0000, SizeByte, 0x5A);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing after the budget";
    // A spent budget silences the report but must not stop the write.
    EXPECT_EQ(t.bus.data[0xFF0000], 0x5A);
}

// Fills every saved field with a distinct value and returns the saved section.
std::vector<uint8_t> FillAndSave(M68KContext& cpu) {
    for (int i = 0; i < 8; ++i) {
        // The data registers run from 0x11111111 to 0x88888888 and the address registers from
        // 0x03030303 to 0x0A0A0A0A, so no two match and a swapped pair would show after loading.
        cpu.d[i] = 0x11111111u * uint32_t(i + 1);
        cpu.a[i] = 0x01010101u * uint32_t(i + 3);
    }
    cpu.otherSp = 0xFF4000;
    cpu.pc = 0x123456;
    // If this changes the mode, it exchanges a[7] and otherSp set above. The round-trip test
    // compares with the saved context and not with constants, so it holds either way.
    cpu.SetSR(0x2315);
    cpu.supervisor = 1;
    cpu.stopped = 1;
    cpu.pendingLevel = 6;
    cpu.cycles = 0x123456789ULL;
    // An active wait, with cycles left to run, checks that a state saved in the middle of one can
    // be resumed.
    cpu.rewriteWait = {5000, 0x4000, 0xFF8000, 0x1234, 1};
    std::vector<uint8_t> bytes;
    StateStream out = StateStream::ForWriting(bytes);
    cpu.Serialize(out);
    return bytes;
}

TEST(M68KContext, StateSectionRoundTripsMidRewriteWait) {
    M68KContext saved;
    std::vector<uint8_t> bytes = FillAndSave(saved);
    // The size pins the layout. Adding or resizing a field changes it, and may move the offsets
    // used by the tests below.
    ASSERT_EQ(bytes.size(), 115u);
    // The tag reads backwards because its 32-bit value is stored lowest byte first.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "K86M");

    M68KContext loaded;
    StateStream in = StateStream::ForReading(bytes);
    loaded.Serialize(in);
    EXPECT_TRUE(in.ok);
    // Loading must use up exactly what saving wrote, or whatever follows in a stream would be read
    // from the wrong place.
    EXPECT_EQ(in.position, bytes.size());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(loaded.d[i], saved.d[i]);
        EXPECT_EQ(loaded.a[i], saved.a[i]);
    }
    EXPECT_EQ(loaded.otherSp, saved.otherSp);
    EXPECT_EQ(loaded.pc, saved.pc);
    EXPECT_EQ(loaded.StatusRegister(), saved.StatusRegister());
    EXPECT_EQ(loaded.stopped, 1);
    EXPECT_EQ(loaded.pendingLevel, 6);
    EXPECT_EQ(loaded.cycles, saved.cycles);
    EXPECT_EQ(loaded.rewriteWait.cyclesLeft, 5000u);
    EXPECT_EQ(loaded.rewriteWait.pc, 0x4000u);
    EXPECT_EQ(loaded.rewriteWait.a7, 0xFF8000u);
    EXPECT_EQ(loaded.rewriteWait.clearOffset, 0x1234u);
    EXPECT_EQ(loaded.rewriteWait.active, 1);
}

TEST(M68KContext, StateSectionRejectsBadStreams) {
    M68KContext saved;
    const std::vector<uint8_t> good = FillAndSave(saved);
    // Offsets after the tag: 4 + 32 + 32 + 4 + 4 = 76 is flagC; mask at 83; level at 85.
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        size_t keep;
    } cases[] = {
        {"wrong tag", 0, 'X', 115}, {"flag byte 2", 76, 2, 115}, {"mask 8", 83, 8, 115},
        {"level 9", 85, 9, 115},    {"active 3", 114, 3, 115},   {"short stream", 0, 'K', 100},
    };
    for (const Case& k : cases) {
        // Rows that keep 115 bytes have the full length and one bad byte; the last row cuts the
        // stream at 100.
        std::vector<uint8_t> bytes(good.begin(), good.begin() + long(k.keep));
        // For the short stream this writes the K that is already there, so its length is the one
        // thing wrong.
        bytes[k.offset] = k.value;
        M68KContext loaded;
        StateStream in = StateStream::ForReading(bytes);
        loaded.Serialize(in);
        EXPECT_FALSE(in.ok) << k.what;
        // Even after a rejected load the mask and the flag must stay in range, so a bad byte such
        // as mask 8 may not be left in the context.
        EXPECT_LE(loaded.interruptMask, 7) << k.what;
        EXPECT_LE(loaded.flagC, 1) << k.what;
    }
}

TEST(M68KContext, StateLoadKeepsTwentyFourBitsOfThePc) {
    M68KContext saved;
    std::vector<uint8_t> bytes = FillAndSave(saved);
    // The PC follows the tag, D0-D7, A0-A7 and the other stack pointer, host order.
    const uint32_t wide = 0xFF123456;
    // Offset 72 is the PC: 4 bytes of tag, 64 of registers and 4 of the other stack pointer.
    std::memcpy(&bytes[4 + 32 + 32 + 4], &wide, 4);
    M68KContext loaded;
    StateStream in = StateStream::ForReading(bytes);
    loaded.Serialize(in);
    // The extra top byte is dropped, not treated as a bad stream: 0xFF123456 loads as 0x123456,
    // matching the 68000's 24 address lines.
    EXPECT_TRUE(in.ok);
    EXPECT_EQ(loaded.pc, 0x123456u);
}

}  // namespace
