// The synthetic set's program, translated in every build: Native against
// Blocks after every slice, with interrupts, wait states 0 and 1.
#include <gtest/gtest.h>

#include "core/romset/rom_loader.h"
#include "core/blocks/block_table.h"
#include "tests/testset/test_set.h"
#include "tests/translate/differential.h"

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
        const bool ok = quillmar::LoadRomSet(quillmar::TestSetFolder(),
                                             quillmar::ManifestFromProfile(quillmar::TestSetProfile()), loaded, message);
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

}  // namespace
