// Section QSND: layout, a round trip in the middle of an echo, and damaged input.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/qsound/qsound_fixture.h"

using quillmar::QSound;
using quillmar::StateStream;
using namespace qsound_test;

namespace {

// The sizes add up as 4 bytes of tag, 16 voices of 16 bytes, 16 pans of 2 bytes, four 16-bit echo
// fields, 1024 line entries of 2 bytes, three 16-bit values, a status byte, two 32-bit counters
// and the flag byte. A change to any field moves the offsets after it.
constexpr size_t kSectionSize = 2364;
constexpr size_t kEchoPositionAt = 2348;
constexpr size_t kProgramFlagAt = 2363;

std::vector<uint8_t> SampleRom() {
    return MakeRom(0x20000, [](size_t i) { return (i * 37 + (i >> 8)) & 0xFF; });
}

// Several voices sending to the echo line with feedback, 40 frames in.
void PlaySomething(QSound& q) {
    // The voices differ in address, rate, end and pan, so a field saved from the wrong voice does
    // not pass for the right one.
    for (int v = 0; v < 6; ++v)
        SetVoice(q, v,
                 {.bank = uint16_t(v & 1),
                  .address = uint16_t(v * 100),
                  .rate = uint16_t(0x700 + v * 0x90),
                  .loop = 0x40,
                  .end = int16_t(v * 100 + 0x80),
                  .volume = 0x1800,
                  .pan = uint16_t(0x110 + v * 4),
                  .echo = 0x3000});
    WriteRegister(q, 0x93, 0x2800);
    // This sets a delay of 300. The 40 frames that follow stay well short of it, so the echo
    // position is still on its first way round and not back at 0.
    WriteRegister(q, 0xD9, 1364 + 300);
    for (int i = 0; i < 40; ++i) Render(q);
}

// Damage shows in the stream's ok flag, not in a return value of Serialize. After a failed load
// the model may hold part of the section.
bool Load(QSound& q, std::vector<uint8_t>& bytes) {
    auto s = StateStream::ForReading(bytes);
    q.Serialize(s);
    return s.ok;
}

// The section stores the low byte first: 1024 is written as 0x00, 0x04.
void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
    bytes[at] = uint8_t(v);
    bytes[at + 1] = uint8_t(v >> 8);
}

}  // namespace

