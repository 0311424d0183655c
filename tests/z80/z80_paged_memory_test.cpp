// Published memory pages are a shortcut, never a change: random code over
// random memory leaves the same registers, memory, cycles and R whether the
// helpers read and write through the bus's calls or straight into its pages.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "sound/z80/z80_context.h"
#include "sound/z80/z80_flat_bus.h"
#include "tests/z80/random_registers.h"

namespace quillmar::testing {
namespace {

// Publishes every page except a few, which stay on the calls.
class PagedBus : public Z80FlatBus {
public:
    PagedBus() {
        for (int page = 0; page < 256; ++page) {
            if (page % 7 == 3) continue;
            readPages[page] = memory + page * 0x100;
            if (page % 5 != 1) writePages[page] = memory + page * 0x100;
        }
    }
};

void Seed(Z80Context& z, std::mt19937& random) {
    RandomRegisters(z, random);
    z.sp = uint16_t(random());
    z.pc = uint16_t(random());
    z.im = 1;
}

TEST(Z80PagedMemory, SameResultsAsThroughTheBus) {
    std::mt19937 random(1234);
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        Z80FlatBus plain;
        PagedBus paged;
        for (uint8_t& byte : plain.memory) byte = uint8_t(random());
        std::memcpy(paged.memory, plain.memory, sizeof plain.memory);
        Z80Context a;
        a.bus = &plain;
        a.Reset();
        Seed(a, random);
        Z80Context b = a;
        b.bus = &paged;
        for (uint64_t until = 1000; until <= 20000; until += 1000) {
            RunZ80(a, until, RunMode::Interp);
            RunZ80(b, until, RunMode::Interp);
            if (a.halted) a.halted = 0, b.halted = 0;
            ASSERT_EQ(0, std::memcmp(a.regs, b.regs, sizeof a.regs));
            ASSERT_EQ(0, std::memcmp(a.altRegs, b.altRegs, sizeof a.altRegs));
            ASSERT_EQ(a.f, b.f);
            ASSERT_EQ(a.ix, b.ix);
            ASSERT_EQ(a.iy, b.iy);
            ASSERT_EQ(a.sp, b.sp);
            ASSERT_EQ(a.pc, b.pc);
            ASSERT_EQ(a.r, b.r);
            ASSERT_EQ(a.cycles, b.cycles);
            ASSERT_EQ(a.interpreted, b.interpreted);
            ASSERT_EQ(0, std::memcmp(plain.memory, paged.memory, sizeof plain.memory));
        }
    }
}

}  // namespace
}  // namespace quillmar::testing
