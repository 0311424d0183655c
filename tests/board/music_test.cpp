// Music tracking: the command and fade table, the song table, the rewriting of
// replaced songs, and a 68000 routine whose commands the tracking follows.
#include "board_fixture.h"
#include "core/base/env.h"

namespace board_test {
namespace {

// One command and the wait after it. The test copies the five bytes into a 16-byte slot, so {0xFF,
// 0x06, 0x80, 0x00, 0x10} with 2048 frames means a fade command followed by 2048 calls of Advance.
struct Step {
    uint8_t bytes[5];  // command bytes 0-4; the rest of the slot is 0
    uint32_t framesAfter;
};

// State after the last step. Gains are fixed point with 0x10000 as 1.0. song is -1 while no
// replaced song is set, and startCount counts starts of replaced songs only, so it stays at 1 when
// song 3, which is not replaced, follows song 2.
struct Expect {
    int32_t song;
    uint32_t startCount;
    uint32_t musicGain;
    // Signed change of the gain per Advance; it returns to 0 once the music fade has reached its
    // target.
    int32_t musicFadeStep;
    uint32_t musicFadeTarget;
    uint32_t masterGain;
    // Keeps its value after a fade down has reached 0: the FF 0D row still expects -17170 one
    // frame after the gain got there. A fade up that reaches 1.0 ends with 0.
    int32_t masterFadeStep;
};

struct Case {
    const char* name;
    // False leaves MusicState without a table. No song number is valid then, so the first row
    // sends song 2 and expects the initial state.
    bool songTable;
    std::vector<Step> steps;
    Expect expect;
};

constexpr uint32_t kUnit = 0x10000;

// Bytes 3-4 are a speed, and the step per frame is about 1.048 times that, cut to a whole number:
// 0x10 gives 16, 0x20 gives 33, 0x64 gives 104, 0x3E8 gives 1048, 0x4000 gives 17170. Byte 2 is
// the target of a music fade: 0x80 gives 0x8000, 0x41 gives 0x4000, 0xFF gives 0x10000. A step
// past the target is clamped: at 17170 a frame, 0x10000 is down to 14026 after three frames and at
// 0 on the fourth.
const Case kCases[] = {
    {"song without a table changes nothing", false, {{{0x00, 0x02}, 3}}, {-1, 0, kUnit, 0, kUnit, kUnit, 0}},
    {"replaced song starts, frames counted", true, {{{0x00, 0x02}, 3}}, {2, 1, kUnit, 0, kUnit, kUnit, 0}},
    {"same replaced song again counts a start",
     true,
     {{{0x00, 0x02}, 3}, {{0x00, 0x02}, 0}},
     {2, 2, kUnit, 0, kUnit, kUnit, 0}},
    {"valid song not replaced: the board plays it",
     true,
     {{{0x00, 0x02}, 1}, {{0x00, 0x03}, 0}},
     {-1, 1, kUnit, 0, kUnit, kUnit, 0}},
    {"invalid song number is ignored",
     true,
     {{{0x00, 0x02}, 0}, {{0x00, 0x01}, 0}, {{0x01, 0x02}, 0}},
     {2, 1, kUnit, 0, kUnit, kUnit, 0}},
    {"FF 05 stops the song", true, {{{0x00, 0x05}, 0}, {{0xFF, 0x05}, 0}}, {-1, 1, kUnit, 0, kUnit, kUnit, 0}},
    {"FF 06 to 0x8000 step 16: started",
     false,
     {{{0xFF, 0x06, 0x80, 0x00, 0x10}, 0}},
     {-1, 0, 0, 16, 0x8000, kUnit, 0}},
    {"FF 06 to 0x8000 step 16: 2047 frames",
     false,
     {{{0xFF, 0x06, 0x80, 0x00, 0x10}, 2047}},
     {-1, 0, 0x8000 - 16, 16, 0x8000, kUnit, 0}},
    {"FF 06 to 0x8000 step 16: reached after 2048 frames",
     false,
     {{{0xFF, 0x06, 0x80, 0x00, 0x10}, 2048}},
     {-1, 0, 0x8000, 0, 0x8000, kUnit, 0}},
    {"FF 06 with FE or FF targets 1.0",
     false,
     {{{0xFF, 0x06, 0xFF, 0x03, 0xE8}, 0}},
     {-1, 0, 0, 1048, kUnit, kUnit, 0}},
    {"FF 07 with speed 0 steps by -1",
     false,
     {{{0xFF, 0x07, 0x41, 0x00, 0x00}, 3}},
     {-1, 0, kUnit - 3, -1, 0x4000, kUnit, 0}},
    {"FF 07 overshoot stops at the target", false, {{{0xFF, 0x07, 0x00, 0x40, 0x00}, 4}}, {-1, 0, 0, 0, 0, kUnit, 0}},
    {"second FF 06 keeps the running gain",
     false,
     {{{0xFF, 0x06, 0x80, 0x00, 0x10}, 10}, {{0xFF, 0x06, 0xFE, 0x00, 0x20}, 1}},
     {-1, 0, 160 + 33, 33, kUnit, kUnit, 0}},
    {"song start cancels a music fade",
     true,
     {{{0xFF, 0x07, 0x00, 0x00, 0x10}, 2}, {{0x00, 0x05}, 0}},
     {5, 1, kUnit, 0, kUnit, kUnit, 0}},
    {"FF 0D fades the master to 0 and stays",
     false,
     {{{0xFF, 0x0D, 0x00, 0x40, 0x00}, 5}},
     {-1, 0, kUnit, 0, kUnit, 0, -17170}},
    {"FF 0C after FF 0D fades up from 0 and ends",
     false,
     {{{0xFF, 0x0D, 0x00, 0x40, 0x00}, 5}, {{0xFF, 0x0C, 0x00, 0x40, 0x00}, 4}},
     {-1, 0, kUnit, 0, kUnit, kUnit, 0}},
    {"FF 0C part way", false, {{{0xFF, 0x0C, 0x00, 0x00, 0x64}, 2}}, {-1, 0, kUnit, 0, kUnit, 208, 104}},
    {"FF 00 resets the master and the song",
     true,
     {{{0x00, 0x02}, 0}, {{0xFF, 0x0D, 0x00, 0x00, 0x01}, 2}, {{0xFF, 0x00}, 0}},
     {-1, 1, kUnit, 0, kUnit, kUnit, 0}},
    {"other special commands do nothing",
     true,
     {{{0x00, 0x02}, 0}, {{0xFF, 0x08, 0xFF, 0x00, 0x10}, 0}},
     {2, 1, kUnit, 0, kUnit, kUnit, 0}},
};

// Each case gets a fresh MusicState, so no fade or song carries over from one row to the next; the
// steps inside a row do build on each other.
TEST(Music, CommandsAndFades) {
    const std::vector<uint8_t> rom = MakeSoundProgram();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MusicState music;
        if (c.songTable) {
            music.BuildSongTable(rom.data(), rom.size(), kSongTableOffset, 6);
            music.replacedSongs.assign(8, false);
            // Songs 2 and 5 come from files. Song 3 is valid in the table but not replaced, which
            // gives the rows a song that the board plays itself.
            music.replacedSongs[2] = music.replacedSongs[5] = true;
        }
        for (const Step& step : c.steps) {
            uint8_t slot[16] = {};
            for (int i = 0; i < 5; ++i) slot[i] = step.bytes[i];
            slot[15] = 0x01;
            music.OnSoundCommand(slot, 0);
            // A count of 0 checks what the command alone did, before the first fade step.
            for (uint32_t f = 0; f < step.framesAfter; ++f) music.Advance();
        }
        const Expect& e = c.expect;
        EXPECT_EQ(music.song, e.song);
        EXPECT_EQ(music.startCount, e.startCount);
        EXPECT_EQ(music.musicGain, e.musicGain);
        EXPECT_EQ(music.musicFadeStep, e.musicFadeStep);
        EXPECT_EQ(music.musicFadeTarget, e.musicFadeTarget);
        EXPECT_EQ(music.masterGain, e.masterGain);
        EXPECT_EQ(music.masterFadeStep, e.masterFadeStep);
    }
}

// Seven calls of Advance after the start give 7. The eighth comes after the stop command, so the
// count must hold its value and neither go on nor go back to 0.
TEST(Music, FramesSinceStartCountOnlyWhileASongIsSet) {
    const std::vector<uint8_t> rom = MakeSoundProgram();
    MusicState music;
    music.BuildSongTable(rom.data(), rom.size(), kSongTableOffset, 6);
    music.replacedSongs.assign(8, true);
    uint8_t slot[16] = {0x00, 0x02};
    music.OnSoundCommand(slot, 0);
    for (int i = 0; i < 7; ++i) music.Advance();
    EXPECT_EQ(music.framesSinceStart, 7u);
    uint8_t stop[16] = {0xFF, 0x05};
    music.OnSoundCommand(stop, 0);
    music.Advance();
    EXPECT_EQ(music.framesSinceStart, 7u);
}

TEST(Music, SongTableEntries) {
    const std::vector<uint8_t> rom = MakeSoundProgram();
    MusicState music;
    music.BuildSongTable(rom.data(), rom.size(), kSongTableOffset, 6);
    // Indexed by song number: entries 0, 1 and 4 of the six are not songs. songList holds the
    // numbers of the true entries in rising order, here 2, 3 and 5.
    const std::vector<bool> valid = {false, false, true, true, false, true};
    EXPECT_EQ(music.validSongs, valid);
    EXPECT_EQ(music.songList, (std::vector<uint16_t>{2, 3, 5}));

    // A table running past the region's end is cut there.
    music.BuildSongTable(rom.data(), rom.size(), uint32_t(rom.size()) - 6, 5);
    // The flags keep the size that was asked for, so a lookup by song number stays inside the
    // vector although the region ends 6 bytes after the table's start.
    EXPECT_EQ(music.validSongs.size(), 5u);
    EXPECT_TRUE(music.songList.empty());
}

TEST(Music, ReplacedSongIsRewrittenIntoStopMusic) {
    const std::vector<uint8_t> rom = MakeSoundProgram();
    MusicState music;
    music.BuildSongTable(rom.data(), rom.size(), kSongTableOffset, 6);
    music.replacedSongs.assign(8, false);
    music.replacedSongs[2] = true;
    uint8_t slot[16];
    // Every byte gets its own nonzero value, so a byte that was not cleared shows up below. Byte
    // 15 becomes 0x10 + 15 = 0x1F and must survive the rewriting.
    for (int i = 0; i < 16; ++i) slot[i] = uint8_t(0x10 + i);
    slot[0] = 0x00;
    slot[1] = 0x02;
    music.OnSoundCommand(slot, 0);
    EXPECT_EQ(slot[0], 0xFF);
    EXPECT_EQ(slot[1], 0x05);
    for (int i = 2; i <= 14; ++i) EXPECT_EQ(slot[i], 0) << i;
    EXPECT_EQ(slot[15], 0x1F);

    // Byte 2 is nonzero here so that a slot cleared by mistake would be noticed.
    uint8_t notReplaced[16] = {0x00, 0x03, 0x44};
    music.OnSoundCommand(notReplaced, 0);
    EXPECT_EQ(notReplaced[1], 0x03);
    EXPECT_EQ(notReplaced[2], 0x44);
}

TEST(Music, TraceLinesFollowTheFormat) {
    // The variable is read once per run, so CTest sets it for this executable.
    if (!EnvValue("QUILLMAR_SOUNDTRACK_LOG")) GTEST_SKIP() << "needs QUILLMAR_SOUNDTRACK_LOG (set by CTest)";
    const std::vector<uint8_t> rom = MakeSoundProgram();
    MusicState music;
    music.BuildSongTable(rom.data(), rom.size(), kSongTableOffset, 6);
    music.replacedSongs.assign(8, false);
    music.replacedSongs[2] = true;
    ::testing::internal::CaptureStderr();
    // The trace must show the command as it was sent. Bytes 0-1 print as 0002 and bytes 2-4 as
    // 010203, although the slot itself is rewritten to FF 05 and zeros in the same call. The mark
    // "(file)" appears for the replaced song only.
    uint8_t a[16] = {0x00, 0x02, 0x01, 0x02, 0x03};
    music.OnSoundCommand(a, 77);
    uint8_t b[16] = {0x00, 0x03};
    music.OnSoundCommand(b, 78);
    uint8_t c[16] = {0xFF, 0x06, 0x80, 0x00, 0x10};
    music.OnSoundCommand(c, 79);
    uint8_t d[16] = {0x00, 0x01};  // not a valid song: not shown
    music.OnSoundCommand(d, 80);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "soundtrack: frame 77 music (file) 0002 010203\n"
              "soundtrack: frame 78 music 0003 000000\n"
              "soundtrack: frame 79 command FF06 800010\n");
}

