// The sound test and the music test over a board whose sound program image is
// made here: what they post, when, and what the sound test builds into the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "port/run/sound_test.h"
#include "tests/port_run/test_set_board.h"

namespace port_test {
namespace {

// Where the made-up image keeps its two tables. SoundImage stores each address low byte first, at
// 0x3FE0 and 0x3FE4, so 0x1000 becomes the bytes 00 10.
constexpr uint32_t kTable = 0x1000;
constexpr uint32_t kInstruments = 0x2000;

// A sound program image with its song table of `count` entries at kTable
// (entry 2 already used) and its instrument bank at kInstruments.
std::vector<uint8_t> SoundImage(size_t size, uint16_t count) {
    // The filler is not zero, so free table entries stand out from it. The stores below check no
    // bounds: size must reach past 0x3FE5 and past the last entry.
    std::vector<uint8_t> z80(size, 0x5A);
    z80[0x3FE0] = uint8_t(kTable), z80[0x3FE1] = uint8_t(kTable >> 8);
    z80[0x3FE4] = uint8_t(kInstruments), z80[0x3FE5] = uint8_t(kInstruments >> 8);
    // Unlike the two addresses, the count goes high byte first: 300 becomes 01 2C. Entries start 5
    // bytes into the table, 4 bytes each, and a zero one is free.
    z80[kTable] = uint8_t(count >> 8), z80[kTable + 1] = uint8_t(count);
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t b = 0; b < 4; ++b) z80[kTable + 5 + 4 * i + b] = 0;
    z80[kTable + 5 + 8] = 0x01;  // entry 2 is taken
    return z80;
}

// A machine together with the variables the frame stepping would keep between calls. The step
// changes set.z80 and seed in place, so the tests read its results here as well as in the shared
// RAM.
struct SoundBoard {
    RomSet set;
    std::unique_ptr<Machine> machine;
    uint64_t seed;
    int32_t period;
    uint64_t state = 0;
    uint16_t count = 0;

