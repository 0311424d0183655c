// An assembled program run instruction by instruction: its results must be
// those of the same computation in C++, with and without wait states.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/base/files.h"

#include "test_bus.h"

namespace {

using m68ktest::TestBus;
using m68ktest::TestCpu;

std::vector<uint8_t> LoadProgram() {
    std::vector<uint8_t> bytes;
    quillmar::ReadFile(TOLVEK_M68K_MIX_BIN, bytes);
    return bytes;
}

void Expected(uint32_t& sum, uint32_t& folded) {
    sum = 0;
    folded = 0;
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t square = i * i;
        if (square & 1) {
            folded ^= square;
            folded = (folded >> 3) | (folded << 29);
        } else {
            sum += square;
        }
    }
}

TEST(M68KProgram, InstructionMixComputesWhatCComputes) {
    const std::vector<uint8_t> image = LoadProgram();
    ASSERT_GT(image.size(), 0x400u) << TOLVEK_M68K_MIX_BIN;
    uint32_t sum, folded;
    Expected(sum, folded);
    uint64_t cyclesWithoutWaits = 0;
    for (uint32_t waits : {0u, 1u}) {
        TestCpu t;
        std::copy(image.begin(), image.end(), t.bus.program.begin());
        std::copy(image.begin(), image.end(), t.bus.data.begin());
        t.cpu.waitStates = waits;
        t.cpu.Reset();
        long steps = 0;
        while (t.bus.DataLong(0xFF2008) == 0 && steps < 1000000) {
            t.Run(t.cpu.pc);
            ++steps;
        }
        EXPECT_EQ(t.bus.DataLong(0xFF2008), 1u);
        EXPECT_EQ(t.bus.DataLong(0xFF2000), sum);
        EXPECT_EQ(t.bus.DataLong(0xFF2004), folded);
        if (waits == 0) {
            cyclesWithoutWaits = t.cpu.cycles;
            EXPECT_EQ(t.cpu.waitTotal, 0u);
        } else {
            EXPECT_GT(t.cpu.waitTotal, 0u);
            EXPECT_EQ(t.cpu.cycles - t.cpu.waitTotal, cyclesWithoutWaits) << "waits only add";
        }
    }
}

// One image on two boards: `direct` reaches work RAM and the program in
// place, `hooked` notes its writes and so takes every access through the bus.
struct TwoBoards {
    explicit TwoBoards(const std::vector<uint8_t>& image) {
        direct.Attach(a, image);
        hooked.Attach(b, image);
        hooked.NoteWrites();
    }
    // Each board takes the way it is meant to.
    testing::AssertionResult Apart() const {
        if (a.ramInPlaceFrom != quillmar::kWorkRamBase || a.programInPlaceBelow == 0)
            return testing::AssertionFailure() << "the direct board reaches nothing in place";
        if (b.ramInPlaceFrom != quillmar::kNoRamInPlace || b.programInPlaceBelow != 0)
            return testing::AssertionFailure() << "the hooked board reaches memory in place";
        return testing::AssertionSuccess();
    }

    TestBus direct, hooked;
    quillmar::M68KContext a, b;
};

// Two contexts that ran the same instructions on boards that must not tell
// apart: the first of PC, cycles, waits, status, data and address registers
// that differs is named.
testing::AssertionResult SameProcessor(const quillmar::M68KContext& a, const quillmar::M68KContext& b) {
    auto differ = [](const std::string& what, uint64_t x, uint64_t y) {
        std::ostringstream text;
        text << what << " " << std::hex << x << " and " << y;
        return testing::AssertionFailure() << text.str();
    };
    if (a.pc != b.pc) return differ("pc", a.pc, b.pc);
    if (a.cycles != b.cycles) return differ("cycles", a.cycles, b.cycles);
    if (a.waitTotal != b.waitTotal) return differ("waits", a.waitTotal, b.waitTotal);
    if (a.StatusRegister() != b.StatusRegister()) return differ("status", a.StatusRegister(), b.StatusRegister());
    for (int i = 0; i < 8; ++i) {
        if (a.d[i] != b.d[i]) return differ("D" + std::to_string(i), a.d[i], b.d[i]);
        if (a.a[i] != b.a[i]) return differ("A" + std::to_string(i), a.a[i], b.a[i]);
    }
    return testing::AssertionSuccess();
}

