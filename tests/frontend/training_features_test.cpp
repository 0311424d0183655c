// The training features write work RAM only in a fight, and only what they say.
#include <gtest/gtest.h>

#include <vector>

#include "port/settings/feature_values.h"
#include "port/settings/settings_file.h"
#include "port/settings/training_features.h"

namespace port {
namespace {

class Training : public ::testing::Test {
protected:
    // A full 64 KB, so an address masked to 16 bits always falls inside it.
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x10000, 0);

    void SetUp() override {
        ClearFeaturesForTest();
        RegisterTrainingFeatures();
        // Hands over the vector's own storage, so the vector must not be resized while a test
        // runs.
        SetWorkRam(ram.data());
    }
    void TearDown() override { ClearFeaturesForTest(); }

    // Stores the high byte first: 144 at 0xFF8450 puts 0x00 at 0x8450 and 0x90 at 0x8451.
    void Word(uint32_t address, uint16_t v) {
        ram[address & 0xFFFF] = uint8_t(v >> 8);
        ram[(address + 1) & 0xFFFF] = uint8_t(v);
    }
    uint16_t Word(uint32_t address) const { return uint16_t(ram[address & 0xFFFF] << 8 | ram[(address + 1) & 0xFFFF]); }
    // Sets the four words that together mark a fight; changing the last one to 3 is enough to
    // leave it.
    void EnterFight() {
        Word(0xFF8000, 2);
        Word(0xFF8004, 4);
        Word(0xFF8008, 4);
        Word(0xFF800C, 2);
    }
    // A fighter at rest with the given health.
    void Fighter(uint32_t base, uint8_t state, uint16_t health) {
        // At rest takes more than the state byte: the two bytes after it must be written too, or a
        // value from an earlier case would remain.
        ram[(base + 4) & 0xFFFF] = state;
        ram[(base + 5) & 0xFFFF] = 0;
        ram[(base + 6) & 0xFFFF] = 0;
        Word(base + 0x50, health);
    }
};

TEST_F(Training, WorkRamIsTheLow16BitsOfTheAddress) {
    EXPECT_EQ(WorkRam(0xFF8000), WorkRam(0x8000));
    EXPECT_EQ(WorkRam(0x18000), WorkRam(0x8000));
    EXPECT_EQ(WorkRam(0x8000), ram.data() + 0x8000);
}

TEST_F(Training, NothingOutsideAFightOrWithBothFeaturesOff) {
    struct Case {
        const char* features;
        bool inFight;
    };
    for (const Case& c : {Case{"infinite_time,refill_health", false}, Case{"", true}}) {
        LoadFeatureValues("", c.features);
        EnterFight();
        if (!c.inFight) Word(0xFF800C, 3);
        Fighter(0xFF8400, 2, 5);
        // Comparing the whole RAM catches a stray write anywhere, not only at the clock or the
        // health.
        std::vector<uint8_t> before = ram;
        ApplyTrainingFeatures(nullptr);
        EXPECT_EQ(ram, before) << c.features;
    }
}

TEST_F(Training, InfiniteTimeHoldsTheClock) {
    LoadFeatureValues("", "infinite_time");
    EnterFight();
    Fighter(0xFF8400, 2, 5);
    ApplyTrainingFeatures(nullptr);
    // Both bytes start at zero, so these values can only come from the call.
    EXPECT_EQ(ram[0x8109], 0x63);
    EXPECT_EQ(ram[0x2807], 0x99);
    EXPECT_EQ(Word(0xFF8450), 5);  // health is the other feature's
}

TEST_F(Training, RefillHealthOnlyAtRestAndNeverFromZero) {
    LoadFeatureValues("", "refill_health");
    EnterFight();
    struct Case {
        uint8_t state;
        uint16_t health;
        uint16_t after;
    };
    // Health from 1 to 143 rises to 144; 200 is not lowered, 0 stays 0, and state 3 is left alone.
    const Case cases[] = {{2, 143, 144}, {2, 1, 144}, {2, 144, 144}, {2, 200, 200}, {2, 0, 0}, {3, 10, 10}};
    for (const Case& c : cases) {
        Fighter(0xFF8400, c.state, c.health);
        Fighter(0xFF8800, c.state, c.health);
        ApplyTrainingFeatures(nullptr);
        EXPECT_EQ(Word(0xFF8450), c.after) << int(c.state) << " " << c.health;
        EXPECT_EQ(Word(0xFF8850), c.after) << int(c.state) << " " << c.health;
    }
    // In state 2 a health of 10 would be refilled, so the sub-state alone must hold it back.
    Fighter(0xFF8400, 2, 10);
    ram[0x8405] = 1;  // a sub-state: not at rest
    ApplyTrainingFeatures(nullptr);
    EXPECT_EQ(Word(0xFF8450), 10);
    EXPECT_EQ(ram[0x8109], 0);  // the clock is the other feature's
}

}  // namespace
}  // namespace port