// Here the commands come from code running on the emulated 68000, so the test also covers the path
// from its writes in shared RAM to OnSoundCommand and back into the slot.
TEST(Music, The68000ProgramsCommandsAreFollowed) {
    Board board("board_sound_commands.bin");
    Machine& m = board.m();
    m.music.BuildSongTable(board.set.z80.data(), board.set.z80.size(), kSongTableOffset, 6);
    m.music.replacedSongs.assign(8, false);
    m.music.replacedSongs[2] = true;
    ASSERT_TRUE(board.RunUntilDone());

    // What the sound side would have taken after the first command: stop music.
    const uint8_t slot[16] = {0xFF, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01};
    // The program has put a copy of the slot at work RAM 0x10, so these bytes show what a reader
    // of shared RAM gets after song 2 was rewritten.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.workRam[0x10 + i], slot[i]) << i;
    EXPECT_EQ(m.music.startCount, 1u);
    EXPECT_EQ(m.music.song, -1);  // song 3 followed, which the board plays itself
    EXPECT_EQ(m.music.masterGain, kUnit);
    // The master fade has been set up, but the gain is still 1.0 because no Advance has run yet.
    // The same holds for the music fade below, which stands at its starting gain of 0.
    EXPECT_EQ(m.music.masterFadeStep, -1);
    EXPECT_EQ(m.music.musicGain, 0u);
    EXPECT_EQ(m.music.musicFadeTarget, 0x8000u);
    EXPECT_EQ(m.music.musicFadeStep, 16);
    EXPECT_EQ(m.sharedRam[0], 0xFF);  // the last command stays in the slot
    EXPECT_EQ(m.sharedRam[1], 0x06);
    EXPECT_EQ(m.sharedRam[15], 0x04);
    // 0x8000 / 16 = 2048 frames, so the last call lands exactly on the target and ends the fade.
    for (int f = 0; f < 2048; ++f) m.music.Advance();
    EXPECT_EQ(m.music.musicGain, 0x8000u);
    EXPECT_EQ(m.music.musicFadeStep, 0);
}

}  // namespace
}  // namespace board_test
