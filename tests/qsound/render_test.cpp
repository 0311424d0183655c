// Known answers for one output frame: gains and pan, sample stepping, loops,
// the echo line, program resets and the 32-bit wrap of loud mixes.
#include <gtest/gtest.h>

#include <vector>

#include "tests/qsound/qsound_fixture.h"

using quillmar::QSound;
using namespace qsound_test;

namespace {

// A ROM with every byte the same keeps a voice's sample constant wherever it stands inside the
// data, so the tests that use it see gains and timing but not position.
std::vector<uint8_t> Filled(size_t size, uint8_t byte) {
    return MakeRom(size, [byte](size_t) { return byte; });
}

}  // namespace

// The signed byte times 256 is scaled by volume / 0x4000, cut to 16 bits, doubled and split by
// pan. Pan runs from 0x110 to 0x130 and the two sides follow square roots: at 0x118, byte 0x10
// makes 8192, of which sqrt(24/32) is 7095 on the left and sqrt(8/32) is 4096 on the right.
TEST(QSoundRender, OneVoiceThroughVolumeAndPan) {
    struct Case {
        const char* what;
        uint8_t byte;
        int16_t volume;
        uint16_t pan;
        Frame expected;
    };
    // The cut to 16 bits comes before the pan and the clamp to +/-32767. -32768 x -32768 / 0x4000
    // is 65536, which leaves 0, so that voice is silent instead of loud. -32768 x 0x7FFF / 0x4000
    // is -65534, which leaves 2, and 2 x 2 x 0.7071 = 2.83 is rounded to 3.
    const Case cases[] = {
        {"centre", 0x40, 0x4000, 0x120, {23170, 23170}},
        {"hard left", 0x20, 0x4000, 0x110, {16384, 0}},
        {"hard right", 0x20, 0x4000, 0x130, {0, 16384}},
        {"below the range counts as left", 0x20, 0x4000, 0x100, {16384, 0}},
        {"above the range counts as right", 0x20, 0x4000, 0x140, {0, 16384}},
        {"pan 8 of 32", 0x10, 0x4000, 0x118, {7095, 4096}},
        {"negative volume", 0x10, int16_t(0xC000), 0x120, {-5792, -5792}},
        {"half volume", 0x40, 0x2000, 0x120, {11585, 11585}},
        {"floor, hard left", 0x80, 0x4000, 0x110, {-32767, 0}},
        {"floor, centre", 0x80, 0x4000, 0x120, {-32767, -32767}},
        {"ceiling, centre", 0x7F, 0x4000, 0x120, {32767, 32767}},
        {"product truncated to 16 bits", 0x80, int16_t(0x8000), 0x120, {0, 0}},
        {"product wraps to +2", 0x80, 0x7FFF, 0x120, {3, 3}},
    };
    for (const Case& c : cases) {
        auto rom = Filled(0x100, c.byte);
        QSound q(rom.data(), rom.size());
        // A new model puts out four silent frames whatever its voices hold, so a first Render
        // without this step would give {0, 0}.
        PassSilence(q);
        SetVoice(q, 5, {.volume = c.volume, .pan = c.pan});
        EXPECT_EQ(Render(q), c.expected) << c.what;
        // The ROM holds a single value, so a different second frame would mean that something
        // carried over between frames had leaked into the gains.
        EXPECT_EQ(Render(q), c.expected) << c.what << " (second frame)";
    }
}

