// An assembled program run instruction by instruction: its results must be
// those of the same computation in C++, with and without wait states.
#include <gtest/gtest.h>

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

}  // namespace
