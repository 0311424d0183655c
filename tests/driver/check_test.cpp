// The sound check end to end: a Z80 program of our own that does a few
// commands the way the native driver does runs beside the driver, and every
// chip write is compared. The tests play the 68000's part themselves: they
// answer the handshake and hand over one command at a time through the slot.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "core/base/files.h"
#include "core/machine/machine.h"
#include "tests/driver/sound_rom_builder.h"
#include "tests/testset/set_sound.h"
#include "tests/testset/test_set.h"

namespace quillmar::test {
namespace {

constexpr uint32_t kCentrePanWord = 0xC0;  // a data word of the Z80 program
constexpr uint32_t kStartWrites = 3 + 16 * 4 + 3 * 2 + 1;

std::vector<uint8_t> MirrorProgram() {
    std::vector<uint8_t> program;
    std::string error;
    EXPECT_TRUE(ReadFile(DRIVER_MIRROR_BIN, program, &error)) << error;
    return program;
}

// The Z80 program with its tables: three DSP entries, songs of waits, tempo
// and ends, ADPCM voices of 200 and of 64 bytes.
std::vector<uint8_t> MirrorImage() {
    std::vector<uint8_t> program = MirrorProgram();
    program.resize(0x8000, 0);
    // The program names itself as the synthetic set does; the profile's text is
    // what the board compares it with.
    EXPECT_EQ(std::memcmp(&program[known_sound::kIdOffset], TestSetProfile().soundProgramId, known_sound::kIdLength),
              0);
    SoundRomBuilder b(std::move(program));
    b.DspList({{0x10, 0x1111}, {0x20, 0x2222}, {0xE3, 0x3333}});
    b.SampleTable(0x4A00);
    b.AdpcmSample(1, 0x07, 0x0100, 0x01C8);
    b.AdpcmSample(2, 0x02, 0x2000, 0x2040);
    b.TableEntry(known_sound::kVolumes, 2, 0x1234);
    b.TableEntry(known_sound::kVolumes, 3, 0x7FFF);  // large enough to be held at 0x7FF4
    b.TableEntry(known_sound::kExpression, 64, 0x0321);
    const uint32_t song = b.SequenceHeader(
        0x00, {{0, {0xC1, 0x10, 0x00, 0x08, 0xC1, 0x08, 0x00, 0x04}}, {3, {0xC1, 0x08, 0x00, 0x20}}, {7, {0x40}}});
    const uint32_t oneShot = b.Place({0x90, 0x05, 0x02, 0x00, 0x01});
    const uint32_t repeating = b.Place({0x91, 0x86, 0x03, 0x00, 0x02});
    const uint32_t third = b.Place({0x92, 0x03, 0x02, 0x00, 0x01});
    const uint32_t shortSong = b.SequenceHeader(0x00, {{1, {0x04}}, {2, {0x7F}}});
    b.SongTable(0x4000, 0, 0, {song, oneShot, repeating, third, 0, shortSong});
    return b.rom;
}

using Command = std::vector<uint8_t>;

struct Board {
    RomSet set;
    std::unique_ptr<Machine> m;
    std::deque<Command> commands;