// The same program on two boards: one whose work RAM and program the
// interpreter reaches in place, one that notes its writes and so takes every
// access through the bus. After every instruction the two must agree, cycles
// and waits included.
TEST(M68KProgram, MemoryInPlaceRunsAsTheBusDoes) {
    const std::vector<uint8_t> image = LoadProgram();
    ASSERT_GT(image.size(), 0x400u) << TOLVEK_M68K_MIX_BIN;
    for (uint32_t waits : {0u, 1u}) {
        SCOPED_TRACE(waits);
        TwoBoards boards(image);
        ASSERT_TRUE(boards.Apart());
        auto& [direct, hooked, a, b] = boards;
        a.waitStates = b.waitStates = waits;
        long steps = 0;
        while (direct.DataLong(0xFF2008) == 0 && steps < 1000000) {
            const uint32_t at = a.pc;
            ASSERT_EQ(quillmar::InterpretOne(&a, a.pc), quillmar::InterpretOne(&b, b.pc)) << std::hex << at;
            ASSERT_TRUE(SameProcessor(a, b)) << std::hex << at;
            ++steps;
        }
        EXPECT_EQ(direct.DataLong(0xFF2008), 1u);
        EXPECT_GT(hooked.written.size(), 0u);
        EXPECT_TRUE(direct.data == hooked.data);
    }
}

// MOVEM reaches a run of work RAM in place at once. Each form, on one board
// that reaches memory in place and one that takes every access through the
// bus, must leave the same registers, memory, cycles and watch reports: runs
// inside work RAM, runs that start below it, runs that wrap past the top of
// the address space, with and without waits and a watched write.
TEST(M68KProgram, MovemRunsInPlaceAsTheBusDoes) {
    struct Case {
        const char* name;
        uint16_t opcode, mask;
        uint32_t a0;
        uint32_t waits = 0;
        bool watch = false;
    };
    const Case cases[] = {
        {"MOVEM.L D0-D7/A1-A6,-(A0)", 0x48E0, 0xFF7E, 0xFF2000},
        {"MOVEM.W D0-D3/A0/A7,-(A0) from RAM's start", 0x48A0, 0xF081, 0xFF0008},
        {"MOVEM.L D0-D2/A0,(A0)", 0x48D0, 0x0107, 0xFF3004},
        {"MOVEM.L D0-D7,(A0) to the top, wrapping", 0x48D0, 0x00FF, 0xFFFFF0},
        {"MOVEM.W D1/D5/A2,(A0) at the top", 0x4890, 0x0422, 0xFFFFFA},
        {"MOVEM.L (A0)+,D0-D7/A0", 0x4CD8, 0x01FF, 0xFF4000},
        {"MOVEM.W (A0)+,D0-D3/A1/A6 sign-extended", 0x4C98, 0x420F, 0xFF5002},
        {"MOVEM.L (A0),D0-D7 wrapping past the top", 0x4CD0, 0x00FF, 0xFFFFF8},
        {"MOVEM.W (A0),D0-D3 below RAM", 0x4C90, 0x000F, 0xFEFFFC},
        {"MOVEM.L D0-D7,-(A0) with waits", 0x48E0, 0x00FF, 0xFF2000, 1},
        {"MOVEM.L (A0)+,D0-D3 with waits", 0x4CD8, 0x000F, 0xFF2000, 1},
        {"MOVEM.L D0-D3,(A0) watched", 0x48D0, 0x000F, 0xFF6000, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> image(0x2000, 0);
        TestBus::PutLong(image, 0, 0xFF8000);
        TestBus::PutLong(image, 4, 0x1000);
        TestBus::PutWord(image, 0x1000, k.opcode);
        TestBus::PutWord(image, 0x1002, k.mask);
        TwoBoards boards(image);
        ASSERT_TRUE(boards.Apart());
        auto& [direct, hooked, a, b] = boards;
        std::string reports[2];
        int side = 0;
        for (auto [bus, cpu] : {std::pair{&direct, &a}, std::pair{&hooked, &b}}) {
            // Memory around the run holds a pattern whose words have their top bits set.
            for (uint32_t i = 0; i < 0x80; ++i) {
                bus->data[(k.a0 - 0x40 + i) & 0xFFFFFF] = uint8_t(0x80 + i * 7);
            }
            for (uint32_t i = 0; i < 8; ++i) {
                cpu->d[i] = 0x81020304u + 0x11111111u * i;
                cpu->a[i] = 0x90A0B0C0u + 0x01010101u * i;
            }
            cpu->a[0] = k.a0;
            cpu->waitStates = k.waits;
            if (k.watch) cpu->watchLow = cpu->watchHigh = k.a0 + 6;
            quillmar::M68KReportBudgets() = {};
            testing::internal::CaptureStderr();
            quillmar::InterpretOne(cpu, 0x1000);
            reports[side++] = testing::internal::GetCapturedStderr();
        }
        EXPECT_TRUE(SameProcessor(a, b));
        EXPECT_TRUE(direct.data == hooked.data);
        EXPECT_EQ(reports[0], reports[1]);
        EXPECT_EQ(reports[0].empty(), !k.watch);
    }
}

}  // namespace
