// Chip-write streams worked out by hand from the driver's rules for small
// cases: the start-up, a music note with an instrument, a stereo pair with a
// moving pan, a voice effect with an instrument, and ADPCM voices.
#include <gtest/gtest.h>

#include "tests/driver/driver_harness.h"

namespace quillmar::test {
namespace {

using known_sound::kAttackRates;
using known_sound::kDecayRates;
using known_sound::kExpression;
using known_sound::kLevels;
using known_sound::kVolumes;

// Tables every case below shares. Chosen so that each multiplication is
// easy by hand: the expression and key-scale words are 0x100 (x1 in Scale8).
struct GoldenRom {
    SoundRomBuilder b;
    uint32_t song = 0, pair = 0, voice = 0, adpcm = 0, adpcmRepeat = 0;

    GoldenRom() {
        b.DspList({{0x10, 0x1111}, {0x20, 0x2222}, {0xE3, 0x3333}});
        b.Bank(0, 0x4800);
        b.Instrument(0, 0, 0x0002, 0, 1, 2, 3, 4, 5);  // sample 2, envelope indices 1-5
        b.Instrument(0, 1, 0x0002, 0, 1, 2, 3, 4, 5);
        b.SampleTable(0x4A00);
        b.Sample(2, 0x03, 0x1000, 0x1800, 0x2000, 0);  // key 0: base note 60
        b.AdpcmSample(1, 0x07, 0x0100, 0x01C8);        // 200 bytes
        b.TableEntry(kVolumes, 1, 0x2000);
        b.TableEntry(kVolumes, 2, 0x1000);
        b.TableEntry(kExpression, 0x60, 0x0100);  // expression 0x60 (the fresh value)
        b.TableEntry(kExpression, 64, 0x0100);    // volume offset 0
        b.TableEntry(kExpression, 2, 0x0100);     // key scale of note code 1 (0x3885 + 4)
        b.Word(kLevels + 4, 0x8000);              // attack level of note code 1
        b.TableEntry(kLevels, 3, 0x4000);         // sustain level
        b.TableEntry(kAttackRates, 1, 0x4000);
        b.TableEntry(kDecayRates, 5, 0x2000);  // release rate
        // Note 60 + 16 = 76: shift 2 from first note 72, fine step 5, base rate 0x1234.
        b.Byte(known_sound::kNoteShift + 76, 2);
        b.Byte(known_sound::kOctaveFirstNote + 2, 72);
        b.Byte(known_sound::kFineRate + (4 << 8), 5);
        b.Word(known_sound::kNoteRate + 2 * 76, 0x1234);

        song = b.SequenceHeader(0x00, {{0, {0xC4, 0x00, 0xC6, 0x01, 0x81, 0x10, 0x05, 0x10}}});
        pair = b.SequenceHeader(0x10, {{0, {0x10}}});
        voice = b.Place({0x83, 0x08, 0x00, 0x03, 0x00, 0x02, 0x02, 0x80, 0x01, 0x10, 0x00});
        adpcm = b.Place({0x90, 0x05, 0x02, 0x00, 0x01});
        adpcmRepeat = b.Place({0x90, 0x85, 0x02, 0x00, 0x01});
        b.SongTable(0x4000, 0, 0, {song, pair, voice, adpcm, adpcmRepeat});
    }
};

// ADPCM voice 0 programmed with sample 1 (0x0100-0x01C8 in bank 7) at volume
// 0x4000 and keyed on: the same writes when it starts and when it repeats.
const std::vector<Write> kAdpcmVoice0Start = {
    {0xCA, 0x0100, 450}, {0xCB, 0x01C8, 100}, {0xCC, 0x8007, 100}, {0xCD, 0x4000, 100}, {0xD6, 1, 100}};

TEST(DriverGolden, StartUpAfterEightTicks) {
    GoldenRom r;
    DriverHarness h(r.b.rom);
    EXPECT_EQ(h.shared[0xFFF], 0x77);
    h.Command({0x00, 0x00});
    for (int kind = 1; kind <= 3; ++kind) h.driver->Step(kind);  // before the start-up: nothing
    EXPECT_EQ(+h.driver->state.ringRead, 0);
    for (int i = 0; i < 7; ++i) h.driver->Tick();
    EXPECT_TRUE(h.writes.empty());
    h.driver->Tick();
    std::vector<Write> want = {{0x10, 0x1111, 100}, {0x20, 0x2222, 100}, {0xE3, 0x3333, 100}};
    for (uint8_t k = 0; k < 16; ++k) {
        want.push_back({uint8_t(0xBA + k), 0, 200});
        want.push_back({uint8_t(8 * k + 6), 0, 100});
        want.push_back({uint8_t(8 * k + 2), 0, 100});
        want.push_back({uint8_t(8 * k + 2), 0x1000, 100});
    }
    for (uint8_t n = 0; n < 3; ++n) {
        want.push_back({uint8_t(0xCD + 4 * n), 0, 100});
        want.push_back({uint8_t(0xD6 + n), 1, 100});
    }
    want.push_back({0xD9, 1370, 100});
    EXPECT_EQ(h.Take(), want);
    EXPECT_EQ(+h.driver->state.songCount, 5);
    EXPECT_EQ(+h.driver->state.songTable, 0x4005u);
    EXPECT_EQ(+h.driver->state.echoLength, 1370);
    // Two skipped ticks, then nothing until the 68000 answers at 0xFFF.
    h.shared[0xFFD] = 0x88;
    h.shared[0x00F] = 0x00;  // a command waiting in the slot
    h.driver->Tick();
    h.driver->Tick();
    EXPECT_EQ(h.shared[0x00F], 0x00);
    h.driver->Tick();
    EXPECT_EQ(h.shared[0x00F], 0xFF);  // taken into the ring ...
    EXPECT_EQ(+h.driver->state.started, 0);
    EXPECT_EQ(+h.driver->state.ringRead, 0);  // ... but not yet run
    h.shared[0xFFF] = 0xFF;
    h.driver->Tick();
    EXPECT_EQ(+h.driver->state.started, 1);
    EXPECT_EQ(+h.driver->state.ringRead, 16);
}

// A DSP list without its end marker stops after twelve entries.
TEST(DriverGolden, StartListStopsAfterTwelve) {
    SoundRomBuilder b;
    for (uint32_t i = 0; i < 16; ++i) b.Byte(known_sound::kDspRegisters + i, uint8_t(0x40 + i));
    DriverHarness h(b.rom);
    for (int i = 0; i < 8; ++i) h.driver->Tick();
    ASSERT_GE(h.writes.size(), 13u);
    EXPECT_EQ(+h.writes[11].reg, 0x4B);
    EXPECT_EQ(+h.writes[12].reg, 0xBA);  // the silencing follows
}

TEST(DriverGolden, MusicNoteWithInstrument) {
    GoldenRom r;
    DriverHarness h(r.b.rom);
    h.Started();
    h.Command({0x00, 0x00});
    h.driver->Step(1);
    std::vector<Write> start = {{0x80, 0x120, 700 + 3200 + 700}};
    for (uint8_t k = 1; k < 16; ++k) start.push_back({uint8_t(0x80 + k), 0x120, 700});
    EXPECT_EQ(h.Take(), start);

    h.driver->Step(2);
    const std::vector<Write> note = {
        // C4 00: the instrument's sample 2 (150 pair + 350 tick + 250 code + 1000 programming)
        {0x06, 0, 1850},
        {0x02, 0, 100},
        {0x01, 0x1000, 100},
        {0x05, 0x2000, 100},
        {0x04, 0x0800, 100},
        {0x78, 0x8003, 100},
        // C6 01 (250 + 250 volume + 3 x 677), then the note (700): restart
        {0x06, 0, 3331},
        {0x02, 0, 100},
        {0xBA, 0, 100},
        {0x01, 0x1000, 100},
        {0x03, 0x8000, 100},
        // attack rate 677, volume 250 + 3 x 677, wait 250, update 400 + 720, Scale16 677
        {0x06, 0x0400, 5105},
        {0x02, 0x1248, 880},
    };
    EXPECT_EQ(h.Take(), note);
    const SoundChannel& c = h.driver->state.music[0];
    EXPECT_EQ(+c.level, 0x2000);
    EXPECT_EQ(+c.envelopeLevel, 0x2000);
    EXPECT_EQ(+c.gate, 0x500u);
    EXPECT_EQ(+c.time, 0x1000u);
}

TEST(DriverGolden, StereoPairWithMovingPan) {
    GoldenRom r;
    DriverHarness h(r.b.rom);
    h.Started(1);
    // Pan mode 7 (stop at the target, with a pair) from 8, width 4, speed 0x80.
    h.Command({0x00, 0x01, 0, 0, 0, 0, 7, 8, 4, 0x00, 0x80, 0, 0});
    h.driver->Step(1);
    const std::vector<Write> start = {
        {0x80, 0x118, 700 + 3350 + 100}, {0xBA, 0, 200}, {0x06, 0, 100}, {0x02, 0, 100}, {0x02, 0x1000, 100}};
    EXPECT_EQ(h.Take(), start);
    EXPECT_EQ(+h.shared[5], 8);
    const SoundChannel& partner = h.driver->state.effects[1];
    EXPECT_EQ(+partner.pan.target, 4);
    EXPECT_EQ(+partner.pan.delay, 4);
    EXPECT_EQ(+partner.pan.speed, -0x80);

    std::vector<std::pair<uint8_t, uint16_t>> got;
    for (int u = 0; u < 13; ++u) {
        h.driver->Step(2);
        for (auto p : DriverHarness::Pairs(h.Take())) got.push_back(p);
    }
    const std::vector<std::pair<uint8_t, uint16_t>> want = {
        {0x80, 0x118},                                                                  // U1
        {0x80, 0x119},                                                                  // U2
        {0x80, 0x119},                                                                  // U3
        {0x80, 0x11A}, {0x81, 0x118}, {0xBB, 0}, {0x0E, 0}, {0x0A, 0}, {0x0A, 0x1000},  // U4: partner starts
        {0x80, 0x11A}, {0x81, 0x117},                                                   // U5
        {0x80, 0x11B}, {0x81, 0x117},                                                   // U6
        {0x80, 0x11B}, {0x81, 0x116},                                                   // U7
        {0x80, 0x11C}, {0x81, 0x116},                                                   // U8
        {0x80, 0x11C}, {0x81, 0x115},                                                   // U9
        {0x80, 0x11C}, {0x81, 0x115},                                                   // U10: target 12 reached
        {0x81, 0x114},  // U11: high byte 4, target reached
    };
    EXPECT_EQ(got, want);
}

TEST(DriverGolden, VoiceEffectWithInstrument) {
    GoldenRom r;
    DriverHarness h(r.b.rom);
    h.Started();
    h.Command({0x00, 0x02, 0, 0, 0, 0, 0, 16});
    h.driver->Step(1);
    EXPECT_EQ(h.Take(), (std::vector<Write>{{0x83, 0x120, 700 + 3200 + 677 + 100},
                                            {0xBD, 0, 200},
                                            {0x1E, 0, 100},
                                            {0x1A, 0, 100},
                                            {0x1A, 0x1000, 100}}));
    h.driver->Step(2);  // key on: program, restart, first update
    EXPECT_EQ(h.Take(), (std::vector<Write>{{0x1E, 0, 2050},
                                            {0x1A, 0, 100},
                                            {0x19, 0x1000, 100},
                                            {0x1D, 0x2000, 100},
                                            {0x1C, 0x0800, 100},
                                            {0x10, 0x8003, 100},
                                            {0x1E, 0, 100},
                                            {0x1A, 0, 100},
                                            {0xBD, 0, 100},
                                            {0x19, 0x1000, 100},
                                            {0x1B, 0x8000, 100},
                                            {0x1E, 0x0400, 1897},
                                            {0x1A, 0x1248, 880}}));
    h.driver->Step(2);  // attack goes on; the gate 2 loses 1
    EXPECT_EQ(h.Take(), (std::vector<Write>{{0x1E, 0x0800, 2847}}));
    h.driver->Step(2);  // the gate runs out: release at rate 0x2000
    EXPECT_EQ(h.Take(), (std::vector<Write>{{0x1E, 0x0600, 2864}}));
    h.driver->Step(2);  // duration 3 over
    EXPECT_EQ(h.Take(), (std::vector<Write>{{0xBD, 0, 1150}, {0x1E, 0, 100}, {0x1A, 0, 100}, {0x1A, 0x1000, 100}}));
    EXPECT_EQ(+h.driver->state.effects[3].state, 0);
    h.driver->Step(2);
    EXPECT_TRUE(h.Take().empty());
}

TEST(DriverGolden, AdpcmVoiceOfLength200) {
    GoldenRom r;
    DriverHarness h(r.b.rom);
    h.Started();
    h.Command({0x00, 0x03, 0, 0, 0, 0, 0, 16});
    h.driver->Step(1);
    EXPECT_EQ(h.Take(), (std::vector<Write>{{0xCD, 0, 700 + 677 + 100}, {0xD6, 1, 100}}));
    h.driver->Step(3);
    std::vector<Write> start = kAdpcmVoice0Start;
    start.push_back({0x90, 0x120, 100});  // then its pan, centred
    EXPECT_EQ(h.Take(), start);
    for (uint16_t left : {136, 72, 8}) {
        h.driver->Step(3);
        EXPECT_TRUE(h.Take().empty());
        EXPECT_EQ(+h.driver->state.adpcm[0].left, left);
    }
    h.driver->Step(3);
    EXPECT_EQ(h.Take(), (std::vector<Write>{{0xCD, 0, 450}, {0xD6, 1, 100}}));
    EXPECT_EQ(+h.driver->state.adpcm[0].priority, 0);
    h.driver->Step(3);
    EXPECT_TRUE(h.Take().empty());
}

TEST(DriverGolden, RepeatingAdpcmVoiceRestarts) {
    GoldenRom r;
    DriverHarness h(r.b.rom);
    h.Started();
    h.Command({0x00, 0x04, 0, 0, 0, 0, 0, 16});
    h.driver->Step(1);
    h.driver->Step(3);
    h.Take();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            h.driver->Step(3);
            EXPECT_TRUE(h.Take().empty());
        }
        h.driver->Step(3);
        EXPECT_EQ(h.Take(), kAdpcmVoice0Start) << "round " << round;
        EXPECT_EQ(+h.driver->state.adpcm[0].left, 200);
    }
}

}  // namespace
}  // namespace quillmar::test
