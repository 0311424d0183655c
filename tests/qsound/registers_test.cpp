// The three-port register interface, the start-up state and the status byte.
#include <gtest/gtest.h>

#include "tests/qsound/qsound_fixture.h"

using quillmar::QSound;
using quillmar::QSoundPanTable;
using namespace qsound_test;

TEST(QSoundPanTable, MatchesTheSquareRootLaw) {
    // 16,384 x sqrt((32 - i) / 32), rounded half away from zero.
    const int16_t expected[33] = {16384, 16126, 15864, 15597, 15326, 15050, 14768, 14482, 14189, 13890, 13585,
                                  13273, 12953, 12625, 12288, 11942, 11585, 11217, 10837, 10443, 10033, 9606,
                                  9159,  8689,  8192,  7663,  7094,  6476,  5793,  5017,  4096,  2896,  0};
    // Entry 16 is 16384 * sqrt(0.5) = 11585.2, stored as 11585; entry 24 is exactly half, 8192.
    for (int i = 0; i < 33; ++i) EXPECT_EQ(QSoundPanTable[i], expected[i]) << "entry " << i;
}

// Below 0x80 a register is voice * 8 + field, so 0x2D is field 5 of voice 5. Field 0 is the
// exception: it sets the bank of the next voice, wrapping from 15 to 0.
TEST(QSoundRegisters, EachRegisterReachesItsField) {
    struct Case {
        uint8_t reg;
        uint16_t data;
        // Signed fields are cast to uint16_t so that bit patterns are compared: 0xFFFE is held as
        // -2 in `loop` and reads back as 0xFFFE.
        uint16_t (*read)(const QSound&);
    };
    const Case cases[] = {
        {0x00, 0x1234, [](const QSound& q) { return q.voices[1].bank; }},  // through voice 0
        {0x78, 0x2345, [](const QSound& q) { return q.voices[0].bank; }},  // voice 15's slot
        {0x38, 0x3456, [](const QSound& q) { return q.voices[8].bank; }},
        {0x09, 0x4567, [](const QSound& q) { return q.voices[1].address; }},
        {0x12, 0x5678, [](const QSound& q) { return q.voices[2].rate; }},
        {0x1B, 0x6789, [](const QSound& q) { return q.voices[3].phase; }},
        {0x24, 0xFFFE, [](const QSound& q) { return uint16_t(q.voices[4].loop); }},
        {0x2D, 0x8001, [](const QSound& q) { return uint16_t(q.voices[5].end); }},
        {0x7E, 0xC000, [](const QSound& q) { return uint16_t(q.voices[15].volume); }},
        {0x80, 0x0110, [](const QSound& q) { return q.pan[0]; }},
        {0x8F, 0x0130, [](const QSound& q) { return q.pan[15]; }},
        {0x93, 0x9ABC, [](const QSound& q) { return uint16_t(q.echoFeedback); }},
        {0xBA, 0x0123, [](const QSound& q) { return uint16_t(q.voices[0].echo); }},
        {0xC9, 0xF00D, [](const QSound& q) { return uint16_t(q.voices[15].echo); }},
        {0xD9, 0x0600, [](const QSound& q) { return q.echoLength; }},
        {0xE3, 0x0288, [](const QSound& q) { return q.programSelect; }},
    };
    for (const Case& c : cases) {
        // A new chip for each case, so a value left by an earlier write cannot pass for this one.
        QSound q(nullptr, 0);
        WriteRegister(q, c.reg, c.data);
        EXPECT_EQ(c.read(q), c.data) << "register " << std::hex << int(c.reg);
        EXPECT_EQ(q.latch, c.data);
    }
}

