// The synthetic program's C jobs, compiled for the 68000 and run on the board
// from the loaded set, leave the state the same C compiled for the host
// leaves: the program's own multiply and divide helpers and the compiler's
// 68000 code are checked against the host's arithmetic.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/machine/machine.h"
#include "core/romset/rom_loader.h"
#include "tests/testset/test_set.h"
#include "tests/testset/workload.h"

namespace quillmar::test {
namespace {

constexpr uint32_t kWorld = 0x100;  // World in work RAM (program.s)
constexpr uint32_t kSeed = 0x1234567;

uint32_t Long(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

TEST(SetProgramWorkload, EqualsTheSameCodeBuiltForTheHost) {
    RomSet set;
    std::string message;
    ASSERT_TRUE(LoadRomSet(TestSetFolder(), ManifestFromProfile(TestSetProfile()), set, message)) << message;
    auto machine = std::make_unique<Machine>(set, TestSetProfile().soundProgramId);
    const uint8_t* ram = machine->workRam.data();
    for (int i = 0; i < 12; ++i) machine->RunFrame();
    // The frame count goes up before the jobs, the Oddities count after them:
    // equal, the main loop has finished every pass it began.
    const uint32_t passes = Long(ram + 0xC);
    ASSERT_GE(passes, 5u);
    ASSERT_EQ(Long(ram + 0x0), passes);

    World host;
    WorldInit(&host, kSeed);
    volatile u16 objects[4 * kSprites] = {};
    for (uint32_t i = 0; i < passes; ++i) FrameWork(&host, objects);

    const uint8_t* w = ram + kWorld;
    EXPECT_EQ(Long(w + offsetof(World, seed)), host.seed);
    EXPECT_EQ(Long(w + offsetof(World, crc)), host.crc);
    EXPECT_EQ(Long(w + offsetof(World, mixed)), host.mixed);
    EXPECT_EQ(Long(w + offsetof(World, checksum)), host.checksum);
    EXPECT_EQ(Word(w + offsetof(World, state)), host.state);
    EXPECT_EQ(Word(w + offsetof(World, score)), host.score);
    EXPECT_EQ(Word(w + offsetof(World, steps)), host.steps);
    for (int i = 0; i < kValues; ++i)
        EXPECT_EQ(int16_t(Word(w + offsetof(World, values) + 2 * i)), host.values[i]) << i;
    for (int i = 0; i < kSprites; ++i) {
        EXPECT_EQ(int16_t(Word(w + offsetof(World, sprites) + 8 * i)), host.sprites[i].x) << i;
        EXPECT_EQ(int16_t(Word(w + offsetof(World, sprites) + 8 * i + 2)), host.sprites[i].y) << i;
    }
    EXPECT_EQ(0, std::memcmp(w + offsetof(World, bytes), host.bytes, kBytes));
}

}  // namespace
}  // namespace quillmar::test
