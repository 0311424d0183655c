// The synthetic set's program, translated in every build: Native against
// Blocks after every slice, with interrupts, wait states 0 and 1. Its sound
// program too, on the board: over a few hundred frames, with the commands the
// 68000 program posts, the chip writes (register, data) are the same sequence
// under Native and Interp, and the same with their Z80 cycles under Native and
// Blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "core/base/files.h"
#include "core/blocks/block_table.h"
#include "core/machine/machine.h"
#include "core/romset/rom_loader.h"
#include "generated/translation_tables.h"
#include "tests/testset/test_set.h"
#include "tests/translate/differential.h"
#include "tools/pellast/entries_file.h"
#include "tools/pellast/pipeline.h"

namespace quillmar {
extern const TranslationTables kTranslation_tvtest;
}

namespace {

using quillmar::RunMode;
using translate_test::Executor;
using translate_test::MakeExecutor;
using translate_test::Start;

const bool kInstalled = (quillmar::SetActiveTranslation(quillmar::kTranslation_tvtest), true);

// The set as the game loads it: enciphered program, deciphered opcodes.
const quillmar::RomSet& Set() {
    static const quillmar::RomSet set = [] {
        quillmar::RomSet loaded;
        std::string message;
        const bool ok = quillmar::LoadRomSet(
            quillmar::TestSetFolder(), quillmar::ManifestFromProfile(quillmar::TestSetProfile()), loaded, message);
        EXPECT_TRUE(ok) << message;
        return loaded;
    }();
    return set;
}

std::unique_ptr<Executor> MakeReset(RunMode mode, uint32_t waitStates) {
    Start start;
    start.waitStates = waitStates;
    auto e = MakeExecutor(mode, Set().program, Set().opcodes, start);
    e->cpu.Reset();
    return e;
}

TEST(TestSetTranslation, TranslationIsLinked) {
    ASSERT_TRUE(kInstalled);
    EXPECT_TRUE(quillmar::HasTranslatedM68K());
}

// The frame loop with VBLANK interrupts between slices.
TEST(TestSetTranslation, NativeMatchesBlocksAfterEverySlice) {
    for (uint32_t w : {0u, 1u}) {
        for (uint32_t seed : {1u, 2u}) {
            auto native = MakeReset(RunMode::Native, w);
            auto blocks = MakeReset(RunMode::Blocks, w);
            translate_test::Schedule schedule;
            schedule.seed = seed * 10 + w;
            schedule.slices = 4000;
            schedule.maxSlice = seed == 1 ? 24 : 400;
            schedule.interruptEvery = 50;
            EXPECT_TRUE(translate_test::RunSideBySide(*native, *blocks, schedule)) << "wait states " << w;
        }
    }
}

// The board with its QSound register writes recorded as the Z80 commits them.
class ChipLogMachine : public quillmar::Machine {
public:
    struct ChipWrite {
        uint8_t reg;
        uint16_t data;
        uint64_t cycles;
    };
    std::vector<ChipWrite> writes;

    using Machine::Machine;