    SoundBoard(std::vector<uint8_t> z80, uint64_t seed, int32_t period = 30) : seed(seed), period(period) {
        set.program.assign(0x400, 0);
        set.program[1] = 0xFF, set.program[2] = 0x80;  // stack at 0xFF8000
        set.program[6] = 0x01;                         // code at 0x100
        // 60 FE is a 68000 branch to itself. The tests call the step directly and run no frames,
        // so the program only has to be a valid one.
        set.program[0x100] = 0x60, set.program[0x101] = 0xFE;
        set.opcodes = set.program;
        set.z80 = std::move(z80);
        machine = std::make_unique<Machine>(set);
        Ready();
    }
    // Puts the board in the state in which a command can go out. With 0 at 0xFFD the sound test
    // posts nothing, and with 0x77 at 0xFFF the music test does nothing. 0xFF at 0x00F, the last
    // byte of the 16-byte slot, means the slot is free.
    void Ready() {
        machine->sharedRam[0xFFD] = 0x88;
        machine->sharedRam[0xFFF] = 0xFF;
        machine->sharedRam[0x00F] = 0xFF;
    }
    // The step at board frame f; the command posted, if any (the slot is then
    // taken back, as the sound side would).
    std::vector<uint8_t> StepAt(uint64_t f) {
        machine->frameCount = f;
        // The step itself sets the seed to 0 when it cannot use the image, so this line also stops
        // all later calls.
        if (seed == 0) return {};  // the frame stepping calls the test only while it is on
        port::SoundTestStep(*machine, set.z80, seed, period, state, count);
        // Only this byte tells whether something was posted. The slot must therefore be free on
        // entry: a busy one would be handed back as a new command.
        if (machine->sharedRam[0x00F] == 0xFF) return {};
        std::vector<uint8_t> command(machine->sharedRam, machine->sharedRam + 16);
        machine->sharedRam[0x00F] = 0xFF;
        return command;
    }
};

using Commands = std::vector<std::pair<uint64_t, std::vector<uint8_t>>>;

// Steps frames 0 to frames - 1 and keeps each command with its frame. StepAt frees the slot every
// time, so a busy slot does not delay anything here.
Commands RunSoundTest(SoundBoard& b, uint64_t frames) {
    Commands posted;
    for (uint64_t f = 0; f < frames; ++f) {
        std::vector<uint8_t> c = b.StepAt(f);
        if (!c.empty()) posted.emplace_back(f, c);
    }
    return posted;
}

TEST(SoundTest, TheSameSeedGivesTheSameImageAndCommands) {
    SoundBoard a(SoundImage(0x40000, 200), 12345);
    SoundBoard b(SoundImage(0x40000, 200), 12345);
    SoundBoard c(SoundImage(0x40000, 200), 12346);
    const Commands ca = RunSoundTest(a, 3000), cb = RunSoundTest(b, 3000), cc = RunSoundTest(c, 3000);
    EXPECT_EQ(ca, cb);
    EXPECT_TRUE(a.set.z80 == b.set.z80);
    EXPECT_NE(ca, cc);
    EXPECT_FALSE(a.set.z80 == c.set.z80);
    // Frames 420, 450, ... 2970 (multiples of 30 from 400 on): every one posts.
    ASSERT_EQ(ca.size(), size_t((2970 - 420) / 30 + 1));
    // 390 is a multiple of 30 too, but it comes before frame 400.
    EXPECT_EQ(ca.front().first, 420u);
    // Song commands count up from 0; specials begin with FF.
    uint16_t next = 0;
    int specials = 0;
    for (const auto& [frame, command] : ca) {
        EXPECT_EQ(command[15], 0) << frame;
        if (command[0] == 0xFF) {
            ++specials;
            EXPECT_TRUE(command[1] <= 9 || command[1] == 12 || command[1] == 13);
            continue;
        }
        // The song number is in the first two bytes, high byte first. next moves only for songs,
        // so a special between two of them leaves no gap. With 86 commands in all the number stays
        // far below 0xFF00, so a first byte of FF can only be a special.
        EXPECT_EQ(uint16_t(command[0] << 8 | command[1]), next++);
        EXPECT_LT(command[7], 36);
        EXPECT_LT(command[9], 3);
    }
    EXPECT_GT(specials, 5);
    EXPECT_GT(next, 40);
}

TEST(SoundTest, CommandsWaitForFrame400TheirPeriodAndAFreeSlot) {
    SoundBoard b(SoundImage(0x40000, 20), 99, 7);
    // Frames 0 and 399 (57 x 7) fit the period but come before 400; 401 is late enough but no
    // multiple of 7.
    EXPECT_TRUE(b.StepAt(0).empty());
    EXPECT_TRUE(b.StepAt(399).empty());
    EXPECT_TRUE(b.StepAt(401).empty());
    EXPECT_FALSE(b.StepAt(406).empty());  // 406 = 58 x 7
    b.machine->sharedRam[0x00F] = 0x00;   // still busy
    b.machine->frameCount = 413;
    const std::vector<uint8_t> slot(b.machine->sharedRam, b.machine->sharedRam + 16);
    const uint64_t state = b.state;
    // Called directly, since StepAt would take the busy slot for a new command and then free it.
    port::SoundTestStep(*b.machine, b.set.z80, b.seed, b.period, b.state, b.count);
    EXPECT_TRUE(std::equal(slot.begin(), slot.end(), b.machine->sharedRam));
    // A step that has to wait must leave the state alone, or the length of the wait would change
    // the commands that come after it.
    EXPECT_EQ(b.state, state);
    b.machine->sharedRam[0x00F] = 0xFF;
    b.machine->sharedRam[0xFFD] = 0;  // the sound side takes no commands
    EXPECT_TRUE(b.StepAt(420).empty());
    b.Ready();
    EXPECT_FALSE(b.StepAt(420).empty());
}

TEST(SoundTest, SeedsThatAreMultiplesOfFourZeroTheStereoRead) {
    SoundBoard four(SoundImage(0x40000, 20), 4);
    four.StepAt(1);
    EXPECT_EQ(four.machine->zeroStereoRead, 1);
    SoundBoard five(SoundImage(0x40000, 20), 5);
    // Set beforehand, so that the 0 below shows the step wrote the flag and did not just leave it.
    five.machine->zeroStereoRead = 1;
    five.StepAt(1);
    EXPECT_EQ(five.machine->zeroStereoRead, 0);
}

TEST(SoundTest, NoRoomMeansNoItemsButCommandsStillGoOut) {
    // Items are placed from 0x30000 on. The first image has room but no entries to point at items;
    // the second ends exactly at 0x30000 and the third before it.
    for (const auto& [size, count] : {std::pair<size_t, uint16_t>{0x40000, 0}, {0x30000, 50}, {0x2F000, 50}}) {
        const std::vector<uint8_t> image = SoundImage(size, count);
        SoundBoard b(image, 777);
        EXPECT_FALSE(RunSoundTest(b, 500).empty()) << size << " " << count;
        for (uint32_t i = 0; i < count; ++i) {
            if (i != 2) {
                ASSERT_EQ(b.set.z80[kTable + 5 + 4 * i], 0) << i;
            }
        }
        // Only the twenty instrument bytes changed.
        size_t changed = 0;
        // Counts bytes that differ from the original, so it would also catch a stray write to the
        // table, the filler or the taken entry 2.
        for (size_t i = 0; i < image.size(); ++i) changed += image[i] != b.set.z80[i];
        EXPECT_EQ(changed, 20u) << size << " " << count;
        EXPECT_EQ(b.set.z80[kInstruments + 0x145], 0);
        EXPECT_EQ(b.set.z80[kInstruments + 0x191 + 72], 0xDA);
    }
}

TEST(SoundTest, ATableOutsideTheImageGivesOneLineAndNoTest) {
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<uint8_t> tablePastEnd = SoundImage(0x10000, 20);
    // The table address becomes 0xFFFF, the last byte of the image, so already the second byte of
    // the count lies outside.
    tablePastEnd[0x3FE0] = 0xFF, tablePastEnd[0x3FE1] = 0xFF;
    std::vector<uint8_t> entriesPastEnd = SoundImage(0x4000, 20);
    // With the low byte 20 still in place the count reads 0x4014, and that many entries take
    // 0x10050 bytes, far more than the image holds.
    entriesPastEnd[kTable] = 0x40;  // 0x4000 entries
    std::vector<uint8_t> instrumentsPastEnd = SoundImage(0x4000, 20);
    // The bank now starts at 0x3F00, inside the image, but its byte 0x145 would be at 0x4045, past
    // the end at 0x4000.
    instrumentsPastEnd[0x3FE4] = 0x00, instrumentsPastEnd[0x3FE5] = 0x3F;
    const Case cases[] = {
        {"image too small", std::vector<uint8_t>(0x3FE5, 0)},
        {"empty image", {}},
        {"song table past the end", tablePastEnd},
        {"entries past the end", entriesPastEnd},
        {"instruments past the end", instrumentsPastEnd},
    };
    for (const Case& c : cases) {
        // Seed 8 is a multiple of four, so a step that got as far as the stereo flag would set it;
        // the check for 0 below shows that it did not.
        SoundBoard b(c.image, 8);
        ::testing::internal::CaptureStderr();
        const Commands posted = RunSoundTest(b, 1000);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(posted.empty()) << c.what;
        EXPECT_EQ(b.seed, 0u) << c.what;
        EXPECT_EQ(b.machine->zeroStereoRead, 0) << c.what;
        EXPECT_TRUE(b.set.z80 == c.image) << c.what;
        // One line over 1000 frames: the seed is 0 after the first call, and StepAt then stops
        // calling.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what;
        EXPECT_EQ(said.rfind("sound test: ", 0), 0u) << c.what;
    }
}

// A note: its byte, the note, an optional gate prefix and the gate, an
// optional wait prefix (0x01 before a wait of 1..60) and the wait.
size_t SkipNote(const std::vector<uint8_t>& z, size_t at) {
    EXPECT_GE(z[at], 0x80);
    EXPECT_LE(z[at], 0xBF);
    const uint8_t note = z[at + 1] & 0x7F;
    EXPECT_GE(note, 36);
    EXPECT_LT(note, 84);
    at += 2;
    if (z[at] >= 0x81 && z[at] <= 0x83) ++at;
    EXPECT_LT(z[at], 0x80);
    ++at;
    // A wait of 1 without a prefix is also 0x01. The next byte decides: whatever follows a note in
    // these channels begins at 0x80 or above, while a wait after a prefix is at most 60. So 01 0A
    // is a wait of 10, and 01 DB is a wait of 1 with a block after it.
    if (z[at] == 0x01 && z[at + 1] < 0x80) ++at;
    EXPECT_GE(z[at], 1);
    EXPECT_LE(z[at], 60);
    return at + 1;
}

// Returns the position after a block. Its length is two bytes, high byte first, and counts from
// behind itself: DB 00 0A ends 13 bytes after its start.
size_t SkipBlock(const std::vector<uint8_t>& z, size_t at, uint8_t op) {
    EXPECT_EQ(z[at], op);
    return at + 3 + (size_t(z[at + 1]) << 8 | z[at + 2]);
}

// One channel of made-up sequence data, walked by the lengths it gives.
size_t WalkChannel(const std::vector<uint8_t>& z, size_t at, bool music) {
    EXPECT_EQ(z[at], 0xC1);
    EXPECT_EQ(z[at + 1], 0x01);
    EXPECT_EQ(z[at + 37], 0xE6);
    at += 39;
    if (music) {
        EXPECT_EQ(z[at], 0xC7);
        at += 2;
    }
    EXPECT_EQ(z[at], 0xC0);
    EXPECT_EQ(z[at + 1], 0xD3);
    at = SkipNote(z, at + 2);
    const size_t a = at;
    at = SkipBlock(z, at, 0xDB);
    EXPECT_EQ(z[at - 2], 0xD7);
    EXPECT_TRUE(z[at - 1] >= 1 && z[at - 1] <= 3);
    // Two notes must fill the block exactly up to its closing D7 pair, which ties the stored
    // length to the contents.
    EXPECT_EQ(SkipNote(z, SkipNote(z, a + 3)), at - 2);
    const size_t b = at;
    at = SkipBlock(z, at, 0xCD);
    EXPECT_EQ(z[b + 3], 0xCB);
    EXPECT_EQ(SkipNote(z, b + 4), at - 1);
    EXPECT_EQ(z[at - 1], 0xCA);
    at = SkipNote(z, at);
    const size_t c = at;
    at = SkipBlock(z, at, 0xCC);
    EXPECT_EQ(SkipNote(z, c + 3), at);
    EXPECT_EQ(z[at], 0xCB);
    EXPECT_EQ(z[at + 1], 0xFF);
    return at + 2;
}

TEST(SoundTest, PlacedItemsFollowOneAnotherAndReadAsTheirKinds) {
    SoundBoard b(SoundImage(0x80000, 300), 424242);
    RunSoundTest(b, 421);
    const std::vector<uint8_t>& z = b.set.z80;
    size_t expectedAt = 0x30000;
    int kinds[3] = {};
    uint32_t placed = 0;
    for (uint32_t i = 0; i < 300; ++i) {
        const uint8_t* e = &z[kTable + 5 + 4 * i];
        // The first three bytes of an entry are the item's address in the image, high byte first:
        // 03 00 00 is 0x30000.
        const size_t at = size_t(e[0]) << 16 | size_t(e[1]) << 8 | e[2];
        if (i == 2 || at == 0) continue;
        ++placed;
        // Each item must begin where the walk of the one before it ended, so a wrong length in any
        // item shows at the next entry.
        ASSERT_EQ(at, expectedAt) << "entry " << i;
        const uint8_t type = z[at];
        if (type >= 0x80 && type <= 0x8F) {
            ++kinds[0];
            EXPECT_EQ(z[at + 2], 0);
            EXPECT_GE(z[at + 3], 1);
            EXPECT_LE(z[at + 3], 120);
            EXPECT_GE(z[at + 9], 0x30);
            expectedAt = at + 11;
        } else if (type >= 0x90 && type <= 0x92) {
            ++kinds[1];
            EXPECT_EQ(z[at + 3], 0);
            EXPECT_LT(z[at + 4], 60);
            expectedAt = at + 5;
        } else {
            ++kinds[2];
            ASSERT_LE(type, 48);
            // One type byte and sixteen 2-byte offsets make 33, so the first channel present has
            // the offset 0x0021. Offsets count from the item's start, and 0 means no such channel.
            size_t end = at + 33;
            for (int t = 0; t < 16; ++t) {
                const size_t offset = size_t(z[at + 1 + 2 * t]) << 8 | z[at + 2 + 2 * t];
                if (offset == 0) continue;
                ASSERT_EQ(at + offset, end) << "entry " << i << " channel " << t;
                end = WalkChannel(z, end, type == 0);
            }
            expectedAt = end;
        }
    }
    EXPECT_EQ(placed, 150u);
    EXPECT_GT(kinds[0], 30);
    EXPECT_GT(kinds[1], 10);
    EXPECT_GT(kinds[2], 30);
}

// --- the music test ---

struct MusicBoard : SoundBoard {
    struct {
        uint64_t index = 0, start = 0, lastSound = 0;
    } test;
    uint8_t quit = 0;
    explicit MusicBoard(std::vector<uint16_t> songs) : SoundBoard(SoundImage(0x8000, 4), 1) {
        machine->music.songList = std::move(songs);
    }
    // Hides the StepAt of SoundBoard. It frees the slot after every step, so a test that wants to
    // see the posted command must call the music test itself.
    void StepAt(uint64_t f, int16_t loudest, int32_t frames) {
        machine->frameCount = f;
        // The peak is stored negated, so it is found only if the size of a sample counts and not
        // its sign.
        machine->samples.assign({0, int16_t(-loudest), 3, 0});
        port::MusicTestStep(*machine, frames, test.index, test.start, test.lastSound, quit);
        machine->sharedRam[0x00F] = 0xFF;
    }
};

TEST(MusicTest, EachSongPlaysItsFramesAndItsSoundingTimeIsPrinted) {
    MusicBoard b({0x03, 0x1A});
    ::testing::internal::CaptureStdout();
    b.StepAt(599, 1000, 1200);
    EXPECT_EQ(b.test.index, 0u);
    b.machine->sharedRam[0x00F] = 0x00;  // a command still waiting: nothing starts
    b.machine->frameCount = 600;
    port::MusicTestStep(*b.machine, 1200, b.test.index, b.test.start, b.test.lastSound, b.quit);
    EXPECT_EQ(b.test.index, 0u);
    b.machine->sharedRam[0x00F] = 0xFF;
    b.machine->frameCount = 600;
    port::MusicTestStep(*b.machine, 1200, b.test.index, b.test.start, b.test.lastSound, b.quit);
    EXPECT_EQ(b.test.index, 1u);
    const uint8_t expected[16] = {0x00, 0x03, 0, 0, 0, 0, 0x00, 0x10};
    EXPECT_EQ(0, std::memcmp(b.machine->sharedRam, expected, 16));
    // Loud until 600 frames in, then quiet (64 is not loud).
    b.StepAt(1100, 65, 1200);
    // Negated and put back into 16 bits, -32768 stays -32768, the one sample whose size does not
    // fit an int16_t.
    b.StepAt(1200, -32768, 1200);
    b.StepAt(1300, 64, 1200);
    b.StepAt(1799, 0, 1200);
    EXPECT_EQ(b.test.index, 1u);
    b.StepAt(1800, 0, 1200);  // 1200 frames: the line, then the next song
    EXPECT_EQ(b.test.index, 2u);
    // The second is loud to its last frame.
    b.StepAt(3000, 500, 1200);
    // The first song was last loud at frame 1200, 600 frames after its start. That prints as 10.1
    // s and 1200 frames as 20.1 s, as the board runs a little under 60 frames a second.
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "music 03: sound for 10.1 s of 20.1 (ends)\n"
              "music 1A: sound for 20.1 s of 20.1\n");
    EXPECT_EQ(b.quit, 1);
}

TEST(MusicTest, AnEmptyListEndsTheRunAtTheFirstReadyFrame) {
    MusicBoard b({});
    b.StepAt(10, 0, 1);
    EXPECT_EQ(b.quit, 0);
    // Frame 700 is late enough, so only this byte holds the end back.
    b.machine->sharedRam[0xFFF] = 0x77;
    b.StepAt(700, 0, 1);
    EXPECT_EQ(b.quit, 0);
    b.Ready();
    b.StepAt(701, 0, 1);
    EXPECT_EQ(b.quit, 1);
}

}  // namespace
}  // namespace port_test
