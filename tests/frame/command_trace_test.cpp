// With QUILLMAR_SOUND_COMMANDS set when the process starts, every ring entry
// the Z80 program takes is printed with the frame it was taken in.
#include <gtest/gtest.h>

#include "tests/frame/board_fixture.h"

namespace {

using frame_test::Board;

TEST(SoundSide, CommandTraceOfTheRingEntryTheZ80Takes) {
    Board board("frame_prog.bin");
    auto& m = *board;
    m.z80Ram[0x016] = 5;
    for (int i = 0; i < 13; ++i) m.z80Ram[0x105 + i] = uint8_t(0x10 + i);
    m.frameCount = 77;

    testing::internal::CaptureStderr();
    m.Write(0xF016, 6);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "z80   command 10 11 12 13 14 15 16 17 18 19 1A 1B 1C (frame 77)\n");
    EXPECT_EQ(m.z80Ram[0x016], 6);
}

}  // namespace
