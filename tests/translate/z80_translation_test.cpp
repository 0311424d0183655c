// Translated sound routines against the interpreter: the runtime contract's
// cases as assembled fixtures, and a thousand seeded random blocks. Native
// must equal Blocks after every slice (R and cycles included) and Interp at
// the end of every interrupt-free run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "tests/translate/z80_side_by_side.h"
#include "tests/z80/random_registers.h"
#include "z80_cases_symbols.h"

namespace quillmar {
extern const TranslationTables kTranslation_z80_cases;
extern const TranslationTables kTranslation_z80_blocks;
}  // namespace quillmar

namespace {

using quillmar::RunMode;
using quillmar::Z80BlockTable;
using translate_test::RunToHalt;
using translate_test::SameZ80;
using translate_test::SideBySide;
using translate_test::Z80Run;

const Z80BlockTable& TableOf(const quillmar::TranslationTables& tables) {
    auto* t = new Z80BlockTable();  // kept for the test program's life, like the game's
    quillmar::BuildBlockTable(*t, tables);
    return *t;
}

const Z80BlockTable& CasesTable() {
    static const Z80BlockTable& t = TableOf(quillmar::kTranslation_z80_cases);
    return t;
}

const Z80BlockTable& BlocksTable() {
    static const Z80BlockTable& t = TableOf(quillmar::kTranslation_z80_blocks);
    return t;
}

std::vector<uint8_t> Load(const char* path) {
    std::vector<uint8_t> bytes;
    std::string message;
    EXPECT_TRUE(quillmar::ReadFile(path, bytes, &message)) << message;
    return bytes;
}

const std::vector<uint8_t>& CasesImage() {
    static const std::vector<uint8_t> image = Load(Z80_CASES_BIN);
    return image;
}

const std::vector<uint8_t>& BlocksImage() {
    static const std::vector<uint8_t> image = Load(Z80_BLOCKS_BIN);
    return image;
}

// A case from its label, with the stack holding the address of done.
void StartCase(Z80Run& run, uint16_t at) {
    run.z.pc = at;
    run.z.sp = 0xFF00;
    run.z.Push(z80_cases::done);
    run.bus.log.clear();
    run.z.cycles = 0;
}

const uint16_t kCases[] = {z80_cases::case_ldir,      z80_cases::case_ei,        z80_cases::case_deep,
                           z80_cases::case_table,     z80_cases::case_pushret,   z80_cases::case_ddcb,
                           z80_cases::case_callplain, z80_cases::case_cond,      z80_cases::case_owed,
                           z80_cases::case_owed16,    z80_cases::case_owed_more, z80_cases::case_copies};

TEST(Z80Translation, TablesAreLinked) {
    EXPECT_GT(quillmar::kTranslation_z80_cases.z80BlockEntries.count, 0u);
    EXPECT_EQ(quillmar::kTranslation_z80_cases.z80BlockEntries.count,
              quillmar::kTranslation_z80_cases.z80BlockRanges.count);
    EXPECT_EQ(quillmar::kTranslation_z80_cases.blockEntries.count, 0u);  // a sound program alone
}

// Block starts at every LDIR, after every EI, at every return address, at
// the targets of a dispatch table; none in what the interpreter keeps.
TEST(Z80Translation, BlocksStartWhereTheRulesSay) {
    const Z80BlockTable& t = CasesTable();
    for (uint32_t a : {z80_cases::ldir_at, z80_cases::ei_next, z80_cases::Handler0, z80_cases::Handler1,
                       z80_cases::Handler2, z80_cases::entry_pushed, z80_cases::Recurse, z80_cases::RecurseMore,
                       z80_cases::RecurseMore + 3, z80_cases::case_deep + 7}) {
        EXPECT_NE(t.routines[a], nullptr) << std::hex << a;
    }
    EXPECT_EQ(t.routines[z80_cases::Plain], nullptr);  // DAA stays with the interpreter
    EXPECT_EQ(t.inside[z80_cases::Plain], 0);
    EXPECT_NE(t.routines[z80_cases::Plain + 1], nullptr);  // and what follows it starts a block
    EXPECT_EQ(t.routines[z80_cases::done], nullptr);       // HALT too
    EXPECT_EQ(t.routines[z80_cases::ei_after], nullptr);   // inside the block after EI
    EXPECT_EQ(t.inside[z80_cases::ei_after], 1);
}

TEST(Z80Translation, CasesMatchTheInterpreterAndBlocks) {
    for (uint16_t at : kCases) {
        SCOPED_TRACE(at);
        Z80Run interp(RunMode::Interp, CasesTable(), CasesImage());
        Z80Run native(RunMode::Native, CasesTable(), CasesImage());
        StartCase(interp, at);
        StartCase(native, at);
        ASSERT_TRUE(RunToHalt(interp));
        ASSERT_TRUE(RunToHalt(native));
        EXPECT_TRUE(SameZ80(native, interp, true));
        // In slices long enough that control goes from block to block inside
        // a routine, with whatever flags are owed, instead of leaving at each.
        // (A HALT idles to the deadline, so both run in the same slices.)
        Z80Run whole(RunMode::Native, CasesTable(), CasesImage());
        Z80Run wholeInterp(RunMode::Interp, CasesTable(), CasesImage());
        StartCase(whole, at);
        StartCase(wholeInterp, at);
        ASSERT_TRUE(RunToHalt(whole, 2000000, 100000));
        ASSERT_TRUE(RunToHalt(wholeInterp, 2000000, 100000));
        EXPECT_TRUE(SameZ80(whole, wholeInterp, true));
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            Z80Run n(RunMode::Native, CasesTable(), CasesImage());
            Z80Run b(RunMode::Blocks, CasesTable(), CasesImage());
            StartCase(n, at);
            StartCase(b, at);
            EXPECT_TRUE(SideBySide(n, b, seed, seed == 1 ? 3 : 40)) << "seed " << seed;
        }
    }
}