TEST(QSoundRegisters, UnusedRegistersChangeNothingButTheStatus) {
    // Field 7 of three voices, then the registers at the edges of the gaps, such as 0x92 and 0x94
    // on either side of 0x93, where a range check that is off by one would show.
    const uint8_t unused[] = {0x07, 0x0F, 0x7F, 0x90, 0x91, 0x92, 0x94, 0xB9, 0xCA, 0xD8, 0xDA, 0xE2, 0xE4, 0xFF};
    for (uint8_t reg : unused) {
        QSound q(nullptr, 0);
        // The status is 0 until a frame is really made, so the silent frames have to pass first;
        // otherwise the clearing could not be seen.
        PassSilence(q);
        Render(q);
        ASSERT_EQ(q.status, 0x80);
        QSound before = q;
        WriteRegister(q, reg, 0xBEEF);
        EXPECT_EQ(q.status, 0) << "register " << std::hex << int(reg);
        // The commit rightly changes the status and the latch. Both are put back so that the
        // comparison covers the rest of the state.
        q.status = before.status;
        q.latch = before.latch;
        EXPECT_EQ(StateBytes(q), StateBytes(before)) << "register " << std::hex << int(reg);
    }
}

TEST(QSoundRegisters, LatchBytesCommitOnlyOnPortTwo) {
    QSound q(nullptr, 0);
    q.Write(0, 0xAB);
    q.Write(1, 0xCD);
    EXPECT_EQ(q.latch, 0xABCD);
    // Register 0x01 would set this field, but without a write to port 2 nothing leaves the latch.
    EXPECT_EQ(q.voices[0].address, 0);
    q.Write(1, 0x01);  // low byte alone; the high byte stays
    q.Write(2, 0x01);
    EXPECT_EQ(q.voices[0].address, 0xAB01);
    q.Write(2, 0x09);  // the latch is kept after a commit
    EXPECT_EQ(q.voices[1].address, 0xAB01);
}

TEST(QSoundRegisters, ConstructionGivesTheResetState) {
    QSound q(nullptr, 0);
    for (const auto& v : q.voices) {
        EXPECT_EQ(v.bank, 0x8000);
        // The OR is 0 only if each of the fields is 0.
        EXPECT_EQ(v.address | v.phase | v.rate, 0);
        EXPECT_EQ(v.loop | v.end | v.volume | v.echo, 0);
    }
    for (uint16_t p : q.pan) EXPECT_EQ(p, 0x120);
    EXPECT_EQ(q.echoLength, 1370);
    EXPECT_EQ(q.silentSamples, 4u);
    EXPECT_EQ(q.status, 0);
    EXPECT_EQ(q.programFlag, 0);
}

TEST(QSoundStatus, FirstFramesAfterStartAndCommits) {
    // Silent frames leave the status alone; a made frame sets it; a commit clears it.
    QSound q(nullptr, 0);
    // One action and the status expected right after it.
    struct Step {
        bool commit;  // else render one frame
        uint8_t status;
    };
    const Step steps[] = {
        {false, 0x00}, {false, 0x00}, {false, 0x00}, {false, 0x00},  // silent
        {false, 0x80}, {true, 0x00},  {true, 0x00},  {false, 0x80}, {false, 0x80}, {true, 0x00}, {false, 0x80},
    };
    // Counts the steps for the failure message only.
    int i = 0;
    for (const Step& s : steps) {
        if (s.commit)
            WriteRegister(q, 0x01, 0x0010);
        else
            Render(q);
        EXPECT_EQ(q.status, s.status) << "step " << i;
        ++i;
    }
}

TEST(QSoundStatus, InitClearsLatchSelectAndCounter) {
    QSound q(nullptr, 0);
    PassSilence(q);
    Render(q);
    // 0x1234 is neither of the two program values, so it stays in the field until Init clears it.
    WriteRegister(q, 0xE3, 0x1234);
    WriteRegister(q, 0x93, 0x0777);
    // Five frames were rendered, but the four silent ones are not counted.
    ASSERT_EQ(q.checkCounter, 1u);
    // Init has to go further than the program reset in the reference model, which leaves the latch
    // and checkCounter as they are.
    q.Init();
    EXPECT_EQ(q.latch, 0);
    EXPECT_EQ(q.programSelect, 0);
    EXPECT_EQ(q.checkCounter, 0u);
    EXPECT_EQ(q.echoFeedback, 0);
    // PassSilence had used these up, so a 4 here shows that the silence starts over.
    EXPECT_EQ(q.silentSamples, 4u);
}