TEST(QSoundRender, FractionalRateAndLoop) {
    // Byte at address i is 4(i + 1); hard left at full volume gives 512 x byte.
    auto rom = MakeRom(0x100, [](size_t i) { return 4 * (i + 1); });
    QSound q(rom.data(), rom.size());
    PassSilence(q);
    // A rate of 0x1000 is one sample a frame, and the phase keeps the fraction in its upper 12
    // bits, so 0x0C00 adds 0xC000. From address 4, phase 0x8000, the step reaches 5.25; less the
    // loop of 3 that is 2.25, or address 2, phase 0x4000.
    SetVoice(q, 0, {.rate = 0x0C00, .loop = 3, .end = 5, .pan = 0x110});
    // 0.75 samples a frame; reaching 5 takes 3 off the position.
    const struct {
        uint16_t address, phase;
    } positions[] = {{0, 0},      {0, 0xC000}, {1, 0x8000}, {2, 0x4000}, {3, 0},      {3, 0xC000},
                     {4, 0x8000}, {2, 0x4000}, {3, 0},      {3, 0xC000}, {4, 0x8000}, {2, 0x4000}};
    int frame = 0;
    for (const auto& p : positions) {
        // The position is checked before Render because a frame plays the byte at the current
        // address and then steps. The phase does not blend neighbouring bytes: at address 0, phase
        // 0xC000, the frame still gives 512 x 4 = 2048.
        EXPECT_EQ(q.voices[0].address, p.address) << "frame " << frame;
        EXPECT_EQ(q.voices[0].phase, p.phase) << "frame " << frame;
        EXPECT_EQ(Render(q).left, 512 * 4 * (p.address + 1)) << "frame " << frame;
        ++frame;
    }
}

TEST(QSoundRender, PositionArithmetic) {
    struct Case {
        const char* what;
        VoiceSetup voice;
        int frames;
        uint16_t address, phase;
    };
    // Addresses are signed 16-bit values. 0xFFFF is -1, so one step reaches the end at 0 and a
    // loop of 0x10 leads to -16, which is 0xFFF0. A loop of -2 taken off 4 gives 6. Rate 0xFFFF
    // twice is 0x1FFFE, that is 0x1F whole samples and a fraction of 0xFFE, kept as phase 0xFFE0.
    const Case cases[] = {
        {"passes its end with loop 0", {.address = 0x7FF0, .rate = 0x8000, .end = 0}, 1, 0x7FF8, 0},
        {"saturates at the top", {.address = 0x7FF0, .rate = 0x8000, .end = 0}, 2, 0x7FFF, 0xFFF0},
        {"stays saturated", {.address = 0x7FF0, .rate = 0x8000, .end = 0}, 5, 0x7FFF, 0xFFF0},
        {"saturates at the bottom", {.address = 0x8000, .loop = 1, .end = -32768}, 1, 0x8000, 0},
        {"end compared signed", {.address = 0xFFFF, .rate = 0x1000, .loop = 0x10, .end = 0}, 1, 0xFFF0, 0},
        {"negative loop moves forward", {.address = 3, .rate = 0x1000, .loop = -2, .end = 4}, 1, 6, 0},
        {"phase keeps 12 bits", {.address = 1, .rate = 0x0001, .phase = 0x000F}, 1, 1, 0x0010},
        {"phase carries into the address", {.address = 1, .rate = 0x0800, .phase = 0x8000}, 1, 2, 0},
        {"rate above one sample", {.address = 0, .rate = 0xFFFF}, 2, 0x1F, 0xFFE0},
    };
    auto rom = Filled(0x100, 0);
    for (const Case& c : cases) {
        QSound q(rom.data(), rom.size());
        PassSilence(q);
        SetVoice(q, 9, c.voice);
        for (int i = 0; i < c.frames; ++i) Render(q);
        EXPECT_EQ(q.voices[9].address, c.address) << c.what;
        EXPECT_EQ(q.voices[9].phase, c.phase) << c.what;
    }
}