// LDIR with BC = 3: passes of 21, 21 and 16 T-states, R + 2 each; with the
// deadline after the first pass the routine stops at the LDIR with BC = 2.
TEST(Z80Translation, LdirTestsTheDeadlineBetweenPasses) {
    Z80Run run(RunMode::Native, CasesTable(), CasesImage());
    StartCase(run, z80_cases::ldir_at);
    run.z.SetHL(0x0100);
    run.z.SetDE(0x8100);
    run.z.SetBC(3);
    run.z.deadline = 1;
    run.z.r = 0;
    quillmar::SoundRoutine routine = CasesTable().routines[z80_cases::ldir_at];
    ASSERT_NE(routine, nullptr);
    routine(run.z);
    EXPECT_EQ(run.z.pc, z80_cases::ldir_at);
    EXPECT_EQ(run.z.BC(), 2);
    EXPECT_EQ(run.z.cycles, 21u);
    EXPECT_EQ(run.z.r, 2);
    run.z.deadline = 1000;
    routine(run.z);
    EXPECT_EQ(run.z.BC(), 0);
    EXPECT_EQ(run.z.r, 6 + 1 + 1);  // the passes, then LD A,(nn) and JP
    EXPECT_EQ(run.z.cycles, 21u + 21 + 16 + 13 + 10);
    EXPECT_EQ(run.z.pc, z80_cases::done);
}

