// The division into routines and blocks, one row per rule, on small assembled
// programs; and the entries file as user input.
#include <gtest/gtest.h>

#include <map>

#include "core/base/files.h"
#include "division_cases_symbols.h"
#include "tools/pellast/divide.h"
#include "tools/pellast/entries_file.h"

namespace {

using pellast::Decoder;
using pellast::Division;
using pellast::Instruction;
using pellast::Kind;
namespace sym = division_cases;

// Everything is translated but RESET, so the rows do not depend on how far the
// code generator has come.
bool TranslatedButReset(const Instruction& insn) { return insn.opcode != 0x4E70 && insn.kind != Kind::NotRun; }

// The decoder is built from the loaded image, so it sits behind a pointer that stays null until
// the load has been done.
struct Divided {
    pellast::ProgramImage image;
    std::unique_ptr<Decoder> decoder;
    Division division;
};

// The static local makes the load and the division happen once, on the first call; every test then
// reads the same const result, in whatever order the tests run.
const Divided& Cases() {
    static const Divided divided = [] {
        Divided d;
        std::string message;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns a Divided.
        EXPECT_TRUE(pellast::LoadRawImage(DIVISION_CASES_BIN, d.image, message)) << message;
        d.decoder = std::make_unique<Decoder>(d.image);
        // The entries the division starts from. b_sub is left out on purpose of its row: it
        // becomes an entry only if Divide follows the call to it. h_high stands before h_low, so
        // the lower one owning h_shared cannot come from the order of this list.
        const std::vector<uint32_t> seeds{sym::o_reset, sym::a_entry,  sym::b_entry, sym::c_entry, sym::d_entry,
                                          sym::e_entry, sym::f_entry,  sym::g_entry, sym::h_high,  sym::h_low,
                                          sym::i_first, sym::i_second, sym::j_entry, sym::j_mid,   sym::k_entry,
                                          sym::l_low,   sym::l_high,   sym::m_entry, sym::n_entry};
        d.division = pellast::Divide(*d.decoder, seeds, TranslatedButReset);
        return d;
    }();
    return divided;
}

// Matches the exact start only: an address further inside a block gives nullptr. The pointer leads
// into the static division, so it stays valid after the return.
const pellast::Block* BlockAt(uint32_t start) {
    for (const pellast::Routine& r : Cases().division.routines) {
        for (const pellast::Block& b : r.blocks) {
            if (b.start == start) return &b;
        }
    }
    return nullptr;
}

// Compares with the addresses of decoded instructions, not with the range from start to end, so an
// address in the middle of an instruction counts only if some block decodes from there.
bool InAnyBlock(uint32_t address) {
    for (const pellast::Routine& r : Cases().division.routines) {
        for (const pellast::Block& b : r.blocks) {
            for (uint32_t a : b.instructions) {
                if (a == address) return true;
            }
        }
    }
    return false;
}

// What one rule must give. An end is exclusive: where a_entry falls through to a_target, its end
// equals a_target. An empty list checks nothing, but each block start of the program has to stand
// in exactly one row, since NoOtherBlockStarts compares the totals.
struct Row {
    const char* rule;
    std::vector<std::pair<uint32_t, uint32_t>> blocks;  // start, owner's entry
    std::vector<uint32_t> noBlock;                      // instructions in no block
    std::vector<std::pair<uint32_t, uint32_t>> ends;    // start, end
};

// GoogleTest and CTest name each case by this text.
void PrintTo(const Row& row, std::ostream* out) { *out << row.rule; }

const Row kRows[] = {
    {"fall-through, Bcc and Scc go on; a Bcc target starts a block",
     {{sym::a_entry, sym::a_entry}, {sym::a_target, sym::a_entry}},
     {},
     {{sym::a_entry, sym::a_target}}},
    {"call targets are entries; return points start blocks",
     {{sym::b_entry, sym::b_entry}, {sym::b_ret, sym::b_entry}, {sym::b_ret2, sym::b_entry}, {sym::b_sub, sym::b_sub}},
     {},
     {{sym::b_entry, sym::b_ret}}},
    {"a block below the entry", {{sym::c_entry, sym::c_entry}, {sym::c_below, sym::c_entry}}, {}, {}},
    {"a DBcc target starts a block",
     {{sym::d_entry, sym::d_entry}, {sym::d_loop, sym::d_entry}},
     {},
     {{sym::d_entry, sym::d_loop}, {sym::d_loop, sym::d_loop + 6}}},
    {"a computed jump is not followed", {{sym::e_entry, sym::e_entry}}, {sym::e_after}, {}},
    {"a table of offsets belongs to no block",
     {{sym::f_entry, sym::f_entry}},
     {sym::f_table},
     {{sym::f_entry, sym::f_table}}},
    {"after TRAP and an SR write",
     {{sym::g_entry, sym::g_entry}, {sym::g_afterTrap, sym::g_entry}, {sym::g_afterSr, sym::g_entry}},
     {},
     {}},
    {"shared code belongs to the lowest entry",
     {{sym::h_low, sym::h_low}, {sym::h_high, sym::h_high}, {sym::h_shared, sym::h_low}},
     {},
     {}},
    {"a routine stops at another's entry",
     {{sym::i_first, sym::i_first}, {sym::i_second, sym::i_second}},
     {},
     {{sym::i_first, sym::i_second}}},
    {"an entry inside an instruction overlaps without splitting",
     {{sym::j_entry, sym::j_entry}, {sym::j_mid, sym::j_mid}},
     {},
     {{sym::j_entry, sym::j_entry + 8}, {sym::j_mid, sym::j_mid + 4}}},
    {"an interpreted instruction ends its block",
     {{sym::k_entry, sym::k_entry}},
     {sym::k_after},
     {{sym::k_entry, sym::k_after}}},
    {"a lower routine's block ends at a start on its path",
     {{sym::l_low, sym::l_low}, {sym::l_mid, sym::l_low}, {sym::l_high, sym::l_high}},
     {},
     {{sym::l_low, sym::l_mid}}},
    {"a call past the program makes no entry", {{sym::m_entry, sym::m_entry}, {sym::m_ret, sym::m_entry}}, {}, {}},
    {"a constant jump to the routine's own block",
     {{sym::n_entry, sym::n_entry}, {sym::n_target, sym::n_entry}},
     {sym::n_gap},
     {}},
    {"the reset vector's address", {{sym::o_reset, sym::o_reset}}, {}, {}},
};

class DivisionRules : public ::testing::TestWithParam<Row> {};

TEST_P(DivisionRules, BlockStartsAndOwners) {
    const Row& row = GetParam();
    const auto& owners = Cases().division.ownerOf;
    for (const auto& [start, owner] : row.blocks) {
        auto it = owners.find(start);
        // ASSERT, since the next line dereferences the iterator.
        ASSERT_NE(it, owners.end()) << row.rule << ": no block at " << std::hex << start;
        EXPECT_EQ(it->second, owner) << row.rule << ": owner of " << std::hex << start;
    }
    for (uint32_t a : row.noBlock) EXPECT_FALSE(InAnyBlock(a)) << row.rule << ": " << std::hex << a;
    for (const auto& [start, end] : row.ends) {
        const pellast::Block* b = BlockAt(start);
        // A start missing here would otherwise be read through a null pointer below.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->end, end) << row.rule << ": end of " << std::hex << start;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, DivisionRules, ::testing::ValuesIn(kRows));

// No block start but those the rows name: every start of the program is listed.
TEST(Division, NoOtherBlockStarts) {
    // The rows' own test proves that each listed start exists, so equal counts leave no room for
    // an unlisted one. A start listed in two rows would count twice here but once in the map, and
    // fail.
    size_t listed = 0;
    for (const Row& row : kRows) listed += row.blocks.size();
    EXPECT_EQ(Cases().division.ownerOf.size(), listed);
    // The size above covers block starts only; an address noted as an entry without getting a
    // block would not show in it.
    EXPECT_EQ(Cases().division.entries.count(0x7FFFF0), 0u);
}

TEST(EntriesFile, DropsBadLinesWithAWarning) {
    std::vector<std::string> warnings;
    // 0x300 is even and below the limit of 0x1000, so only this predicate can reject it.
    const auto decodable = [](uint32_t a) { return a != 0x300; };
    const std::string text = "000100\n\n0x000102\nxyz\n000101\n$104\n  000106  \r\n100000\n300\n1G0\n000108";
    const std::vector<uint32_t> entries = pellast::ParseEntries(text, 0x1000, decodable, warnings);
    EXPECT_EQ(entries, (std::vector<uint32_t>{0x100, 0x102, 0x104, 0x106, 0x108}));
    ASSERT_EQ(warnings.size(), 6u);  // empty, no hex, odd, past the program, undecodable, no hex
    EXPECT_NE(warnings[0].find("line 2"), std::string::npos);
    EXPECT_NE(warnings[0].find("empty"), std::string::npos);
    EXPECT_NE(warnings[2].find("odd"), std::string::npos);
    EXPECT_NE(warnings[3].find("past the program"), std::string::npos);
    EXPECT_NE(warnings[4].find("decoded"), std::string::npos);
}

// A warning quotes the line with its control bytes escaped: a file cannot
// write to the terminal through it.
TEST(EntriesFile, WarningsEscapeControlBytes) {
    std::vector<std::string> warnings;
    // The predicate accepts everything, so the line is dropped for its text alone.
    pellast::ParseEntries(
        "\x1B[2J\x07zz\n", 0x1000, [](uint32_t) { return true; }, warnings);
    // One warning also shows that the newline at the end does not open a second, empty line.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\\x1B[2J\\x07zz"), std::string::npos) << warnings[0];
    // Without the cast, a byte of 0x80 or above would be negative where char is signed, and fail
    // as if it were a control byte.
    for (char ch : warnings[0]) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << warnings[0];
}

}  // namespace