TEST(QSoundRender, BanksAndTheEndOfTheRom) {
    // The ROM is one full bank of 0x10 and 0x100 bytes of the next holding 0x20, so the level
    // tells which bank was read: 0x10 x 512 = 8192, 0x20 x 512 = 16384.
    auto rom = MakeRom(0x10100, [](size_t i) { return i >= 0x10000 ? 0x20 : 0x10; });
    struct Case {
        uint16_t bank, address;
        int16_t left;
    };
    // The ROM index is the low 15 bits of the bank times 0x10000 plus the address. The last byte
    // is at 0x100FF, and an index beyond it gives a sample of 0 rather than wrapping round to the
    // start.
    const Case cases[] = {
        {0x0000, 0x0010, 8192},   // bank 0
        {0x0001, 0x0010, 16384},  // bank 1
        {0x8001, 0x00FF, 16384},  // bit 15 ignored
        {0x0001, 0x0100, 0},      // first byte past the end
        {0x7FFF, 0xFFFF, 0},      // the highest index
    };
    for (const Case& c : cases) {
        QSound q(rom.data(), rom.size());
        PassSilence(q);
        SetVoice(q, 15, {.bank = c.bank, .address = c.address, .pan = 0x110});
        EXPECT_EQ(Render(q).left, c.left) << std::hex << c.bank << ":" << c.address;
    }
    // With a size of 0 even index 0 lies past the end, so a model without a ROM must play silence
    // and not read through the null pointer.
    QSound empty(nullptr, 0);
    PassSilence(empty);
    SetVoice(empty, 0, {.pan = 0x110});
    EXPECT_EQ(Render(empty), (Frame{0, 0}));
}

TEST(QSoundRender, BankSlotServesTheNextVoice) {
    auto rom = MakeRom(0x20000, [](size_t i) { return i >= 0x10000 ? 0x20 : 0x10; });
    QSound q(rom.data(), rom.size());
    PassSilence(q);
    SetVoice(q, 1, {.bank = 0, .pan = 0x110});
    // Voice 0 is muted so that the left output is voice 1 alone, whichever bank voice 0 itself
    // plays.
    SetVoice(q, 0, {.volume = 0});
    WriteRegister(q, 0x00, 0x0001);  // voice 0's slot: voice 1 now plays bank 1
    EXPECT_EQ(Render(q).left, 16384);
    // Had this slot belonged to voice 1, it would go back to bank 0 and the left output would drop
    // to 8192.
    WriteRegister(q, 0x08, 0x0000);  // voice 1's slot: voice 2, not voice 1
    EXPECT_EQ(Render(q).left, 16384);
}

TEST(QSoundRender, EchoSequenceAfterReset) {
    struct Voice {
        int index;
        uint8_t address;
        VoiceSetup setup;
    };
    struct Case {
        const char* what;
        int16_t feedback;
        std::vector<Voice> voices;
        std::vector<Frame> frames;  // from the start, the four silent ones included
    };
    // The right side of the first case is pure echo. The voice puts 8192 into the line from frame
    // 4 and the delay of 6 brings it back at frame 10. The output adds the two latest reads,
    // giving 8192 and then 16384. Feedback is half their average for 0x2000: frame 10 writes 8192
    // + 4096 / 2 = 10240, so frame 16 gives 10240 + 8192 = 18432.
    const Case cases[] = {
        {"one send with feedback",
         0x2000,
         {{0, 0, {.pan = 0x110, .echo = 0x4000}}},
         {{0, 0},         {0, 0},         {0, 0},         {0, 0},         {16384, 0},     {16384, 0},
          {16384, 0},     {16384, 0},     {16384, 0},     {16384, 0},     {24576, 8192},  {32767, 16384},
          {32767, 16384}, {32767, 16384}, {32767, 16384}, {32767, 16384}, {32767, 18432}, {32767, 22528},
          {32767, 24576}, {32767, 24576}, {32767, 24576}, {32767, 24576}, {32767, 25088}, {32767, 26624}}},
        {"two sends, negative feedback",
         -0x3000,
         {{0, 0, {.pan = 0x110, .echo = 0x4000}}, {1, 1, {.volume = 0x3000, .pan = 0x118, .echo = -0x2000}}},
         {{0, 0},         {0, 0},         {0, 0},         {0, 0},         {5742, -6144},  {5742, -6144},
          {5742, -6144},  {5742, -6144},  {5742, -6144},  {5742, -6144},  {17006, 5120},  {28270, 16384},
          {28270, 16384}, {28270, 16384}, {28270, 16384}, {28270, 16384}, {24046, 12160}, {15598, 3712},
          {11374, -512},  {11374, -512},  {11374, -512},  {11374, -512},  {12958, 1072},  {17710, 5824}}},
    };
    // Bytes alternate 0x20, 0xE0 so voice 1 at address 1 plays -32.
    auto rom = MakeRom(0x10, [](size_t i) { return i & 1 ? 0xE0 : 0x20; });
    for (const Case& c : cases) {
        QSound q(rom.data(), rom.size());
        // The registers are written before the silent frames and must survive them, since the
        // voices are expected to sound from frame 4 without another write.
        for (const Voice& v : c.voices) {
            VoiceSetup s = v.setup;
            s.address = v.address;
            SetVoice(q, v.index, s);
        }
        WriteRegister(q, 0x93, uint16_t(c.feedback));
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(Render(q), c.frames[i]) << c.what << ", frame " << i;
            if (i >= 4) {
                EXPECT_EQ(q.echoDelay, 6);
            }
        }
    }
}