    void Write(uint16_t address, uint8_t value) override {
        if (address == 0xD000) latch = uint16_t((latch & 0x00FF) | value << 8);
        if (address == 0xD001) latch = uint16_t((latch & 0xFF00) | value);
        if (address == 0xD002) writes.push_back({value, latch, z80.cycles});
        Machine::Write(address, value);
    }

private:
    uint16_t latch = 0;
};

constexpr int kFrames = 240;

std::unique_ptr<ChipLogMachine> RunFrames(RunMode z80Mode) {
    auto m = std::make_unique<ChipLogMachine>(Set(), quillmar::TestSetProfile().soundProgramId);
    m->cpuMode = RunMode::Interp;  // the same commands at the same times for every Z80 mode
    m->z80Mode = z80Mode;
    for (int frame = 0; frame < kFrames; ++frame) m->RunFrame();
    return m;
}

TEST(TestSetSound, TranslatedSoundProgramIsLinked) { EXPECT_TRUE(quillmar::HasTranslatedZ80()); }

TEST(TestSetSound, ChipWritesAgreeAcrossModes) {
    const auto interp = RunFrames(RunMode::Interp);
    const auto native = RunFrames(RunMode::Native);
    const auto blocks = RunFrames(RunMode::Blocks);

    // The DSP start-up, then the songs' pans, the notes and the ADPCM voices of the posted commands.
    ASSERT_GT(interp->writes.size(), 60u);
    // Native ran translated routines, not the interpreter.
    EXPECT_LT(native->z80.interpreted * 4, interp->z80.interpreted);

    ASSERT_EQ(native->writes.size(), interp->writes.size());
    for (size_t k = 0; k < native->writes.size(); ++k) {
        ASSERT_EQ(native->writes[k].reg, interp->writes[k].reg) << "write " << k;
        ASSERT_EQ(native->writes[k].data, interp->writes[k].data) << "write " << k;
    }
    ASSERT_EQ(native->writes.size(), blocks->writes.size());
    for (size_t k = 0; k < native->writes.size(); ++k) {
        ASSERT_EQ(native->writes[k].reg, blocks->writes[k].reg) << "write " << k;
        ASSERT_EQ(native->writes[k].data, blocks->writes[k].data) << "write " << k;
        ASSERT_EQ(native->writes[k].cycles, blocks->writes[k].cycles) << "write " << k;
    }
    EXPECT_EQ(native->z80.cycles, blocks->z80.cycles);
    EXPECT_EQ(native->z80.pc, blocks->z80.pc);
}

// One board run under no translation and back: the sound side takes the Z80
// table of the translation installed, not the one it found first.
TEST(TestSetSound, TheSoundSideFollowsTheTranslationInstalled) {
    auto m = std::make_unique<ChipLogMachine>(Set(), quillmar::TestSetProfile().soundProgramId);
    m->cpuMode = RunMode::Interp;
    m->z80Mode = RunMode::Native;
    // Instructions interpreted over 60 frames under the translation installed now.
    auto interpretedOver = [&](const quillmar::TranslationTables& tables) {
        quillmar::SetActiveTranslation(tables);
        const uint64_t before = m->z80.interpreted;
        for (int frame = 0; frame < 60; ++frame) m->RunFrame();
        return m->z80.interpreted - before;
    };
    const uint64_t translated = interpretedOver(quillmar::kTranslation_tvtest);
    const uint64_t none = interpretedOver(quillmar::kNoTranslation);
    const uint64_t again = interpretedOver(quillmar::kTranslation_tvtest);
    EXPECT_LT(translated * 4, none);
    EXPECT_LT(again * 4, none);
}

}  // namespace

namespace {

struct ListedRoutine {
    int blocks = 0;
    std::set<std::string> tags;
};

// The listing's rows by entry: entry, blocks, lowest, role, constructs, callees.
std::map<uint32_t, ListedRoutine> ReadListing() {
    std::map<uint32_t, ListedRoutine> rows;
    std::ifstream in(TVTEST_LISTING);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string entry, blocks, lowest, role, constructs;
        fields >> entry >> blocks >> lowest >> role >> constructs;
        ListedRoutine& r = rows[uint32_t(std::stoul(entry, nullptr, 16))];
        r.blocks = std::stoi(blocks);
        std::istringstream tags(constructs);
        for (std::string tag; std::getline(tags, tag, ',');) r.tags.insert(tag);
    }
    return rows;
}

