// QUILLMAR_QSOUND_LOG: this executable runs with the variable set, so every
// commit prints its register and data before it takes effect.
#include <gtest/gtest.h>

#include "tests/qsound/qsound_fixture.h"

using quillmar::QSound;
using namespace qsound_test;

TEST(QSoundLog, EveryCommitIsPrinted) {
    QSound q(nullptr, 0);
    testing::internal::CaptureStderr();
    WriteRegister(q, 0x93, 0x1234);
    WriteRegister(q, 0xFF, 0x00AB);  // ignored registers too
    q.Write(0, 0x55);                // latch bytes alone print nothing
    q.Write(2, 0x01);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "qs 93 1234\nqs FF 00AB\nqs 01 55AB\n");
}