TEST(QSoundRender, EchoDelayFollowsTheLengthRegister) {
    struct Case {
        uint16_t length;
        int16_t delay;
    };
    // The delay is the length less 1364, held between 0 and 1024: 1370 gives 6, 0x554 + 1030 would
    // give 1030 and is cut to 1024, and lengths up to 1364 give 0.
    const Case cases[] = {{1370, 6}, {0x554 + 1030, 1024}, {0xFFFF, 1024}, {1364, 0}, {0, 0}, {1365, 1}};
    for (const Case& c : cases) {
        QSound q(nullptr, 0);
        PassSilence(q);
        WriteRegister(q, 0xD9, c.length);
        // 3000 frames take the position round even the longest line of 1024 more than twice, so
        // the wrap is covered for every length here.
        for (int i = 0; i < 3000; ++i) {
            Render(q);
            ASSERT_GE(q.echoPosition, 0);
            // With a delay of 0 the position has to stay at 0, hence the bound of 1 in that case.
            ASSERT_LT(q.echoPosition, c.delay > 0 ? c.delay : 1);
        }
        EXPECT_EQ(q.echoDelay, c.delay) << "length " << c.length;
    }
    // A line shortened under a position beyond its new end comes back to 0.
    QSound q(nullptr, 0);
    PassSilence(q);
    // The delay is 1000 here and the position moves one place a frame, so 500 frames leave it at
    // 500, far past the end of the 6-place line set next.
    WriteRegister(q, 0xD9, 1364 + 1000);
    for (int i = 0; i < 500; ++i) Render(q);
    ASSERT_EQ(q.echoPosition, 500);
    WriteRegister(q, 0xD9, 1370);
    Render(q);
    EXPECT_EQ(q.echoPosition, 0);
}

TEST(QSoundRender, ProgramSelectResetsWithinSixFrames) {
    struct Case {
        uint16_t select;
        int framesBefore;  // made frames before the write
        int resetAfter;    // frames after the write until the reset, 0 for none
        uint8_t flag;
        uint16_t echoLength;
    };
    // The select register is looked at on every sixth made frame, so the frames before the write
    // and those until the reset add up to 6: 0 + 6, 2 + 4, 5 + 1. The value 0x123 names no
    // program; it stays in the register and the voice plays on through two such checks.
    const Case cases[] = {
        {0x288, 0, 6, 0, 1370}, {0x61A, 0, 6, 1, 1346}, {0x61A, 2, 4, 1, 1346},
        {0x288, 5, 1, 0, 1370}, {0x123, 0, 0, 0, 1370},
    };
    auto rom = Filled(0x100, 0x20);
    for (const Case& c : cases) {
        QSound q(rom.data(), rom.size());
        PassSilence(q);
        SetVoice(q, 3, {});
        for (int i = 0; i < c.framesBefore; ++i) Render(q);
        WriteRegister(q, 0xE3, c.select);
        for (int i = 1; i <= 12; ++i) {
            Frame f = Render(q);
            if (c.resetAfter == 0 || i < c.resetAfter) {
                EXPECT_NE(f.left, 0) << std::hex << c.select << std::dec << " frame " << i;
                EXPECT_EQ(q.programSelect, c.select);
            } else if (i == c.resetAfter) {
                EXPECT_NE(f.left, 0) << "the frame before the reset still sounds";
                EXPECT_EQ(q.programSelect, 0);
                EXPECT_EQ(q.programFlag, c.flag);
                EXPECT_EQ(q.echoLength, c.echoLength);
                EXPECT_EQ(q.status, 0);
                EXPECT_EQ(q.silentSamples, 4u);
                // A reset clears the voice's volume too, so the voice has to be set up again
                // before it can sound.
                EXPECT_EQ(q.voices[3].volume, 0);
            } else if (i <= c.resetAfter + 4) {
                EXPECT_EQ(f, (Frame{0, 0})) << "silent frame " << i;
                EXPECT_EQ(q.status, 0);
            } else {
                EXPECT_EQ(q.status, 0x80);
                // Both programs end up with a delay of 6 although their lengths differ, so the
                // amount taken off depends on the program: 1370 - 1364 for flag 0 and 1346 - 1340
                // for flag 1.
                EXPECT_EQ(q.echoDelay, 6);
            }
        }
    }
}

