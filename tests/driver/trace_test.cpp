// With QUILLMAR_SOUND_COMMANDS set, every command the driver takes is printed.
#include <gtest/gtest.h>

#include "tests/driver/driver_harness.h"

namespace quillmar::test {
namespace {

TEST(DriverTrace, EachTakenCommandIsOneLine) {
    DriverHarness h(SoundRomBuilder().rom);
    h.Started();
    h.Command({0xFF, 0x09, 0x00, 0x00, 0x02, 5, 6, 7, 8, 9, 10, 11, 0xAB, 0xCD});
    testing::internal::CaptureStderr();
    h.driver->Step(1);
    h.driver->Step(1);  // the ring is empty: nothing taken, nothing printed
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "sound command FF 09 00 00 02 05 06 07 08 09 0A 0B AB\n");
}

}  // namespace
}  // namespace quillmar::test