// Properties of the synthetic program's routines that hold whatever the code
// generator translates: the reset routine writes SR, the VBLANK handler is a
// routine, the loops are found, and so is the routine whose shared tail lies
// below its entries (Oddities' MultiEntry).
TEST(TestSetTranslation, ListingCarriesTheRoutinesTags) {
    const std::map<uint32_t, ListedRoutine> listing = ReadListing();
    ASSERT_FALSE(listing.empty());
    const std::vector<uint8_t>& code = Set().opcodes;
    const uint32_t reset = uint32_t(code[4] << 24 | code[5] << 16 | code[6] << 8 | code[7]);
    const uint32_t vblank =
        uint32_t(Set().program[26 * 4 + 1] << 16 | Set().program[26 * 4 + 2] << 8 | Set().program[26 * 4 + 3]);
    ASSERT_EQ(listing.count(reset), 1u);
    EXPECT_EQ(listing.at(reset).tags.count("sr-write"), 1u);
    EXPECT_EQ(listing.count(vblank), 1u);
    size_t loops = 0, below = 0;
    for (const auto& [entry, routine] : listing) {
        EXPECT_GE(routine.blocks, 1);
        loops += routine.tags.count("dbcc");
        below += routine.tags.count("block-below-entry");
    }
    EXPECT_GT(loops, 0u);
    EXPECT_GT(below, 0u);
}

// Words of code run in an interpreted run that no translated instruction of
// the plan covers.
size_t UncoveredWords(const pellast::Plan& plan, const std::vector<uint8_t>& fetched) {
    std::vector<uint8_t> covered(fetched.size(), 0);
    for (const pellast::PlannedRoutine& r : plan.routines) {
        for (const pellast::PlannedBlock& b : r.blocks) {
            for (const pellast::PlannedInstruction& p : b.instructions) {
                if (p.interpreted) continue;
                for (int i = 0; i < p.insn->length; ++i) covered[p.insn->address / 2 + i] = 1;
            }
        }
    }
    size_t uncovered = 0;
    for (size_t i = 0; i < fetched.size(); ++i) uncovered += fetched[i] != 0 && covered[i] == 0;
    return uncovered;
}

// A run records entries; translating again with them (as the build did)
// leaves less of the code that runs without a translation.
TEST(TestSetTranslation, RecordedEntriesLeaveLessCodeUntranslated) {
    auto e = MakeReset(RunMode::Interp, 0);
    std::vector<uint8_t> fetched(Set().opcodes.size() / 2, 0);
    e->bus.fetched = &fetched;
    for (int frame = 0; frame < 20; ++frame) {
        e->cpu.pendingLevel = 2;
        for (int line = 0; line < 262; ++line) quillmar::RunM68K(e->cpu, e->cpu.cycles + 1024, RunMode::Interp);
    }
    std::vector<uint8_t> text;
    ASSERT_TRUE(quillmar::ReadFile(TVTEST_ENTRIES, text));
    pellast::ProgramImage image;
    image.opcodes = Set().opcodes;
    image.program = Set().program;
    pellast::Decoder decoder(image);
    uint32_t reset = 0;
    ASSERT_TRUE(image.ResetPc(reset));
    std::vector<std::string> warnings;
    std::vector<uint32_t> seeds = pellast::ParseEntries(
        std::string(text.begin(), text.end()), image.Size(), [&](uint32_t a) { return decoder.At(a) != nullptr; },
        warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_FALSE(seeds.empty());
    const size_t before = UncoveredWords(pellast::PlanProgram(decoder, {reset}), fetched);
    seeds.push_back(reset);
    const size_t after = UncoveredWords(pellast::PlanProgram(decoder, seeds), fetched);
    EXPECT_LT(after, before);
}

// The build recorded its entries over a run long enough to reach all the code
// the program runs: a run of three times the frames the recording was asked
// for (it goes on while new entries turn up), on the final translation, still
// recording, finds no place where the program goes on without a block.
TEST(TestSetTranslation, ALongerRunRecordsNoNewEntry) {
    auto e = MakeReset(RunMode::Native, 0);
    e->cpu.recordEntries = 1;
    for (int frame = 0; frame < 90; ++frame) {
        e->cpu.pendingLevel = 2;
        for (int line = 0; line < 262; ++line) quillmar::RunM68K(e->cpu, e->cpu.cycles + 1024, RunMode::Native);
    }
    std::sort(e->cpu.entries.begin(), e->cpu.entries.end());
    e->cpu.entries.erase(std::unique(e->cpu.entries.begin(), e->cpu.entries.end()), e->cpu.entries.end());
    for (uint32_t entry : e->cpu.entries) ADD_FAILURE() << std::hex << "no block at " << entry;
}

}  // namespace
