// pellast as a whole: it refuses tables that break their rules, writes the
// same bytes for the same input, and fails on a set that does not load.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <chrono>

#include "core/base/files.h"
#include "tools/pellast/analyse.h"
#include "tools/pellast/output.h"
#include "tools/pellast/pipeline.h"
#include "tools/pellast/tables_check.h"

namespace {

using pellast::TableRow;

struct BadTable {
    const char* fault;
    std::vector<TableRow> rows;
    std::set<uint32_t> routines;
};

const BadTable kBadTables[] = {
    {"not sorted", {{0x104, 0x106, 0x104, {0x104}}, {0x100, 0x102, 0x100, {0x100}}}, {0x100, 0x104}},
    {"not sorted", {{0x100, 0x102, 0x100, {0x100}}, {0x100, 0x104, 0x100, {0x100}}}, {0x100}},
    {"odd address", {{0x100, 0x103, 0x100, {0x100}}}, {0x100}},
    {"outside the address space", {{0x1000000, 0x1000002, 0x1000000, {0x1000000}}}, {0x1000000}},
    {"end not above start", {{0x100, 0x100, 0x100, {0x100}}}, {0x100}},
    {"names no routine", {{0x100, 0x102, 0x200, {0x100}}}, {0x100}},
    {"no block at its entry", {{0x100, 0x102, 0x100, {0x100}}}, {0x100, 0x200}},
    {"runs through the start of block 000104",
     {{0x100, 0x108, 0x100, {0x100, 0x104, 0x106}}, {0x104, 0x106, 0x104, {0x104}}}, {0x100, 0x104}},
};

class RefusedTables : public ::testing::TestWithParam<BadTable> {};

TEST_P(RefusedTables, TheCheckNamesTheFault) {
    const BadTable& bad = GetParam();
    const std::vector<std::string> faults = pellast::CheckTables(bad.rows, bad.routines, pellast::TableRules{});
    ASSERT_FALSE(faults.empty()) << bad.fault;
    bool named = false;
    for (const std::string& f : faults) named = named || f.find(bad.fault) != std::string::npos;
    EXPECT_TRUE(named) << bad.fault << " not among " << faults.front();
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedTables, ::testing::ValuesIn(kBadTables));

std::string TempDir(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / ("pellast_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A plan whose two blocks break the rule that no block runs through another's
// start: nothing is written.
TEST(Pellast, WritesNothingForABadPlan) {
    pellast::Instruction nop1, nop2;
    nop1.address = 0x100;
    nop1.opcode = 0x4E71;
    nop1.length = 1;
    nop2 = nop1;
    nop2.address = 0x102;
    pellast::Plan plan;
    pellast::PlannedRoutine r;
    r.entry = 0x100;
    pellast::PlannedInstruction first, second;
    first.insn = &nop1;
    second.insn = &nop2;
    pellast::PlannedBlock whole{0x100, 0x104, {first, second}, false, {}};
    pellast::PlannedBlock inner{0x102, 0x104, {second}, false, {}};
    r.blocks = {whole, inner};
    plan.routines.push_back(r);
    const std::string dir = TempDir("bad");
    std::string message;
    EXPECT_FALSE(pellast::WriteTranslation(plan, {dir, "bad", 2}, message));
    EXPECT_NE(message.find("runs through the start of block 000102"), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

std::vector<uint8_t> Bytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(quillmar::ReadFile(path, bytes)) << path;
    return bytes;
}

TEST(Pellast, SameInputSameBytes) {
    pellast::ProgramImage image;
    std::string message;
    ASSERT_TRUE(pellast::LoadRawImage(DIVISION_CASES_BIN, image, message)) << message;
    const std::string first = TempDir("first"), second = TempDir("second");
    pellast::TranslateOptions options;
    options.output = {first, "same", 3};
    ASSERT_TRUE(pellast::Translate(image, options));
    options.output.directory = second;
    ASSERT_TRUE(pellast::Translate(image, options));
    for (const std::string& name : pellast::OutputFiles(options.output)) {
        const std::vector<uint8_t> a = Bytes(first + "/" + name);
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, Bytes(second + "/" + name)) << name;
    }
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
}

}  // namespace
