// MOVE #$2600,SR with a level-2 interrupt pending lets nothing in; MOVE
// #$2000,SR lets it in before the block that follows it, whose address the
// interrupt's frame holds. The same under the interpreter and translated code.
#include <gtest/gtest.h>

#include <string>

#include "core/base/files.h"
#include "core/run/run_m68k.h"
#include "sr_pending_symbols.h"
#include "tests/translate_data/fixture_translation.h"
#include "tests/translate_data/logging_bus.h"

namespace translate_test {
namespace {

using quillmar::RunMode;

TEST(StatusRegisterWrite, PendingInterruptComesBeforeTheFallThroughBlock) {
    quillmar::SetActiveTranslation(FixtureTranslation());
    EXPECT_EQ(quillmar::HasTranslatedM68K(), kFixtureTranslated);
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(quillmar::ReadFile(SR_PENDING_BIN, image, &error)) << error;
    for (RunMode mode : {RunMode::Interp, RunMode::Native}) {
        for (uint32_t ws = 0; ws < 2; ++ws) {
            LoggingBus bus;
            quillmar::M68KContext cpu;
            bus.StartFromReset(cpu, image, ws);
            cpu.pendingLevel = 2;
            quillmar::RunM68K(cpu, 2000, mode);
            const uint8_t* ram = bus.work.data();
            const uint32_t frame = uint32_t(ram[0]) << 24 | ram[1] << 16 | ram[2] << 8 | ram[3];
            EXPECT_EQ(frame, sr_pending::After2000) << "mode " << int(mode) << ", wait states " << ws;
            EXPECT_EQ(ram[7], 2) << "the interrupt came before the block after MOVE #$2000,SR ran";
            EXPECT_EQ(cpu.pendingLevel, 0);
        }
    }
}

}  // namespace
}  // namespace translate_test
