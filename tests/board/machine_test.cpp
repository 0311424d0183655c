// Construction and reset of the board.
#include <cstring>

#include "board_fixture.h"

namespace board_test {
namespace {

constexpr char kSoundProgramId[] = "TEST SOUND PROGRAM 0001 19970";  // 29 bytes

TEST(Machine, ConstructionComesUpFromTheDecipheredVectors) {
    RomSet set;
    set.program.assign(0x1000, 0);
    set.opcodes.assign(0x1000, 0);
    const uint8_t vectors[8] = {0x00, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x04, 0x00};
    std::memcpy(set.opcodes.data(), vectors, 8);
    set.program[3] = 0x44;  // the data image differs: vectors come from program space
    Machine m(set);
    EXPECT_EQ(m.m68k.a[7], 0xFF8000u);
    EXPECT_EQ(m.m68k.pc, 0x400u);
    EXPECT_EQ(m.m68k.StatusRegister(), 0x2700);
    const uint16_t presets[5] = {0x9200, 0x9000, 0x9040, 0x9080, 0x9100};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m.regsA[i], presets[i]);
    EXPECT_EQ(m.rasterReload[0], 0x1FF);
    EXPECT_EQ(m.rasterReload[1], 0x1FF);
    EXPECT_EQ(m.nextZ80Irq, 32000u);
    EXPECT_EQ(m.nextSampleTime, 332u);
    EXPECT_EQ(m.lineWidth, 384);
    EXPECT_EQ(m.frameBuffer.size(), 512u * 224u);
    EXPECT_EQ(m.music.song, -1);
    EXPECT_EQ(m.music.musicGain, 0x10000u);
    EXPECT_EQ(m.m68k.bus, static_cast<M68KBus*>(&m));
    EXPECT_EQ(m.z80.bus, static_cast<Z80Bus*>(&m));
    EXPECT_EQ(m.m68k.workRam, m.workRam.data());
    EXPECT_EQ(m.renderer.videoRam, m.videoRam.data());
    EXPECT_EQ(m.driver, nullptr);
    for (uint16_t w : m.eeprom.words) EXPECT_EQ(w, 0xFFFF);
}

TEST(Machine, ResetKeepsTheEepromAndEmptiesTheChipQueue) {
    Board board;
    Machine& m = board.m();
    m.eeprom.words[3] = 0x1234;
    m.eeprom.dirty = 1;
    m.workRam[5] = 9;
    m.sharedRam[7] = 9;
    m.regsB[4] = 9;
    m.z80.cycles = 99999;
    m.soundClock = 99999;
    m.samples.assign(10, 1);
    m.chipQueue.push_back(ChipWrite{1, 2, 0, 3});
    m.queueHeadDue = 5000000;
    m.lastChipApplied = 4000000;
    m.driverTickPending = 1;
    m.music.song = 4;
    m.music.validSongs.assign(8, true);
    m.cpuSpeed = 3;
    m.writesCompared = 12;
    m.Reset();
    EXPECT_EQ(m.eeprom.words[3], 0x1234);
    EXPECT_EQ(m.eeprom.dirty, 1);
    EXPECT_EQ(m.workRam[5], 0);
    EXPECT_EQ(m.sharedRam[7], 0);
    EXPECT_EQ(m.regsB[4], 0);
    EXPECT_EQ(m.z80.cycles, 0u);
    EXPECT_EQ(m.soundClock, 0u);
    EXPECT_TRUE(m.samples.empty());
    EXPECT_TRUE(m.chipQueue.empty());
    EXPECT_EQ(m.queueHeadDue, 0u);
    EXPECT_EQ(m.lastChipApplied, 0u);
    EXPECT_EQ(m.driverTickPending, 0);
    EXPECT_EQ(m.music.song, -1);
    EXPECT_EQ(m.music.validSongs.size(), 8u);  // describes the sound program, kept
    EXPECT_EQ(m.cpuSpeed, 3);
    EXPECT_EQ(m.writesCompared, 12u);
}

// A set whose Z80 program carries the identification text gets a driver; the
// driver restarts only on the rising edge of the Z80 run line, and only when
// the sound mode is not Z80.
TEST(Machine, DriverOnlyForTheKnownSoundProgram) {
    Board board;
    board.set.z80.assign(0x8000, 0);
    std::memcpy(&board.set.z80[0x16], kSoundProgramId, 29);
    EXPECT_EQ(Machine(board.set).driver, nullptr);  // no text given
    EXPECT_EQ(Machine(board.set, "another program 00000000000000").driver, nullptr);

    struct Case {
        SoundMode mode;
        bool restarted;
        uint8_t follower;
    };
    for (const Case& c :
         {Case{SoundMode::Z80, false, 0}, Case{SoundMode::Driver, true, 0}, Case{SoundMode::Check, true, 1}}) {
        SCOPED_TRACE(int(c.mode));
        Machine m(board.set, kSoundProgramId);
        ASSERT_NE(m.driver, nullptr);
        EXPECT_EQ(m.sharedRam[0xFFF], 0);  // the construction's reset cleared the handshake
        m.soundMode = c.mode;
        m.driver->state.tickCount = 9;
        m.Write16(0x804040, 0x0008);
        EXPECT_EQ(m.driver->state.tickCount, c.restarted ? 0 : 9);
        EXPECT_EQ(m.driver->follower, c.follower);
        EXPECT_EQ(m.sharedRam[0xFFF], c.restarted && !c.follower ? 0x77 : 0);
        m.driver->state.tickCount = 5;
        m.Reset();  // a reset leaves the driver alone
        EXPECT_EQ(m.driver->state.tickCount, 5);
    }

    std::vector<uint8_t> shortProgram(0x7FFF, 0);
    std::memcpy(&shortProgram[0x16], kSoundProgramId, 29);
    EXPECT_FALSE(IsKnownSoundProgram(shortProgram.data(), shortProgram.size(), kSoundProgramId));

    // A text of another length never matches, and nothing past its end is read.
    const std::string head(kSoundProgramId, 4);
    EXPECT_FALSE(IsKnownSoundProgram(board.set.z80.data(), board.set.z80.size(), head.c_str()));
    const std::string longer = std::string(kSoundProgramId) + "X";
    EXPECT_FALSE(IsKnownSoundProgram(board.set.z80.data(), board.set.z80.size(), longer.c_str()));
    EXPECT_TRUE(IsKnownSoundProgram(board.set.z80.data(), board.set.z80.size(), kSoundProgramId));
}

// The sound check times each Z80 chip write from the one before; after a reset
// the Z80's clock starts from 0, and so does that time.
TEST(Machine, AResetRestartsTheTimeOfTheLastZ80ChipWrite) {
    Board board;
    Machine m(board.set);
    m.soundMode = SoundMode::Check;
    m.z80.cycles = 100000;
    m.Write(uint16_t(0xD002), uint8_t(0x10));
    m.Reset();
    m.z80.cycles = 50;
    m.Write(uint16_t(0xD002), uint8_t(0x11));
    ASSERT_FALSE(m.z80Writes.empty());
    EXPECT_EQ(m.z80Writes.back().reg, 0x11);
    EXPECT_EQ(m.z80Writes.back().delay, 50u);
}

}  // namespace
}  // namespace board_test
