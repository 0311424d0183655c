// Random blocks (make_random_blocks) under the interpreter and under the
// executor being checked: each block starts from seeded registers and memory
// and runs until it returns; registers, flags, work RAM and the I/O log must
// be the same, at wait states 0 and 1, and the cycle count too (the I/O log's
// cycle stamps at wait state 0). A failure names the seed and the block, and
// TOLVEK_RANDOM_BLOCK=<n> runs that block alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "core/run/run_m68k.h"
#include "generated/translation_tables.h"
#include "tests/translate_data/fixture_translation.h"
#include "tests/translate_data/logging_bus.h"
#include "tests/translate_data/random_blocks.h"
#include "tests/translate_data/routine_runner.h"

namespace translate_test {
namespace {

using namespace quillmar;
using random_blocks::Random;

constexpr uint64_t kSeed = RANDOM_BLOCKS_SEED;
constexpr uint64_t kStartCycles = 1000;

class RandomBlocks {
public:
    RandomBlocks() {
        std::string error;
        if (!ReadFile(RANDOM_BLOCKS_BIN, image_, &error)) ADD_FAILURE() << error;
        // The data tables read differently in program space: a PC-relative
        // read taken from the wrong image gives a different value.
        opcodes_ = image_;
        for (uint32_t at = random_blocks::kDriver; Word(at) == 0x4EB9; at += 6) {
            blocks_.push_back(Long(at + 2));
            const uint32_t data = Long(random_blocks::kDataList + 4 * uint32_t(blocks_.size() - 1));
            for (uint32_t k = 0; k < random_blocks::kDataBytes; ++k) opcodes_[data + k] ^= 0xA5;
        }
        Random r(kSeed ^ 0x5EED5EEDull);
        ram_.resize(0x10000);
        for (auto& b : ram_) b = uint8_t(r.Next());
    }

    const std::vector<uint32_t>& Blocks() const { return blocks_; }

    // longestSlice 0: to the end in one slice; otherwise in seeded slices.
    Outcome Run(size_t index, uint32_t waitStates, RunMode mode, uint32_t longestSlice = 0) {
        RoutineRun run;
        run.longestSlice = longestSlice;
        run.sliceSeed = kSeed + index;
        run.program = &image_;
        run.opcodes = &opcodes_;
        run.work = ram_;
        run.entry = blocks_[index];
        run.sentinel = random_blocks::kSentinel;
        run.fault = random_blocks::kFault;
        run.stack = random_blocks::kStack;
        return RunRoutine(run, waitStates, mode, [&](M68KContext& cpu) { Seed(cpu, index); });
    }

private:
    std::vector<uint8_t> image_, opcodes_, ram_;
    std::vector<uint32_t> blocks_;

    uint32_t Word(uint32_t a) const { return uint32_t(image_[a] << 8 | image_[a + 1]); }
    uint32_t Long(uint32_t a) const { return Word(a) << 16 | Word(a + 2); }

    void Seed(M68KContext& cpu, size_t index) {
        Random r(kSeed * 7919u + index);
        for (int i = 0; i < 7; ++i) cpu.d[i] = r.Value();
        cpu.d[7] = r.Below(32) * 2;
        const int ram[4] = {0, 1, 2, 6};
        for (int i = 0; i < 4; ++i) cpu.a[ram[i]] = random_blocks::kRamBase[i] + 0x100 + r.Below(0x100) * 2;
        cpu.a[3] = r.Value();
        cpu.a[4] = random_blocks::kIoPointer + r.Below(0x40) * 2;
        cpu.a[5] = Long(random_blocks::kDataList + 4 * uint32_t(r.Below(uint32_t(blocks_.size())))) & ~1u;
        cpu.otherSp = random_blocks::kUserStack;
        cpu.SetSR(uint16_t(0x2700 | r.Below(32)));
    }
};

std::string Describe(const Snapshot& s) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "D %08X %08X %08X %08X %08X %08X %08X %08X A %08X %08X %08X %08X %08X %08X %08X %08X "
                  "usp %08X pc %06X CVZNX %d%d%d%d%d S%d mask %d cycles %llu",
                  s.d[0], s.d[1], s.d[2], s.d[3], s.d[4], s.d[5], s.d[6], s.d[7], s.a[0], s.a[1], s.a[2], s.a[3],
                  s.a[4], s.a[5], s.a[6], s.a[7], s.otherSp, s.pc, s.flags[0], s.flags[1], s.flags[2], s.flags[3],
                  s.flags[4], s.supervisor, s.mask, static_cast<unsigned long long>(s.cycles));
    return text;
}