// Block moves whose bytes lie in published pages run their passes in place
// up to the deadline; through the bus each pass is an instruction. Native
// over published pages (one left to the bus) against Blocks through the
// calls, slice by slice.
TEST(Z80Translation, LdirInPlaceMatchesPassesThroughTheBus) {
    struct Move {
        const char* name;
        uint16_t hl, de, bc;
    };
    const Move kMoves[] = {
        {"program to RAM across pages", 0x0000, 0x90C0, 0x700},
        {"a fill: DE one past HL", 0x9000, 0x9001, 0x400},
        {"into a page left to the bus", 0xA0F0, 0x95F8, 0x180},
    };
    for (const Move& move : kMoves) {
        for (uint32_t maxSlice : {40u, 3000u}) {
            SCOPED_TRACE(std::string(move.name) + ", slices up to " + std::to_string(maxSlice));
            Z80Run native(RunMode::Native, CasesTable(), CasesImage());
            Z80Run blocks(RunMode::Blocks, CasesTable(), CasesImage());
            for (uint32_t k = 0x8000; k < 0x10000; ++k)
                native.bus.memory[k] = blocks.bus.memory[k] = uint8_t(k * 7 + (k >> 8));
            for (int page = 0; page < 256; ++page) {
                native.bus.readPages[page] = native.bus.memory + page * 0x100;
                if (page >= 0x80 && page != 0x96) native.bus.writePages[page] = native.bus.memory + page * 0x100;
            }
            for (Z80Run* run : {&native, &blocks}) {
                StartCase(*run, z80_cases::ldir_at);
                run->z.SetHL(move.hl);
                run->z.SetDE(move.de);
                run->z.SetBC(move.bc);
                run->z.f = 0xD7;
            }
            EXPECT_TRUE(SideBySide(native, blocks, 5, maxSlice, 2000000, false));
            EXPECT_EQ(native.z.BC(), 0);
        }
    }
}

// A routine entered at the deadline returns at once, changing nothing.
TEST(Z80Translation, EnteredAtTheDeadlineRunsNothing) {
    Z80Run run(RunMode::Native, CasesTable(), CasesImage());
    StartCase(run, z80_cases::case_cond);
    run.z.cycles = run.z.deadline = 500;
    const uint8_t r = run.z.r;
    CasesTable().routines[z80_cases::case_cond](run.z);
    EXPECT_EQ(run.z.pc, z80_cases::case_cond);
    EXPECT_EQ(run.z.cycles, 500u);
    EXPECT_EQ(run.z.r, r);
}

// EI ends its block: the routine returns with the delay set, and the next
// instruction runs (in the interpreter) before a pending interrupt, in
// Native as in Interp.
TEST(Z80Translation, EiEndsItsBlock) {
    Z80Run run(RunMode::Native, CasesTable(), CasesImage());
    StartCase(run, z80_cases::case_ei);
    run.z.im = 1;
    run.z.deadline = 1000;
    CasesTable().routines[z80_cases::case_ei](run.z);
    EXPECT_EQ(run.z.pc, z80_cases::ei_next);
    EXPECT_EQ(run.z.eiDelay, 1);
    EXPECT_EQ(run.z.iff1, 1);
    EXPECT_EQ(run.z.regs[quillmar::kRegA], 1);

    for (RunMode mode : {RunMode::Native, RunMode::Interp}) {
        Z80Run r(mode, CasesTable(), CasesImage());
        StartCase(r, z80_cases::case_ei);
        r.z.im = 1;
        r.z.irqLine = 1;
        const uint64_t interpreted = r.z.interpreted;
        while (r.z.pc != 0x0038 && r.z.cycles < 100) r.Run(r.z.cycles + 1);
        EXPECT_EQ(r.z.pc, 0x0038) << int(mode);
        EXPECT_EQ(r.z.regs[quillmar::kRegA], 5) << int(mode);
        const uint16_t pushed = uint16_t(r.bus.memory[r.z.sp] | r.bus.memory[uint16_t(r.z.sp + 1)] << 8);
        EXPECT_EQ(pushed, z80_cases::ei_after) << int(mode);
        if (mode == RunMode::Native) {
            EXPECT_EQ(r.z.interpreted, interpreted);  // the one after EI is not counted
        }
    }
}

// Forty nested calls: native nesting never passes 32, and it reaches it.
TEST(Z80Translation, DeepCallChainsNestAtMost32) {
    Z80Run native(RunMode::Native, CasesTable(), CasesImage());
    StartCase(native, z80_cases::case_deep);
    native.Run(100000);  // one slice: the chain nests as deep as it may
    ASSERT_TRUE(native.z.halted);
    EXPECT_EQ(native.bus.maxDepth, 32u);
    EXPECT_EQ(native.z.regs[quillmar::kRegC], 40);
    EXPECT_EQ(native.z.depth, 0u);
}

