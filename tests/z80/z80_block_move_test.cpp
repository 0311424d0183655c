// LDIR and LDDR run their passes in place while both bytes lie in published
// pages; through the bus's calls each pass is an instruction on its own.
// Both ways must leave the same registers, flags, R, cycles, instruction
// count and memory after every slice, wherever the deadline falls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "sound/z80/z80_context.h"
#include "sound/z80/z80_flat_bus.h"

namespace quillmar::testing {
namespace {

// Every page published but 0x93 and 0xA1 for reads and 0x96 for writes, and
// the program read in place, so the run loop's own path runs the move.
class PagedBus : public Z80FlatBus {
public:
    PagedBus() {
        code = memory;
        codeEnd = 0x8000;
        for (int page = 0; page < 256; ++page) {
            if (page != 0x93 && page != 0xA1) readPages[page] = memory + page * 0x100;
            if (page != 0x96) writePages[page] = memory + page * 0x100;
        }
    }
};

struct Move {
    const char* name;
    uint8_t op;  // 0xB0 LDIR, 0xB8 LDDR
    uint16_t hl, de, bc;
};

const Move kMoves[] = {
    {"within one page", 0xB0, 0x9010, 0x9110, 0x20},
    {"across pages, the two out of step", 0xB0, 0x90F0, 0xA0C0, 0x180},
    {"a fill: DE one past HL", 0xB0, 0x9000, 0x9001, 0x300},
    {"LDDR across pages", 0xB8, 0x9210, 0xA405, 0x250},
    {"a pattern: DE three past HL", 0xB0, 0x9000, 0x9003, 0x200},
    {"LDDR fill downwards", 0xB8, 0x9800, 0x97FF, 0x200},
    {"LDIR down over its own bytes", 0xB0, 0x9040, 0x9038, 0x100},
    {"LDDR up over its own bytes", 0xB8, 0x9840, 0x9848, 0x100},
    {"reads from a page left to the bus", 0xB0, 0x92F8, 0xB000, 0x40},
    {"writes into a page left to the bus", 0xB0, 0xB000, 0x95F0, 0x140},
    {"HL wraps past FFFF", 0xB0, 0xFFF0, 0xFF00, 0x40},
    {"BC of 0 moves 65,536 bytes", 0xB0, 0x4000, 0x4000, 0},
};

struct Side {
    Z80Context z;
    void Start(Z80Bus& bus, const Move& move, uint8_t a, uint8_t f) {
        z.bus = &bus;
        z.Reset();
        z.SetHL(move.hl);
        z.SetDE(move.de);
        z.SetBC(move.bc);
        z.regs[kRegA] = a;
        z.f = f;
        z.r = 0x7E;
    }
};

::testing::AssertionResult Same(const Z80Context& a, const Z80Context& b, const Z80FlatBus& x, const Z80FlatBus& y,
                                bool withMemory) {
    auto fail = [&](const char* what, uint64_t u, uint64_t v) {
        return ::testing::AssertionFailure() << what << ": " << std::hex << u << " against " << v << std::dec
                                             << " (cycles " << a.cycles << " / " << b.cycles << ")";
    };
    if (a.HL() != b.HL()) return fail("HL", a.HL(), b.HL());
    if (a.DE() != b.DE()) return fail("DE", a.DE(), b.DE());
    if (a.BC() != b.BC()) return fail("BC", a.BC(), b.BC());
    if (a.f != b.f) return fail("F", a.f, b.f);
    if (a.pc != b.pc) return fail("PC", a.pc, b.pc);
    if (a.r != b.r) return fail("R", a.r, b.r);
    if (a.cycles != b.cycles) return fail("cycles", a.cycles, b.cycles);
    if (a.interpreted != b.interpreted) return fail("instructions", a.interpreted, b.interpreted);
    if (withMemory && std::memcmp(x.memory, y.memory, sizeof x.memory) != 0) return fail("memory", 0, 1);
    return ::testing::AssertionSuccess();
}

// With interruptEvery set, the interrupt line rises at each multiple of it,
// which no slice passes (as the Machine runs the Z80), and the handler at
// 0x38 (EI; RET) goes back into the move between two of its passes.
void CompareMoves(uint32_t interruptEvery) {
    std::mt19937 random(77);
    for (const Move& move : kMoves) {
        for (uint32_t maxSlice : {1u, 30u, 700u, 100000u}) {
            SCOPED_TRACE(std::string(move.name) + ", slices up to " + std::to_string(maxSlice));
            Z80FlatBus plain;
            PagedBus paged;
            for (uint8_t& byte : plain.memory) byte = uint8_t(random());
            plain.Load(0, {0xED, move.op, 0x76});  // the move, then HALT
            plain.Load(0x38, {0xFB, 0xC9});
            std::memcpy(paged.memory, plain.memory, sizeof plain.memory);
            const uint8_t a = uint8_t(random()), f = uint8_t(random());
            Side one, many;
            one.Start(plain, move, a, f);
            many.Start(paged, move, a, f);
            for (Z80Context* z : {&one.z, &many.z}) {
                z->sp = 0xE000;
                z->im = 1;
                z->iff1 = z->iff2 = interruptEvery != 0;
            }
            uint64_t deadline = 0, nextInterrupt = interruptEvery ? interruptEvery : ~uint64_t(0);
            for (uint32_t slice = 0; !one.z.halted && deadline < 3000000; ++slice) {
                deadline = std::min(deadline + 1 + random() % maxSlice, nextInterrupt);
                RunZ80(one.z, deadline, RunMode::Interp);
                RunZ80(many.z, deadline, RunMode::Interp);
                // Memory every so often: a pass a slice makes thousands of slices.
                ASSERT_TRUE(Same(one.z, many.z, plain, paged, slice % 61 == 0 || one.z.halted))
                    << "after the slice ending at " << deadline;
                if (deadline == nextInterrupt) {
                    one.z.irqLine = many.z.irqLine = 1;
                    nextInterrupt += interruptEvery;
                }
            }
            ASSERT_TRUE(one.z.halted);
            EXPECT_EQ(one.z.BC(), 0);
            // The passes and the HALT, and the handler's EI for each interrupt taken.
            const uint64_t passes = move.bc == 0 ? 0x10000 : move.bc;
            if (interruptEvery == 0) {
                EXPECT_EQ(many.z.interpreted, passes + 1);
            } else if (passes * 21 > interruptEvery) {
                EXPECT_GE(many.z.interpreted, passes + 1 + passes * 21 / interruptEvery);
            }
        }
    }
}

TEST(Z80BlockMove, PassesInPlaceEqualPassesThroughTheBus) { CompareMoves(0); }

TEST(Z80BlockMove, InterruptsLandBetweenPassesAlike) { CompareMoves(1000); }

}  // namespace
}  // namespace quillmar::testing