// The first difference between two outcomes, or "" when they agree.
std::string Difference(const Outcome& want, const Outcome& got, bool stamps) {
    if (!want.finished || !got.finished) return "a run did not reach its return";
    if (!(want.state == got.state))
        return "context\n  interpreter " + Describe(want.state) + "\n  checked     " + Describe(got.state);
    for (size_t i = 0; i < want.work.size(); ++i) {
        if (want.work[i] != got.work[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "work RAM at %06zX: %02X, checked %02X", 0xFF0000 + i, want.work[i],
                          got.work[i]);
            return text;
        }
    }
    if (want.log.size() != got.log.size())
        return "I/O log lengths " + std::to_string(want.log.size()) + ", " + std::to_string(got.log.size());
    for (size_t i = 0; i < want.log.size(); ++i) {
        IoAccess a = want.log[i], b = got.log[i];
        if (!stamps) a.cycles = b.cycles = 0;
        if (!(a == b)) {
            char text[160];
            std::snprintf(text, sizeof text, "I/O access %zu: %c%d %06X=%X @%llu, checked %c%d %06X=%X @%llu", i,
                          a.kind, a.size, a.address, a.value, static_cast<unsigned long long>(a.cycles), b.kind, b.size,
                          b.address, b.value, static_cast<unsigned long long>(b.cycles));
            return text;
        }
    }
    return "";
}

// The difference `compare` names for every block (or only the one
// TOLVEK_RANDOM_BLOCK names) at wait states 0 and 1, reported up to five.
template <typename Compare>
void CompareEveryBlock(RandomBlocks& blocks, Compare compare) {
    size_t first = 0, last = blocks.Blocks().size();
    if (const char* only = std::getenv("TOLVEK_RANDOM_BLOCK")) {
        first = std::strtoul(only, nullptr, 0);
        last = first + 1;
    }
    int failures = 0;
    for (uint32_t ws = 0; ws < 2; ++ws) {
        for (size_t i = first; i < last && failures < 5; ++i) {
            const std::string difference = compare(i, ws);
            if (difference.empty()) continue;
            ++failures;
            ADD_FAILURE() << "seed " << kSeed << " block " << i << " at " << std::hex << blocks.Blocks()[i] << std::dec
                          << ", wait states " << ws << " (TOLVEK_RANDOM_BLOCK=" << i << "): " << difference;
        }
    }
}

TEST(RandomBlocks, TranslatedEqualsInterpreted) {
    SetActiveTranslation(FixtureTranslation());
    EXPECT_EQ(HasTranslatedM68K(), kFixtureTranslated);
    RandomBlocks blocks;
    ASSERT_GE(blocks.Blocks().size(), 2000u);
    CompareEveryBlock(blocks, [&](size_t i, uint32_t ws) {
        return Difference(blocks.Run(i, ws, RunMode::Interp), blocks.Run(i, ws, RunMode::Native), ws == 0);
    });
}

// The same blocks in slices of 1 to 40 cycles, translated against the
// interpreter stopping at the same block starts: a slice that ends at a block
// start shows every register and flag there, so the context after every slice
// must be the same.
TEST(RandomBlocks, TranslatedEqualsBlocksAfterEverySlice) {
    SetActiveTranslation(FixtureTranslation());
    RandomBlocks blocks;
    ASSERT_GE(blocks.Blocks().size(), 2000u);
    CompareEveryBlock(blocks, [&](size_t i, uint32_t ws) {
        const Outcome want = blocks.Run(i, ws, RunMode::Blocks, 40);
        const Outcome got = blocks.Run(i, ws, RunMode::Native, 40);
        std::string difference = Difference(want, got, ws == 0);
        for (size_t k = 0; difference.empty() && k < want.slices.size(); ++k) {
            if (k >= got.slices.size()) {
                difference = "fewer slices";
            } else if (!(want.slices[k] == got.slices[k])) {
                difference = "after slice " + std::to_string(k) + "\n  blocks  " + Describe(want.slices[k]) +
                             "\n  checked " + Describe(got.slices[k]);
            }
        }
        if (difference.empty() && got.slices.size() != want.slices.size()) difference = "more slices";
        return difference;
    });
}

}  // namespace
}  // namespace translate_test
