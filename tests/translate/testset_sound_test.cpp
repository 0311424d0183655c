// The synthetic set's sound program on the board, translated: over a few
// hundred frames, with the commands its 68000 program posts, the chip writes
// (register, data) are the same sequence under Native and Interp, and the
// same with their Z80 cycles under Native and Blocks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/machine/machine.h"
#include "core/romset/rom_loader.h"
#include "generated/translation_tables.h"
#include "tests/testset/test_set.h"

namespace {

using quillmar::RunMode;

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

const quillmar::RomSet& SoundSet() {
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

constexpr int kFrames = 240;

std::unique_ptr<ChipLogMachine> RunFrames(RunMode z80Mode) {
    auto m = std::make_unique<ChipLogMachine>(SoundSet(), quillmar::TestSetProfile().soundProgramId);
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

    // The DSP set-up, then notes, volumes and sweeps from the posted commands.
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

}  // namespace