TEST(QSoundState, SectionLayout) {
    auto rom = SampleRom();
    QSound q(rom.data(), rom.size());
    PlaySomething(q);
    // 0x0123 names no program and no frame follows, so the value is still in the register when the
    // section is written.
    WriteRegister(q, 0xE3, 0x0123);
    auto bytes = StateBytes(q);
    ASSERT_EQ(bytes.size(), kSectionSize);
    EXPECT_EQ(std::memcmp(bytes.data(), "DNSQ", 4), 0);
    // Values are put together from single bytes because the test must fix the byte order whatever
    // the host's, and the 32-bit counters start at the odd offsets 2355 and 2359.
    auto u16 = [&](size_t at) { return uint16_t(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
    EXPECT_EQ(u16(4 + 2 * 16 + 0), q.voices[2].bank);
    EXPECT_EQ(u16(4 + 2 * 16 + 4), q.voices[2].phase);
    EXPECT_EQ(u16(4 + 2 * 16 + 6), q.voices[2].rate);
    EXPECT_EQ(u16(4 + 2 * 16 + 14), uint16_t(q.voices[2].echo));
    EXPECT_EQ(u16(260 + 2 * 3), q.pan[3]);
    EXPECT_EQ(u16(292), q.echoLength);
    EXPECT_EQ(u16(294), uint16_t(q.echoFeedback));
    EXPECT_EQ(u16(296), uint16_t(q.echoDelay));
    EXPECT_EQ(u16(300 + 2 * 7), uint16_t(q.echoBuffer[7]));
    EXPECT_EQ(u16(kEchoPositionAt), uint16_t(q.echoPosition));
    EXPECT_EQ(u16(2350), q.latch);
    EXPECT_EQ(u16(2352), 0x0123);
    EXPECT_EQ(bytes[2354], q.status);
    EXPECT_EQ(u32(2355), q.silentSamples);
    EXPECT_EQ(u32(2359), q.checkCounter);
    EXPECT_EQ(bytes[kProgramFlagAt], q.programFlag);
}

TEST(QSoundState, LoadInTheMiddleOfAnEchoResumesExactly) {
    auto rom = SampleRom();
    QSound original(rom.data(), rom.size());
    PlaySomething(original);
    // At position 0 a load that lost the position would go unnoticed, so the test insists on
    // another value.
    ASSERT_NE(original.echoPosition, 0);
    auto bytes = StateBytes(original);

    // The second model is fresh and has played nothing, so state left out of the section shows up
    // as a difference.
    QSound restored(rom.data(), rom.size());
    ASSERT_TRUE(Load(restored, bytes));
    // With a delay of 300, 1000 frames go round the line more than three times, so wrong line
    // contents have time to be heard and fed back.
    for (int i = 0; i < 1000; ++i) {
        // A register write halfway through, applied to both.
        if (i == 500) {
            WriteRegister(original, 0x12, 0x1234);
            WriteRegister(restored, 0x12, 0x1234);
        }
        ASSERT_EQ(Render(original), Render(restored)) << "frame " << i;
    }
    // Comparing the whole state at the end also catches differences that have not reached the
    // output.
    EXPECT_EQ(StateBytes(original), StateBytes(restored));
}

TEST(QSoundState, SilentFramesResumeWithTheirCount) {
    auto rom = SampleRom();
    QSound original(rom.data(), rom.size());
    PlaySomething(original);
    // The reset comes within six frames and sets the count to 4, so the loop below stops after the
    // first silent frame, with three still to play in both models.
    WriteRegister(original, 0xE3, 0x61A);
    while (original.silentSamples != 3) Render(original);
    auto bytes = StateBytes(original);
    QSound restored(rom.data(), rom.size());
    ASSERT_TRUE(Load(restored, bytes));
    EXPECT_EQ(restored.silentSamples, 3u);
    EXPECT_EQ(restored.programFlag, 1);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(Render(original), Render(restored)) << "frame " << i;
}

TEST(QSoundState, DamagedSectionsClearOk) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    // The cases sit just outside what a load accepts: 1024 is one past the last line position, and
    // 5 is one more than the four silent frames of a reset. Setting the top byte of a counter to 1
    // or 0x80 makes 2^24 or 2^31, so a check of the low byte alone would miss it.
    const Case cases[] = {
        {"echo position 1024", [](std::vector<uint8_t>& b) { Put16(b, kEchoPositionAt, 1024); }},
        {"echo position -1", [](std::vector<uint8_t>& b) { Put16(b, kEchoPositionAt, 0xFFFF); }},
        {"echo position 32767", [](std::vector<uint8_t>& b) { Put16(b, kEchoPositionAt, 0x7FFF); }},
        {"echo position -32768", [](std::vector<uint8_t>& b) { Put16(b, kEchoPositionAt, 0x8000); }},
        {"program flag 2", [](std::vector<uint8_t>& b) { b[kProgramFlagAt] = 2; }},
        // Status, silent frames and check counter lie just before the program flag.
        {"status 0x40", [](std::vector<uint8_t>& b) { b[kProgramFlagAt - 9] = 0x40; }},
        {"5 silent frames", [](std::vector<uint8_t>& b) { b[kProgramFlagAt - 8] = 5; }},
        {"silent frames 2^24", [](std::vector<uint8_t>& b) { b[kProgramFlagAt - 5] = 1; }},
        {"check counter 6", [](std::vector<uint8_t>& b) { b[kProgramFlagAt - 4] = 6; }},
        {"check counter 2^31", [](std::vector<uint8_t>& b) { b[kProgramFlagAt - 1] = 0x80; }},
        {"wrong tag", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"short by one byte", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
    };
    auto rom = SampleRom();
    for (const Case& c : cases) {
        QSound source(rom.data(), rom.size());
        PlaySomething(source);
        auto bytes = StateBytes(source);
        c.damage(bytes);
        QSound q(rom.data(), rom.size());
        // The target is already playing with a delay of 300, so the frames after the failed load
        // run on live state, not on a blank model.
        PlaySomething(q);
        EXPECT_FALSE(Load(q, bytes)) << c.what;
        // Whatever was taken in, the model stays inside its delay line.
        for (int i = 0; i < 3000; ++i) {
            Render(q);
            ASSERT_GE(q.echoPosition, 0) << c.what;
            ASSERT_LT(q.echoPosition, quillmar::QSoundEchoSize) << c.what;
        }
    }
}

TEST(QSoundState, LastPositionOfTheLineLoads) {
    // 1023 is inside the line even when the current delay is shorter: the next
    // frame reads it and wraps to 0.
    auto rom = SampleRom();
    QSound source(rom.data(), rom.size());
    PlaySomething(source);
    auto bytes = StateBytes(source);
    // The load checks the position against the 1024 entries of the line, not against the current
    // delay of 300.
    Put16(bytes, kEchoPositionAt, 1023);
    QSound q(rom.data(), rom.size());
    ASSERT_TRUE(Load(q, bytes));
    EXPECT_EQ(q.echoPosition, 1023);
    Render(q);
    EXPECT_EQ(q.echoPosition, 0);
}