// Three opcode fetches for each DD CB / FD CB form; BIT of (IX+d) takes bits
// 5 and 3 from the address's high byte (0xA8).
TEST(Z80Translation, IndexedBitFormsCountThreeFetches) {
    Z80Run run(RunMode::Native, CasesTable(), CasesImage());
    StartCase(run, z80_cases::case_ddcb);
    run.z.r = 0;
    ASSERT_TRUE(RunToHalt(run));
    // LD IX, LD IY (2 each), four DD/FD CB forms (3 each), BIT 7,(IX+3) (3),
    // PUSH, POP (1 each), BIT 2,(IY-16) (3), then LD A,R reads after its 2.
    EXPECT_EQ(run.z.regs[quillmar::kRegA], 2 + 2 + 3 * 4 + 3 + 1 + 1 + 3 + 2);
    EXPECT_EQ(run.z.regs[quillmar::kRegE] & 0x28, 0x28);
}

TEST(Z80Translation, EnteredOffItsBlocksFails) {
    Z80Run run(RunMode::Native, CasesTable(), CasesImage());
    StartCase(run, z80_cases::ei_after);  // inside a block, not its start
    run.z.deadline = 1000;
    quillmar::SoundRoutine routine = CasesTable().routines[z80_cases::ei_next];
    EXPECT_EXIT(routine(run.z), ::testing::ExitedWithCode(1), "entered at");
}

// The random blocks: each from its own seeded registers and RAM.
class RandomBlocks : public ::testing::Test {
protected:
    static std::vector<uint16_t> Entries() {
        std::vector<uint8_t> text = Load(Z80_BLOCKS_ENTRIES);
        std::vector<uint16_t> out;
        unsigned value = 0;
        int digits = 0;
        for (uint8_t ch : text) {
            if (ch == '\n') {
                if (digits) out.push_back(uint16_t(value));
                value = 0;
                digits = 0;
            } else {
                value = value * 16 + unsigned(ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10);
                ++digits;
            }
        }
        return out;
    }

    static void Seed(Z80Run& run, uint16_t at, uint32_t seed) {
        std::mt19937 random(seed);
        for (uint32_t a = 0x8000; a < 0x10000; ++a) run.bus.memory[a] = uint8_t(random());
        quillmar::Z80Context& z = run.z;
        quillmar::testing::RandomRegisters(z, random);
        z.sp = 0xFF00;
        z.Push(0x0000);  // RET and RET cc end the block at done
        z.pc = at;
        z.cycles = 0;
        run.bus.log.clear();
    }
};

TEST_F(RandomBlocks, NativeMatchesTheInterpreter) {
    const std::vector<uint16_t> entries = Entries();
    ASSERT_GE(entries.size(), 1000u);
    int translated = 0;
    for (size_t k = 0; k < entries.size(); ++k) {
        Z80Run interp(RunMode::Interp, BlocksTable(), BlocksImage());
        Z80Run native(RunMode::Native, BlocksTable(), BlocksImage());
        Seed(interp, entries[k], uint32_t(k));
        Seed(native, entries[k], uint32_t(k));
        ASSERT_TRUE(RunToHalt(interp)) << "block " << k;
        ASSERT_TRUE(RunToHalt(native)) << "block " << k;
        ASSERT_TRUE(SameZ80(native, interp, true)) << "block " << k << " at " << std::hex << entries[k];
        translated += BlocksTable().routines[entries[k]] != nullptr;
    }
    // Most blocks begin with a translated instruction: the comparison is not
    // between two interpreters.
    EXPECT_GT(translated, int(entries.size()) * 3 / 4);
}

TEST_F(RandomBlocks, NativeMatchesBlocksAfterEverySlice) {
    const std::vector<uint16_t> entries = Entries();
    for (size_t k = 0; k < entries.size(); k += 3) {
        Z80Run native(RunMode::Native, BlocksTable(), BlocksImage());
        Z80Run blocks(RunMode::Blocks, BlocksTable(), BlocksImage());
        Seed(native, entries[k], uint32_t(k));
        Seed(blocks, entries[k], uint32_t(k));
        ASSERT_TRUE(SideBySide(native, blocks, uint32_t(k), k % 2 ? 7 : 60)) << "block " << k;
    }
}

}  // namespace
