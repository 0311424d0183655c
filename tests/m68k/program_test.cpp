// An assembled program run instruction by instruction: its results must be
// those of the same computation in C++, with and without wait states.
#include <gtest/gtest.h>

#include <algorithm>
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

// The same program on two boards: one whose work RAM and program the
// interpreter reaches in place, one that notes its writes and so takes every
// access through the bus. After every instruction the two must agree, cycles
// and waits included.
TEST(M68KProgram, MemoryInPlaceRunsAsTheBusDoes) {
    const std::vector<uint8_t> image = LoadProgram();
    ASSERT_GT(image.size(), 0x400u) << TOLVEK_M68K_MIX_BIN;
    for (uint32_t waits : {0u, 1u}) {
        SCOPED_TRACE(waits);
        TestBus direct, hooked;
        quillmar::M68KContext a, b;
        direct.Attach(a, image);
        hooked.Attach(b, image);
        hooked.NoteWrites();
        ASSERT_EQ(a.ramInPlaceFrom, quillmar::kWorkRamBase);
        ASSERT_GT(a.programInPlaceBelow, 0u);
        ASSERT_EQ(b.ramInPlaceFrom, quillmar::kNoRamInPlace);
        ASSERT_EQ(b.programInPlaceBelow, 0u);
        a.waitStates = b.waitStates = waits;
        long steps = 0;
        while (direct.DataLong(0xFF2008) == 0 && steps < 1000000) {
            const uint32_t at = a.pc;
            ASSERT_EQ(quillmar::InterpretOne(&a, a.pc), quillmar::InterpretOne(&b, b.pc)) << std::hex << at;
            ASSERT_EQ(a.pc, b.pc) << std::hex << at;
            ASSERT_EQ(a.cycles, b.cycles) << std::hex << at;
            ASSERT_EQ(a.waitTotal, b.waitTotal) << std::hex << at;
            ASSERT_EQ(a.StatusRegister(), b.StatusRegister()) << std::hex << at;
            ASSERT_TRUE(std::equal(a.d, a.d + 8, b.d)) << std::hex << at;
            ASSERT_TRUE(std::equal(a.a, a.a + 8, b.a)) << std::hex << at;
            ++steps;
        }
        EXPECT_EQ(direct.DataLong(0xFF2008), 1u);
        EXPECT_GT(hooked.written.size(), 0u);
        EXPECT_TRUE(direct.data == hooked.data);
    }
}

}  // namespace
