// The sequence language code by code, the loop rules, the envelope states, the
// pan step's carry, glide direction flips and the fades.
#include <gtest/gtest.h>

#include <functional>

#include "tests/driver/driver_harness.h"

namespace quillmar::test {
namespace {

// A song whose channel 0 plays `sequence`, taken and given one update; `tables`
// adds to the image first.
std::unique_ptr<DriverHarness> PlayMusic(const std::vector<uint8_t>& sequence,
                                         const std::function<void(SoundRomBuilder&)>& tables = {}) {
    SoundRomBuilder b;
    b.Bank(0, 0x4800);
    b.Bank(1, 0x4900);
    b.SampleTable(0x4A00);
    // The tables have to go into the image before the harness is built from b.rom below.
    if (tables) tables(b);
    const uint32_t song = b.SequenceHeader(0x00, {{0, sequence}});
    b.SongTable(0x4000, 0, 0, {song});
    auto h = std::make_unique<DriverHarness>(b.rom);
    h->Started();
    // Byte 1 of the command picks entry 0 of the song table. Step(1) takes the command without
    // advancing the channel. The later Step(2) is the update that runs the sequence up to its
    // first wait or to its end.
    h->Command({0x00, 0x00});
    h->driver->Step(1);
    // Drops the writes made by starting the song, so the exact write counts and register lists in
    // the checks cover the sequence's own update and nothing before it.
    h->Take();
    h->driver->Step(2);
    return h;
}

// One row of the code table: the bytes for channel 0, the table entries those bytes look up (empty
// when they need none), and a check run on the harness and that channel after one update.
struct CodeCase {
    const char* name;
    std::vector<uint8_t> sequence;
    std::function<void(SoundRomBuilder&)> tables;
    std::function<void(const DriverHarness&, const SoundChannel&)> check;
};

// Most sequences end in 0x10, a wait that stops the reading, so the channel is still in the state
// the tested code left it in. Where the code must skip something, an FF is put in the way: running
// into it would end the channel and set state to 0.
TEST(DriverSequence, EveryCode) {
    const uint32_t seq = 0x5000 + 33;  // where channel 0's data starts
    // A wait is a run of bytes below 0x80, seven bits from each, high group first, and time holds
    // it times 256. Four bytes of 0x7F would make 28 bits; keeping 23 gives 0x7FFFFF, and 0x7FFFFF
    // * 256 still fits a positive int32_t, which matters because time is also read as signed.
    // Transpose and offset operands are signed bytes: 0x50 is 80 and stops at 63, 0xB0 is -80 and
    // stops at -64, 0xF0 is -16.
    const std::vector<CodeCase> cases = {
        {"wait of two bytes",
         {0x01, 0x00},
         {},
         [&](auto&, auto& c) {
             // Bytes 01 00 join to (1 << 7) + 0 = 128, and 128 * 256 = 32768.
             EXPECT_EQ(+c.time, 32768u);
             EXPECT_EQ(+c.place, seq + 2);
         }},
        {"wait then note",
         {0x01, 0x81, 0x10, 0x00},
         {},
         [&](auto&, auto& c) {
             // 0x81 has its top bit set, so it ends the wait instead of adding to it: 1 * 256 =
             // 256, with place left on the unread note.
             EXPECT_EQ(+c.time, 256u);
             EXPECT_EQ(+c.place, seq + 1);
         }},
        {"wait keeps 23 bits",
         {0x7F, 0x7F, 0x7F, 0x7F},
         {},
         [&](auto&, auto& c) { EXPECT_EQ(+c.time, 0x7FFFFFu * 256); }},
        {"C1 sets the song tempo",
         {0xC1, 0x01, 0x20, 0x10},
         {},
         [&](auto& h, auto&) { EXPECT_EQ(+h.driver->state.tempo, 0x120); }},
        {"C2 chooses a bank", {0xC2, 0x01, 0x10}, {}, [&](auto&, auto& c) { EXPECT_EQ(+c.bank, 0x4900); }},
        {"C3 detune up",
         {0xC3, 0x02, 0x10},
         [](auto& b) { b.TableEntry(known_sound::kDetunes, 2, 0x30); },
         [&](auto&, auto& c) {
             // The operand is an index into the detune table, so 2 gives the 0x30 stored there.
             // With no transpose in the sequence, pitchOffset is the detune alone.
             EXPECT_EQ(+c.detune, 0x30);
             EXPECT_EQ(+c.pitchOffset, 0x30);
         }},
        {"C3 detune down",
         {0xC3, 0xFE, 0x10},
         [](auto& b) { b.TableEntry(known_sound::kDetunes, 2, 0x30); },
         [&](auto&, auto& c) {
             // 0xFE is -2: the size of the operand picks entry 2 and its sign negates the value
             // found there.
             EXPECT_EQ(+c.detune, -0x30);
             EXPECT_EQ(+c.pitchOffset, -0x30);
         }},
        {"C4 instrument",
         {0xC4, 0x01, 0x10},
         [](auto& b) {
             b.Instrument(0, 1, 0x8005, 0xFE, 1, 2, 3, 4, 5);
             b.TableEntry(known_sound::kLevels, 3, 0x1234);
         },
         [&](auto& h, auto& c) {
             // The instrument's sample word 0x8005 is split: the low part is sample 5 and the top
             // bit becomes flag 0x02. Its third envelope value is an index into the level table,
             // so 3 turns into 0x1234, while 1, 2, 4 and 5 are kept as indexes. The byte 0xFE is a
             // signed pitch offset of -2.
             EXPECT_EQ(+c.sample, 5);
             EXPECT_EQ(c.flags & 0x02, 0x02);
             EXPECT_EQ(+c.sustainLevel, 0x1234);
             EXPECT_EQ(+c.attackIndex, 1);
             EXPECT_EQ(+c.decayIndex, 2);
             EXPECT_EQ(+c.sustainIndex, 4);
             EXPECT_EQ(+c.releaseIndex, 5);
             EXPECT_EQ(+c.pitchOffset, -2);
             // Envelope state 5 is off: choosing an instrument does not start a note.
             EXPECT_EQ(+c.envelope, 5);
             EXPECT_EQ(h.writes.size(), 6u);  // the voice programmed
         }},
        {"C5 vibrato with an LFO",
         {0xE1, 0x01, 0xC5, 0x01, 0x10},
         [](auto& b) {
             b.TableEntry(known_sound::kLfoSpeeds, 1, 0x100);
             b.TableEntry(known_sound::kVibratoDepths, 1, 0x40);
         },
         [&](auto&, auto& c) {
             // The mask 0x0C covers the vibrato bit 0x04 and the tremolo bit 0x08. E1 has to come
             // first, because C5 sets its bit when an LFO speed is in place; the next case,
             // without E1, leaves both bits clear.
             EXPECT_EQ(c.flags & 0x0C, 0x04);
             EXPECT_EQ(+c.vibratoDepth, 0x40);
         }},
        {"C5 vibrato without an LFO",
         {0xC5, 0x01, 0x10},
         [](auto& b) { b.TableEntry(known_sound::kVibratoDepths, 1, 0x40); },
         [&](auto&, auto& c) { EXPECT_EQ(c.flags & 0x0C, 0); }},
        {"C6 volume",
         {0xC6, 0x03, 0x10},
         [](auto& b) { b.TableEntry(known_sound::kVolumes, 3, 0x777); },
         [&](auto&, auto& c) { EXPECT_EQ(+c.volume, 0x777); }},
        {"C7 pans a music channel",
         {0xC7, 0x7F, 0x10},
         {},
         [&](auto& h, auto& c) {
             // The stored position moves to 32 even though the output is mono. The single write
             // still carries the centre value, so both halves are checked.
             EXPECT_EQ(c.pan.position >> 8, 32);
             ASSERT_EQ(h.writes.size(), 1u);
             EXPECT_EQ(+h.writes[0].reg, 0x80);
             EXPECT_EQ(+h.writes[0].data, 0x120);  // mono: centred
         }},
        {"C8 expression", {0xC8, 0x22, 0x10}, {}, [&](auto&, auto& c) { EXPECT_EQ(+c.expression, 0x22); }},
        {"C9 glide speed", {0xC9, 0x05, 0x10}, {}, [&](auto&, auto& c) { EXPECT_EQ(+c.glideSpeed, 10); }},
        {"CB outside a repeat goes on",
         {0xCB, 0x10},
         {},
         [&](auto&, auto& c) {
             // The state byte tells how the channel is running: 0 is stopped, 0xFF is playing and
             // 0x80 is playing in the repeat. Outside the repeat CB has no effect beyond its one
             // byte.
             EXPECT_EQ(+c.state, 0xFF);
             EXPECT_EQ(+c.place, seq + 2);
         }},
        {"CC enters the repeat and jumps",
         {0xCC, 0x00, 0x01, 0xFF, 0x10},
         {},
         [&](auto&, auto& c) {
             EXPECT_EQ(+c.state, 0x80);
             // Jump offsets count from the byte after the operand. CC with its operand fills bytes
             // 0 to 2, so offset 1 leads from 3 to 4, past the FF; the wait there is one byte,
             // which leaves place at 5.
             EXPECT_EQ(+c.place, seq + 5);
         }},
        {"CD outside the repeat goes on",
         {0xCD, 0x00, 0x01, 0x10, 0xFF},
         {},
         [&](auto&, auto& c) {
             // Outside the repeat CD still consumes its two operand bytes, then reads the wait at
             // byte 3. Taking the jump would land on the FF at byte 4 and end the channel.
             EXPECT_EQ(+c.state, 0xFF);
             EXPECT_EQ(+c.place, seq + 4);
         }},
        {"CD in the repeat leaves it and jumps",
         {0xCC, 0x00, 0x00, 0xCD, 0x00, 0x01, 0xFF, 0x10},
         {},
         [&](auto&, auto& c) {
             // CC with offset 0 enters the repeat without moving. CD then jumps from byte 6 to
             // byte 7, over the FF, and puts state back from 0x80 to 0xFF.
             EXPECT_EQ(+c.state, 0xFF);
             EXPECT_EQ(+c.place, seq + 8);
         }},
        {"CE jumps on and back",
         {0xCE, 0x00, 0x04, 0x10, 0xFF, 0xFF, 0xFF, 0xCE, 0xFF, 0xF9},
         {},
         [&](auto&, auto& c) { EXPECT_EQ(+c.place, seq + 4); }},
        {"CF goes to a music channel's start",
         {0xCF, 0x00},
         {},
         [&](auto&, auto& c) {
             // Going back to the start meets CF again with no wait between, so the update would
             // not finish by itself. The driver stops the channel instead, with place still at the
             // start.
             EXPECT_EQ(+c.state, 0);
             EXPECT_EQ(+c.place, seq);
         }},  // loops without waiting: ends
        {"D4 with count 2 runs its body three times",
         {0xD0, 0xDD, 0x01, 0xD4, 0x02, 0x10},
         {},
         [&](auto&, auto& c) {
             // The count is the number of extra passes: DD adds 1 on the first pass and on the two
             // repeats, giving 3. The counter is back at 0 afterwards.
             EXPECT_EQ(+c.transposeB, 3);
             EXPECT_EQ(+c.loopCount[0], 0);
         }},
        {"D5 with count 0 loops for ever and ends the channel",
         {0xD1, 0xD5, 0x00},
         {},
         [&](auto& h, auto& c) {
             // The loop body holds no wait, so one update would run for ever; the channel is ended
             // instead, with the same four writes as an FF.
             EXPECT_EQ(+c.state, 0);
             EXPECT_EQ(h.writes.size(), 4u);
         }},
        {"D6 above 0x80 never ends", {0xD2, 0xD6, 0x85}, {}, [&](auto&, auto& c) { EXPECT_EQ(+c.state, 0); }},
        {"D8 leaves on the last pass",
         {0xD0, 0xDD, 0x01, 0xD8, 0x00, 0x02, 0xD4, 0x02, 0x10, 0x20},
         {},
         [&](auto&, auto& c) {
             // DD runs on three passes, so leaving earlier would give less than 3. The offset 2
             // counts from byte 6 and leads to byte 8, where 10 20 is a single wait of two bytes
             // and leaves place at 10.
             EXPECT_EQ(+c.transposeB, 3);
             EXPECT_EQ(+c.place, seq + 10);
         }},
        {"DC transposes", {0xDC, 0x05, 0x10}, {}, [&](auto&, auto& c) { EXPECT_EQ(+c.pitchOffset, 0x500); }},
        {"DD clamps at 63", {0xDD, 0x50, 0xDD, 0x50, 0x10}, {}, [&](auto&, auto& c) { EXPECT_EQ(+c.transposeB, 63); }},
        {"DD clamps at -64",
         {0xDD, 0xB0, 0xDD, 0xB0, 0x10},
         {},
         [&](auto&, auto& c) { EXPECT_EQ(+c.transposeB, -64); }},
        {"DE volume offset", {0xDE, 0xF0, 0x10}, {}, [&](auto&, auto& c) { EXPECT_EQ(+c.volumeOffsetA, -16); }},
        {"DF clamps", {0xDF, 0x70, 0x10}, {}, [&](auto&, auto& c) { EXPECT_EQ(+c.volumeOffsetB, 63); }},
        {"E0 LFO restart flag off", {0xE0, 0x00, 0x10}, {}, [&](auto&, auto& c) { EXPECT_EQ(c.flags & 0x20, 0); }},
        {"E2 tremolo",
         {0xE1, 0x01, 0xE2, 0x02, 0x10},
         [](auto& b) {
             b.TableEntry(known_sound::kLfoSpeeds, 1, 0x100);
             b.TableEntry(known_sound::kTremoloDepths, 2, 0x99);
         },
         [&](auto&, auto& c) {
             // Tremolo has its own bit, 0x08, and like vibrato is tested here with an LFO speed
             // set first.
             EXPECT_EQ(c.flags & 0x0C, 0x08);
             EXPECT_EQ(+c.tremoloDepth, 0x99);
         }},
        {"E3 priority", {0xE3, 0x33, 0x10}, {}, [&](auto&, auto& c) { EXPECT_EQ(+c.priority, 0x33); }},
        {"E4 shorter echo clears the program first",
         {0xE4, 0x01, 0x00, 0x10},
         {},
         [&](auto& h, auto&) {
             // The order of the pairs is part of the check: register 0xE3 is zeroed before the
             // shorter length goes to 0xD9. The longer echo in the next case writes 0xD9 alone.
             EXPECT_EQ(DriverHarness::Pairs(h.writes),
                       (std::vector<std::pair<uint8_t, uint16_t>>{{0xE3, 0}, {0xD9, 0x100}}));
             EXPECT_EQ(+h.driver->state.echoLength, 0x100);
         }},
        {"E4 longer echo",
         {0xE4, 0x10, 0x00, 0x10},
         {},
         [&](auto& h, auto&) {
             EXPECT_EQ(DriverHarness::Pairs(h.writes), (std::vector<std::pair<uint8_t, uint16_t>>{{0xD9, 0x1000}}));
         }},
        {"E5 echo feedback",
         {0xE5, 0x12, 0x34, 0x10},
         {},
         [&](auto& h, auto&) {
             EXPECT_EQ(DriverHarness::Pairs(h.writes), (std::vector<std::pair<uint8_t, uint16_t>>{{0x93, 0x1234}}));
         }},
        {"E6 echo send",
         {0xE6, 0x04, 0x10},
         [](auto& b) { b.TableEntry(known_sound::kVolumes, 4, 0x4321); },
         [&](auto&, auto& c) { EXPECT_EQ(+c.echo, 0x0C84); }},
        {"C0 and E7-FE take no operand",
         {0xC0, 0xE7, 0xFE, 0x10},
         {},
         [&](auto&, auto& c) {
             // Four bytes read, three codes and one wait, show that none of the codes took the
             // byte after it as an operand.
             EXPECT_EQ(+c.place, seq + 4);
             EXPECT_EQ(+c.state, 0xFF);
         }},
        {"FF ends the channel",
         {0xFF},
         {},
         [&](auto& h, auto& c) {
             EXPECT_EQ(+c.state, 0);
             EXPECT_EQ(h.writes.size(), 4u);
         }},
        {"a tied note",
         {0x81, 0x90, 0x05, 0x10},
         {},
         [&](auto&, auto& c) {
             // The pitch byte 0x90 is 0x10 with the top bit set. That bit marks the tie: flag 0x10
             // goes on and the gate stays 0.
             EXPECT_EQ(+c.gate, 0u);
             EXPECT_EQ(c.flags & 0x10, 0x10);
         }},
        {"a gate of two bytes",
         {0x81, 0x10, 0x81, 0x00, 0x10},
         {},
         [&](auto&, auto& c) {
             // Unlike a wait, a gate uses the top bit to say that another byte follows: 81 00 is
             // (1 << 7) + 0 = 128. Like a wait, it is held times 256.
             EXPECT_EQ(+c.gate, 128u * 256);
             EXPECT_EQ(c.flags & 0x10, 0);
         }},
    };
    // Each case gets its own image and driver, so loop counters, the echo length and transposes
    // from one sequence can't reach the next.
    for (const CodeCase& t : cases) {
        SCOPED_TRACE(t.name);
        auto h = PlayMusic(t.sequence, t.tables);
        t.check(*h, h->driver->state.music[0]);
    }
}

TEST(DriverSequence, RunningOffTheImageEndsTheChannel) {
    SoundRomBuilder b;
    // The offset 0x7FF0 is positive as a signed word, so the jump goes forward, not back. The
    // channel then has to end just as on an FF: state 0 and four writes.
    const uint32_t song = b.SequenceHeader(0x00, {{0, {0xCE, 0x7F, 0xF0}}});  // jump far past the end
    b.SongTable(0x4000, 0, 0, {song});
    DriverHarness h(b.rom);
    h.Started();
    h.Command({0, 0});
    h.driver->Step(1);
    h.Take();
    h.driver->Step(2);
    EXPECT_EQ(+h.driver->state.music[0].state, 0);
    EXPECT_EQ(h.Take().size(), 4u);
}

TEST(DriverSequence, CodeC7OnAnEffectOnlyConsumesItsOperand) {
    SoundRomBuilder b;
    // The header type 0x10 makes this an effect, so it is looked up in effects[0] instead of
    // music[0].
    const uint32_t fx = b.SequenceHeader(0x10, {{0, {0xC7, 0x7F, 0x10}}});
    b.SongTable(0x4000, 0, 0, {fx});
    DriverHarness h(b.rom);
    h.Started(1);
    h.Command({0, 0, 0, 0, 0, 0, 0, 16});
    h.driver->Step(1);
    h.Take();
    h.driver->Step(2);
    // 0x1000 is 16 in the high byte, the same value as byte 7 of the command, so the 0x7F operand
    // left the position alone. The place below shows that all three bytes were still read.
    EXPECT_EQ(+h.driver->state.effects[0].pan.position, 0x1000);
    EXPECT_EQ(+h.driver->state.effects[0].place, 0x5000u + 33 + 3);
    EXPECT_TRUE(h.Take().empty());
}

// A wait shorter than the overshoot runs the sequence again at the next
// update rather than leaving a huge time behind.
TEST(DriverSequence, OvershootIsKeptSigned) {
    // C1 sets the tempo to 0x300 = 768, the amount taken from time at each update. The C0 codes do
    // nothing but keep the waits apart: without them 01 01 10 would be read as a single long wait.
    auto h = PlayMusic({0xC1, 0x03, 0x00, 0x01, 0xC0, 0x01, 0xC0, 0x10});
    SoundChannel& c = h->driver->state.music[0];
    EXPECT_EQ(+c.time, 256u);
    h->driver->Step(2);  // time 256 - 768: runs on, wait 1 leaves -256
    // 256 - 768 = -512, and the next wait of 1 adds 256. As an unsigned number the result would be
    // a wait of almost 2^32, so the test for "time is up" has to be a signed one.
    EXPECT_EQ(int32_t(c.time), -256);
    h->driver->Step(2);  // -256 - 768: runs on to the wait of 16
    EXPECT_EQ(int32_t(c.time), -1024 + 16 * 256);
}

// Priority: 0x10 does not replace 0x11; 0x11 does.
TEST(DriverSequence, EffectPriority) {
    SoundRomBuilder b;
    // All three effects use channel 2 and differ in their waits and header types; the type is what
    // is compared as the priority. The sequence data starts 33 bytes after its header, so start
    // tells which effect holds the channel.
    const uint32_t high = b.SequenceHeader(0x11, {{2, {0x10}}});
    const uint32_t low = b.SequenceHeader(0x10, {{2, {0x20}}});
    const uint32_t same = b.SequenceHeader(0x11, {{2, {0x30}}});
    b.SongTable(0x4000, 0, 0, {high, low, same});
    DriverHarness h(b.rom);
    h.Started();
    for (uint8_t id : {0, 1}) {
        h.Command({0, id});
        h.driver->Step(1);
    }
    // Effect 1 has been offered by now and refused, so the channel still belongs to effect 0.
    EXPECT_EQ(+h.driver->state.effects[2].start, high + 33);
    h.Command({0, 2});
    h.driver->Step(1);
    EXPECT_EQ(+h.driver->state.effects[2].start, same + 33);
}

TEST(DriverSequence, SongSelectionAndEmptyEntries) {
    SoundRomBuilder b;
    const uint32_t song = b.SequenceHeader(0x00, {{0, {0x10}}});
    // Entries 0 and 2 are empty and sit on both sides of the real song, so an index off by one
    // would find nothing to play.
    b.SongTable(0x4000, 0, 0, {0, song, 0});
    DriverHarness h(b.rom);
    h.Started();
    h.Command({0x00, 0x04});  // 4 modulo 3 = entry 1
    h.driver->Step(1);
    EXPECT_EQ(+h.driver->state.sequenceBase, song);
    h.Take();
    h.Command({0x00, 0x00});  // three zero bytes: dropped after its cost
    // Zeroing the counter and calling TakeCommand directly, not through Step, lets the cost of
    // this one command be read exactly.
    h.driver->pendingCycles = 0;
    h.driver->TakeCommand();
    EXPECT_EQ(h.driver->pendingCycles, 700u);
    EXPECT_TRUE(h.Take().empty());
}

TEST(DriverSequence, GlideFlipsItsDirection) {
    struct Case {
        const char* name;
        uint8_t first, second;
        int16_t speedAfter;
    };
    // C9 08 gives speed +16; a second note below the first turns it negative,
    // and a third above turns it back.
    for (const Case& t : {Case{"up", 0x10, 0x20, 16}, Case{"down", 0x20, 0x10, -16}}) {
        SCOPED_TRACE(t.name);
        // Notes do not wait, so both are read in the same update. The gates are single 00 bytes,
        // and the closing 0x10 is what stops the reading.
        auto h = PlayMusic({0xC9, 0x08, 0x81, t.first, 0x00, 0x81, t.second, 0x00, 0x10});
        const SoundChannel& c = h->driver->state.music[0];
        EXPECT_EQ(+c.glideSpeed, t.speedAfter);
        EXPECT_EQ(+c.targetPitch, t.second << 8);
        EXPECT_EQ(+c.glide, 0xFF);
        // The update that ran after the wait moved the pitch one step from the first note.
        EXPECT_EQ(+c.pitch, uint16_t((t.first << 8) + t.speedAfter));
    }
    auto h = PlayMusic({0xC9, 0x08, 0x81, 0x20, 0x00, 0x81, 0x10, 0x00, 0x81, 0x18, 0x00, 0x10});
    EXPECT_EQ(+h->driver->state.music[0].glideSpeed, 16);
    // The third note starts from the second one's pitch, 0x1000, although the glide down from
    // 0x2000 had not been played out: 0x1000 + 16 = 0x1010.
    EXPECT_EQ(+h->driver->state.music[0].pitch, 0x1010);
    // Gliding on reaches the target and stops there.
    for (int i = 0; i < 200; ++i) h->driver->Step(2);
    EXPECT_EQ(+h->driver->state.music[0].pitch, 0x1800);
    EXPECT_EQ(+h->driver->state.music[0].glide, 0);
}

// Envelope states run 0 attack, 1 decay, 3 sustain decay, 4 release, 5 off. UpdateChannel is
// called directly on a hand-made channel, so no sequence or command is needed to reach a state.
TEST(DriverSequence, EnvelopeStates) {
    struct Case {
        const char* name;
        uint8_t envelope;
        uint16_t level, rate, sustain;
        uint8_t envelopeAfter;
        uint16_t levelAfter, rateAfter;
        bool writes;
    };
    SoundRomBuilder b;
    // These two entries match decayIndex 2 and sustainIndex 4 set below; a rate of 0x0222 or
    // 0x0444 after the update proves that the state change loaded the new rate from the right
    // index.
    b.TableEntry(known_sound::kDecayRates, 2, 0x0222);  // decay
    b.TableEntry(known_sound::kDecayRates, 4, 0x0444);  // sustain decay
    // Levels stop at their limits instead of wrapping. 0xF000 + 0x2000 passes 0xFFFF, so attack
    // holds 0xFFFF and turns to decay. 0x4800 - 0x1000 = 0x3800 is below the sustain level, so
    // decay holds 0x4000 and moves to state 3. 0x0800 - 0x1000 goes below zero, so release holds 0
    // and turns off. Landing on 0 exactly, as 0x0100 - 0x0100 does, ends it too.
    const std::vector<Case> cases = {
        {"attack climbs", 0, 0x1000, 0x0800, 0x4000, 0, 0x1800, 0x0800, true},
        {"attack tops out into decay", 0, 0xF000, 0x2000, 0x4000, 1, 0xFFFF, 0x0222, true},
        {"decay falls", 1, 0x8000, 0x1000, 0x4000, 1, 0x7000, 0x1000, true},
        {"decay meets the sustain level", 1, 0x4800, 0x1000, 0x4000, 3, 0x4000, 0x0444, true},
        {"decay to a zero sustain is off", 1, 0x0800, 0x1000, 0, 5, 0, 0x1000, true},
        {"sustain decay falls", 3, 0x4000, 0x0100, 0x4000, 3, 0x3F00, 0x0100, true},
        {"sustain decay ends", 3, 0x0100, 0x0100, 0x4000, 5, 0, 0x0100, true},
        {"release falls", 4, 0x4000, 0x1000, 0, 4, 0x3000, 0x1000, true},
        {"release ends", 4, 0x0800, 0x1000, 0, 5, 0, 0x1000, true},
        {"off writes nothing", 5, 0x1234, 0x0100, 0, 5, 0x1234, 0x0100, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        DriverHarness h(b.rom);
        SoundChannel c{};
        c.state = 0xFF;
        // Mode 0xFF is a pan at rest, so a write seen below can't come from a pan move.
        c.pan.mode = 0xFF;
        c.envelope = t.envelope;
        c.envelopeLevel = t.level;
        c.envelopeRate = t.rate;
        c.sustainLevel = t.sustain;
        c.decayIndex = 2;
        c.sustainIndex = 4;
        // Flag 0x01 is set beforehand to show that the update clears it in all of these states. In
        // state 5 it is cleared without causing a write.
        c.flags = 0x01;
        h.driver->UpdateChannel(c);
        EXPECT_EQ(+c.envelope, t.envelopeAfter);
        EXPECT_EQ(+c.envelopeLevel, t.levelAfter);
        EXPECT_EQ(+c.envelopeRate, t.rateAfter);
        EXPECT_EQ(!h.writes.empty(), t.writes);
        EXPECT_EQ(c.flags & 0x01, 0);
    }
}

// A position has the pan place in its high byte and a fraction in the low byte; the target is
// compared with the high byte.
TEST(DriverSequence, PanStepCarry) {
    struct Case {
        const char* name;
        PanMove before;
        PanMove after;
        bool changed;
    };
    auto pan = [](uint8_t mode, uint16_t position, int8_t step, uint8_t target, int16_t speed, int16_t speed2) {
        PanMove p{};
        p.mode = mode, p.position = position, p.step = step, p.target = target, p.speed = speed, p.speed2 = speed2;
        return p;
    };
    // Going up, a move ends once the high byte is past the target: 0x0CC0 + 0x80 = 0x0D40 passes
    // 12. Going down it ends on reaching it: 0x0500 - 0x80 = 0x0480 stops at 4. At the end the
    // target replaces the high byte and the fraction stays, so 0x0D40 becomes 0x0C40. The bounce
    // negates step and speed and adds the old step to the target: 0x1F - 32 = -1, held as 0xFF.
    // Mode 2 goes on to 0x20 with speed2, and stops there the next time.
    const std::vector<Case> cases = {
        {"still", pan(0xFF, 0x1000, 0, 0, 0x40, 0), pan(0xFF, 0x1000, 0, 0, 0x40, 0), false},
        {"up, short of the target", pan(1, 0x0C40, 0, 12, 0x40, 0), pan(1, 0x0C80, 0, 12, 0x40, 0), true},
        {"up, past the target", pan(1, 0x0CC0, 0, 12, 0x80, 0), pan(0xFF, 0x0C40, 0, 12, 0x80, 0), true},
        {"down, the carry keeps it going", pan(1, 0x0600, 0, 4, -0x80, 0), pan(1, 0x0580, 0, 4, -0x80, 0), true},
        {"down, reaching the target", pan(1, 0x0500, 0, 4, -0x80, 0), pan(0xFF, 0x0480, 0, 4, -0x80, 0), true},
        {"down through zero", pan(1, 0x0040, 0, 0, -0x80, 0), pan(0xFF, 0x00C0, 0, 0, -0x80, 0), true},
        {"bounce", pan(0, 0x1FC0, -32, 0x1F, 0x80, 0), pan(0, 0x1F40, 32, 0xFF, -0x80, 0), true},
        {"mode 2, first leg ends", pan(2, 0x0CC0, 0, 12, 0x80, 0x20), pan(2, 0x0C40, 0, 0x20, 0x20, 0x20), true},
        {"mode 2, at the far end", pan(2, 0x20C0, 0, 0x20, 0x80, 0x20), pan(0xFF, 0x2040, 0, 0x20, 0x80, 0x20), true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        DriverHarness h(SoundRomBuilder().rom);
        PanMove p = t.before;
        EXPECT_EQ(h.driver->StepPan(p), t.changed);
        EXPECT_EQ(+p.mode, +t.after.mode);
        EXPECT_EQ(+p.position, +t.after.position);
        EXPECT_EQ(+p.step, +t.after.step);
        EXPECT_EQ(+p.target, +t.after.target);
        EXPECT_EQ(+p.speed, +t.after.speed);
    }
}

TEST(DriverSequence, Fades) {
    SoundRomBuilder b;
    b.TableEntry(known_sound::kLevels, 2, 0x8000);     // music fade target of byte 2 = 4 or 5
    b.TableEntry(known_sound::kLevels, 0x7F, 0xFFFE);  // the self-ending target
    DriverHarness h(b.rom);
    h.Started();
    SoundDriverState& s = h.driver->state;

    // Bytes 3 and 4 are the speed, high byte first, and fading out stores it negated. Step(1)
    // takes the command and sets the starting level; the level first moves at the Step(2) after
    // it.
    h.Command({0xFF, 0x07, 0x05, 0x30, 0x00});  // music fade out to 0x8000 by 0x3000
    h.driver->Step(1);
    EXPECT_EQ(+s.musicFadeLevel, 0xFFFF);
    EXPECT_EQ(+s.musicFadeSpeed, -0x3000);
    // 0xFFFF falls by 0x3000 to 0xCFFF and 0x9FFF. The next step would give 0x6FFF, below the
    // target, so the level stops at 0x8000 and stays there.
    for (uint16_t level : {0xCFFF, 0x9FFF, 0x8000, 0x8000}) {
        h.driver->Step(2);
        EXPECT_EQ(+s.musicFadeLevel, level);
        EXPECT_EQ(+s.musicFadeState, 0xFF);  // any target but 0xFFFE holds
    }
    // Half of 0xFE is 0x7F, the entry holding 0xFFFE. From the kept 0x8000, adding 0x8000
    // overshoots, so the level is set to the target, and this target also clears the state.
    h.Command({0xFF, 0x06, 0xFE, 0x80, 0x00});  // fade in while one is on: the level is kept
    h.driver->Step(1);
    EXPECT_EQ(+s.musicFadeLevel, 0x8000);
    h.driver->Step(2);
    EXPECT_EQ(+s.musicFadeLevel, 0xFFFE);
    EXPECT_EQ(+s.musicFadeState, 0);

    h.Command({0xFF, 0x0D, 0, 0x60, 0x00});  // master fade out stays on at 0
    h.driver->Step(1);
    // 0x3FFF - 0x6000 is below zero, so the level is held at 0 instead of wrapping round to a loud
    // value.
    for (uint16_t level : {0x9FFF, 0x3FFF, 0, 0}) {
        h.driver->Step(2);
        EXPECT_EQ(+s.masterFadeLevel, level);
        EXPECT_EQ(+s.masterFadeState, 0xFF);
    }
    h.Command({0xFF, 0x00});  // a stop ends it
    h.driver->Step(1);
    EXPECT_EQ(+s.masterFadeState, 0);
    h.Command({0xFF, 0x0C, 0, 0x80, 0x00});  // fade in: ends (level 0) when it passes 0xFFFF
    h.driver->Step(1);
    h.driver->Step(2);
    EXPECT_EQ(+s.masterFadeLevel, 0x8000);
    EXPECT_EQ(+s.masterFadeState, 1);
    h.driver->Step(2);
    EXPECT_EQ(+s.masterFadeLevel, 0);  // 0x8000 + 0x8000 carries out
    EXPECT_EQ(+s.masterFadeState, 0);
}

// Code CA goes back to the start in the repeat, where CB ends the channel.
TEST(DriverSequence, RepeatEndsAtCB) {
    // The tempo 0x1000 equals the wait of 16 * 256 = 4096, so the second update uses the wait up
    // exactly. It then runs CA, goes back through C1 and meets CB again, this time in the repeat.
    // On the first pass the same CB was passed over.
    auto h = PlayMusic({0xC1, 0x10, 0x00, 0xCB, 0x10, 0xCA});
    const SoundChannel& c = h->driver->state.music[0];
    EXPECT_EQ(+c.state, 0xFF);
    h->Take();
    h->driver->Step(2);
    EXPECT_EQ(+c.state, 0);
    EXPECT_EQ(h->Take().size(), 4u);
}

TEST(DriverSequence, SpecialCommandsSetTheirValues) {
    DriverHarness h(SoundRomBuilder().rom);
    h.Started();
    // Bytes 3 and 4 form a signed word, high byte first: 0xFF10 is -240, and the stored offset is
    // scaled but keeps its sign.
    h.Command({0xFF, 0x08, 0, 0xFF, 0x10});
    h.driver->Step(1);
    EXPECT_EQ(+h.driver->state.tempoOffset, -54);
    h.Command({0xFF, 0x09, 0, 0x00, 0x03});
    h.driver->Step(1);
    // The word 3 is stored as 3 * 16 = 48.
    EXPECT_EQ(+h.driver->state.pitchOffset, 48);
}

TEST(DriverSequence, MultiplicationCost) {
    DriverHarness h(SoundRomBuilder().rom);
    h.driver->pendingCycles = 0;
    // Scale16 keeps the high word of the 32-bit product: 0xFFFF * 0xFFFF = 0xFFFE0001. Full scale
    // is therefore slightly less than 1, and 0xFFFF comes back as 0xFFFE.
    EXPECT_EQ(h.driver->Scale16(0xFFFF, 0xFFFF), 0xFFFE);
    EXPECT_EQ(h.driver->pendingCycles, 660u + 17 * 16);
    // Scale8 drops eight bits of the product, so 0x0100 is exactly 1 and returns 0x1234 unchanged.
    EXPECT_EQ(h.driver->Scale8(0x0100, 0x1234), 0x1234);
    // The counter is not reset between the calls: 660 + 272 = 932 is the first one's share. Both
    // costs fit 660 plus 17 for each set bit of the first argument, sixteen in 0xFFFF and one in
    // 0x0100.
    EXPECT_EQ(h.driver->pendingCycles, 932u + 677);
}

}  // namespace
}  // namespace quillmar::test