TEST(QSoundRender, LoudMixesWrapIn32Bits) {
    // Each full-scale negative voice at hard left adds -2^29 to the left sum.
    struct Case {
        int negativeVoices;
        bool quietVoice;  // one more voice adding 2^26
        int16_t left;
    };
    // The sum wraps first, then is divided by 2^13 and clamped. One loud voice gives -65536,
    // clamped to -32767; eight make -2^32, which wraps to 0, so the quiet voice's 2^26 / 2^13 =
    // 8192 is heard alone.
    const Case cases[] = {
        {1, false, -32767},  // -2^29, clamped
        {4, false, -32767},  // -2^31 exactly
        {5, false, 32767},   // wraps to +0x60000000
        {8, false, 0},       // wraps to 0
        {8, true, 8192},     // only the quiet voice is left
        {9, false, -32767},  // wraps to -2^29
        {15, true, 32767},   // wraps to +0x24000000
        {16, false, 0},
    };
    auto rom = MakeRom(0x100, [](size_t i) { return i == 0 ? 0x10 : 0x80; });
    for (const Case& c : cases) {
        QSound q(rom.data(), rom.size());
        PassSilence(q);
        for (int v = 0; v < c.negativeVoices; ++v) SetVoice(q, v, {.address = 1, .pan = 0x110});
        // The quiet voice takes the index after the loud ones, so a case with it can have at most
        // 15 loud voices out of the 16.
        if (c.quietVoice) SetVoice(q, c.negativeVoices, {.address = 0, .pan = 0x110});
        EXPECT_EQ(Render(q), (Frame{c.left, 0})) << c.negativeVoices << " voices";
    }
}

TEST(QSoundRender, LoudEchoSendsWrapIn32Bits) {
    // Send 0x7FFF of a -32,768 voice, times four, wraps to +2 in the line.
    struct Case {
        int voices;
        std::vector<int16_t> right;  // made frames after the silence
    };
    // Two voices put 4 into the line, so the right side gives 4 and then 8. Feedback is just under
    // twice the average read: 4 + 2 x 1.9999 is cut to 7. The average of 7 and 4 is cut to 5 and
    // doubled, which makes the 10 at frame 12; rounding instead of cutting would change these
    // numbers.
    const Case cases[] = {
        {2, {0, 0, 0, 0, 0, 0, 4, 8, 8, 8, 8, 8, 10, 18, 22, 22}},
        {5, {0, 0, 0, 0, 0, 0, 10, 20, 20, 20, 20, 20, 28, 48, 58, 58}},
    };
    auto rom = Filled(0x10, 0x80);
    for (const Case& c : cases) {
        QSound q(rom.data(), rom.size());
        // Hard left keeps the dry voices off the right side, which then shows the echo alone.
        for (int v = 0; v < c.voices; ++v) SetVoice(q, v, {.pan = 0x110, .echo = 0x7FFF});
        WriteRegister(q, 0x93, 0x7FFF);
        PassSilence(q);
        for (size_t i = 0; i < c.right.size(); ++i)
            EXPECT_EQ(Render(q).right, c.right[i]) << c.voices << " voices, frame " << i;
    }
}