    Board(std::vector<uint8_t> z80, SoundMode mode) {
        set.z80 = std::move(z80);
        set.qsound.assign(0x10000, 0);
        m = std::make_unique<Machine>(set, TestSetProfile().soundProgramId);
        if (!m->driver) {
            ADD_FAILURE() << "the set's sound program is not recognised";
            std::exit(1);
        }
        m->soundMode = mode;
        m->sharedRam[0x00F] = 0xFF;
        m->WriteIo(0x804040, 0x0008, 0x00FF);  // the Z80 (or the driver) runs
    }
    // Runs scanlines of sound; every `spacing` lines the next command goes
    // into the slot once it is free.
    void Run(int lines, int spacing = 1500) {
        for (int line = 0; line < lines; ++line) {
            m->RunSound(512);
            uint8_t* shared = m->sharedRam;
            if (shared[0xFFF] == 0x77) {
                shared[0xFFF] = 0xFF;
                shared[0xFFD] = 0x88;
            }
            if (line % spacing == spacing - 1 && !commands.empty() && shared[0x00F] == 0xFF) {
                const Command c = commands.front();
                commands.pop_front();
                for (size_t i = 0; i < 15; ++i) shared[i] = i < c.size() ? c[i] : 0;
                shared[0x00F] = 0;
            }
        }
    }
};

std::deque<Command> AllCommands() {
    return {{0x00, 0x00},                     // song: three channels, tempo, waits, ends
            {0x00, 0x01, 0, 0, 0, 0, 0, 9},   // one-shot ADPCM, pan 9
            {0x00, 0x02, 0, 0, 0, 0, 0, 40},  // repeating ADPCM of 64 bytes, pan held at 32
            {0x00, 0x05},                     // another song over the first
            {0xFF, 0x05},                     // stop the music
            {0x00, 0x03, 0, 0, 0, 0, 0, 16},  // ADPCM voice 2
            {0x00, 0x04},                     // an empty entry
            {0xFF, 0x03},                     // stop the ADPCM voices
            {0x00, 0x06},                     // 6 modulo 6: the first song again
            {0x00, 0x02, 0, 0, 0, 0, 0, 20},
            {0xFF, 0x00}};  // stop everything
}

TEST(SoundCheck, TheMirroringProgramMatchesTheDriver) {
    Board b(MirrorImage(), SoundMode::Check);
    b.m->sharedRam[0xFFE] = 1;  // stereo pan positions
    b.commands = AllCommands();
    b.Run(20000);
    EXPECT_TRUE(b.commands.empty());
    EXPECT_EQ(b.m->z80Ram[0x016], b.m->z80Ram[0x010]);  // every command taken
    EXPECT_TRUE(b.m->z80Writes.empty());
    EXPECT_TRUE(b.m->driverWrites.empty());
    EXPECT_GT(b.m->writesCompared, kStartWrites + 150);
    EXPECT_EQ(b.m->driver->state.ringRead, b.m->driver->state.ringWrite);
    std::printf("%llu writes to the sound chip the same from the driver and the Z80\n",
                static_cast<unsigned long long>(b.m->writesCompared));
}

// The synthetic set's sound program with its own tables (the set is made
// with the same image), stereo on: voice effects that start, replace one
// another and end while songs start and stop, ADPCM voices, song numbers
// past the table's end, and the stops.
TEST(SoundCheck, TheSetsSoundProgramMatchesTheDriver) {
    Board b(SetSoundImage(MirrorProgram()), SoundMode::Check);
    b.m->sharedRam[0xFFE] = 1;
    b.commands = {{0x01, 0x01},                     // the first song: channels 0, 1 and 3
                  {0x00, 0x05, 0, 0, 0, 0, 0, 12},  // a note on voice 9, pan 12
                  {0x00, 0x06, 0, 0, 0, 0, 0, 40},  // a note on voice 10, pan held at 32
                  {0x00, 0x1D, 0, 0, 0, 0, 0, 3},   // voice 9 again, replacing the first
                  {0x00, 0x07, 0, 0, 0, 0, 0, 20},  // an ADPCM voice
                  {0x03, 0x03},                     // the second song over the first
                  {0x07, 0x06, 0, 0, 0, 0, 0, 7},   // 0x706 modulo 0x304: a note on voice 6
                  {0xFF, 0x05},                     // stop the music
                  {0x00, 0x0E, 0, 0, 0, 0, 0, 16},  // a note on the saw, a little flat
                  {0x00, 0x0B},                     // ADPCM voice 2
                  {0x00, 0x04},                     // an empty entry
                  {0x00, 0x11},
                  {0x01, 0x01},
                  {0xFF, 0x00}};  // stop everything, a note still sounding
    b.Run(24000);
    EXPECT_TRUE(b.commands.empty());
    EXPECT_EQ(b.m->z80Ram[0x016], b.m->z80Ram[0x010]);
    EXPECT_TRUE(b.m->z80Writes.empty());
    EXPECT_TRUE(b.m->driverWrites.empty());
    // The start-up with the set's ten DSP entries; seven notes of at least 18
    // writes each: pan, a silencing, the sample's 13.
    EXPECT_GT(b.m->writesCompared, (10 + 16 * 4 + 3 * 2 + 1) + 7 * 18u);
    EXPECT_EQ(b.m->driver->state.ringRead, b.m->driver->state.ringWrite);
}

// A held voice effect on voice 3, stereo off: the song playing there goes
// on without the voice, ends without silencing it, and a song started over
// it leaves the voice's pan alone; only the stop of everything ends it.
TEST(SoundCheck, AVoiceEffectKeepsItsVoiceFromTheSongs) {
    SoundRomBuilder image(SetSoundImage(MirrorProgram()));
    image.cursor = 0x7000;  // past the set's song table
    const uint32_t held = image.Place({0x83, 0x90, 0x00, 0x00, 0x00, 0x00, 1, 0x00, 0x01, 69, 0x00});
    image.Bytes(kTestSetSongTable + 4 * 4, {uint8_t(held >> 16), uint8_t(held >> 8), uint8_t(held)});
    Board b(image.rom, SoundMode::Check);
    b.commands = {{0x01, 0x01}, {0x00, 0x04, 0, 0, 0, 0, 0, 30}};  // the first song, then the held note
    // The song's channel 3 waits 127 updates at its tempo of one unit an
    // update, then ends: 127 x 4 ticks of 32,000 cycles, in lines of 512.
    b.Run(127 * 4 * 32000 / 512 + 3000);
    EXPECT_EQ(b.m->driver->state.music[3].state, 0);
    EXPECT_EQ(b.m->driver->state.effects[3].state, 1);
    EXPECT_EQ(b.m->z80Ram[0x880 + 3 * 104], 0);
    EXPECT_EQ(b.m->z80Ram[0x200 + 3 * 104], 1);
    b.commands = {{0x03, 0x03}, {0xFF, 0x00}};
    b.Run(4000);
    EXPECT_TRUE(b.commands.empty());
    EXPECT_EQ(b.m->z80Ram[0x016], b.m->z80Ram[0x010]);
    EXPECT_TRUE(b.m->z80Writes.empty());
    EXPECT_TRUE(b.m->driverWrites.empty());
    EXPECT_EQ(b.m->driver->state.effects[3].state, 0);
}

TEST(SoundCheckDeathTest, OneChangedDataWordIsTheFirstDifference) {
    std::vector<uint8_t> image = MirrorImage();
    image[kCentrePanWord] = 0x21;  // the program's centre pan word becomes 0x0121
    auto run = [&] {
        Board b(image, SoundMode::Check);
        b.commands = AllCommands();
        b.Run(20000);
        std::exit(0);
    };
    // The start-up matches; the song's first pan write is the first difference.
    EXPECT_EXIT(run(), testing::ExitedWithCode(3), "differs from the Z80 at chip write 74 ");
    EXPECT_EXIT(run(), testing::ExitedWithCode(3), "Z80: +>80=0121@");
    EXPECT_EXIT(run(), testing::ExitedWithCode(3), "driver: +>80=0120 81=0120");
    EXPECT_EXIT(run(), testing::ExitedWithCode(3), "driver music 0: state FF");
}

TEST(SoundCheckDeathTest, ASilentDriverIsADifference) {
    auto run = [] {
        Board b(MirrorImage(), SoundMode::Check);
        b.Run(1000);  // past the start-up
        if (b.m->writesCompared != kStartWrites) std::exit(1);
        b.m->driver->chipWrite = [](uint8_t, uint16_t, uint32_t) {};
        b.commands = AllCommands();
        b.Run(20000);
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(3), "differs from the Z80 at chip write 74 ");
    EXPECT_EXIT(run(), testing::ExitedWithCode(3), "Z80: +>80=0120@");
}

// Without resetting the queue, writes queued before a board reset would keep
// their due time on the old clock and hold back every write after it.
TEST(SoundCheck, DriverModeResetDoesNotDelayLaterWrites) {
    Board b(MirrorImage(), SoundMode::Driver);
    b.commands = {{0x00, 0x00}};
    b.Run(1500);  // the song's command taken, its pan writes queued or applied
    while (b.m->chipQueue.empty()) b.Run(1);
    b.Run(1);
    b.m->Reset();
    b.m->sharedRam[0x00F] = 0xFF;
    b.m->WriteIo(0x804040, 0x0008, 0x00FF);
    // The restarted driver's start-up comes at its eighth tick (256,000
    // cycles); its 74 writes need one sample each.
    b.Run(600);
    EXPECT_GT(b.m->lastChipApplied, 256000u);
    EXPECT_TRUE(b.m->chipQueue.empty());
    EXPECT_LT(b.m->lastChipApplied, b.m->z80.cycles);
}

}  // namespace
}  // namespace quillmar::test
