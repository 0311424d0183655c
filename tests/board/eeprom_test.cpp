// The serial EEPROM: its protocol line by line, and a 68000 routine that
// talks to it through the I/O bits as the game does.
#include "board_fixture.h"

namespace board_test {
namespace {

// Drives the three lines as the game's routine would.
struct Wire {
    Eeprom& chip;
    void Select() { chip.Clock(1, 0, 0); }
    void Deselect() { chip.Clock(0, 0, 0); }
    // One bit: data set up with the clock low, taken on the rising edge.
    uint8_t Bit(uint8_t di) {
        chip.Clock(1, 0, di);
        chip.Clock(1, 1, di);
        return chip.dataOut;
    }
    void Bits(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) Bit((value >> i) & 1);
    }
    // Start bit, opcode, address: one command.
    void Command(uint32_t opcode, uint32_t address) {
        Select();
        Bits(1, 1);
        Bits(opcode, 2);
        Bits(address, 6);
    }
    void Ewen() {
        Command(0, 0x30);
        Deselect();
    }
    void Ewds() {
        Command(0, 0x00);
        Deselect();
    }
    void Write(uint32_t address, uint16_t value) {
        Command(1, address);
        Bits(value, 16);
        Deselect();
    }
    uint32_t ReadBits(int count) {
        uint32_t v = 0;
        for (int i = 0; i < count; ++i) v = v << 1 | Bit(0);
        return v;
    }
};

TEST(Eeprom, ReadSendsDummyZeroThenWordsOnward) {
    Eeprom chip;
    for (uint32_t i = 0; i < 64; ++i) chip.words[i] = uint16_t(0x1000 + i * 0x111);
    Wire w{chip};
    w.Command(2, 5);
    EXPECT_EQ(chip.dataOut, 0);  // the dummy zero
    EXPECT_EQ(w.ReadBits(16), chip.words[5]);
    EXPECT_EQ(w.ReadBits(1), uint32_t(chip.words[6] >> 15));
    w.Deselect();
    EXPECT_EQ(chip.dataOut, 1);

    w.Command(2, 63);
    EXPECT_EQ(w.ReadBits(16), chip.words[63]);
    EXPECT_EQ(w.ReadBits(16), chip.words[0]);  // wraps at 64
    EXPECT_EQ(w.ReadBits(16), chip.words[1]);
}

TEST(Eeprom, WritesNeedEnableWhichSurvivesDeselect) {
    Eeprom chip;
    Wire w{chip};
    w.Write(9, 0x1234);
    EXPECT_EQ(chip.words[9], 0xFFFF);
    EXPECT_EQ(chip.dirty, 0);
    w.Ewen();
    w.Select();
    w.Deselect();
    w.Write(9, 0x1234);
    EXPECT_EQ(chip.words[9], 0x1234);
    EXPECT_EQ(chip.dirty, 1);

    w.Command(0, 0x10);  // WRAL
    w.Bits(0xA5A5, 16);
    w.Deselect();
    for (uint16_t word : chip.words) EXPECT_EQ(word, 0xA5A5);
    w.Command(3, 4);  // ERASE
    w.Deselect();
    EXPECT_EQ(chip.words[4], 0xFFFF);
    EXPECT_EQ(chip.words[5], 0xA5A5);
    w.Command(0, 0x20);  // ERAL
    w.Deselect();
    for (uint16_t word : chip.words) EXPECT_EQ(word, 0xFFFF);

    w.Ewds();
    chip.dirty = 0;
    w.Write(1, 0);
    w.Command(0, 0x20);
    w.Deselect();
    EXPECT_EQ(chip.words[1], 0xFFFF);
    EXPECT_EQ(chip.dirty, 0);
    // Neither erase touches a word while writes are disabled.
    chip.words[7] = 0x1111;
    w.Command(3, 7);  // ERASE
    w.Deselect();
    w.Command(0, 0x20);  // ERAL
    w.Deselect();
    EXPECT_EQ(chip.words[7], 0x1111);
    EXPECT_EQ(chip.dirty, 0);
}

TEST(Eeprom, LeadingZerosAndClockLevels) {
    Eeprom chip;
    chip.words[2] = 0x8001;
    Wire w{chip};
    w.Select();
    w.Bits(0, 5);  // zeros before the start bit are skipped
    w.Bits(1, 1);
    w.Bits(2, 2);
    w.Bits(2, 6);
    EXPECT_EQ(chip.dataOut, 0);
    EXPECT_EQ(w.ReadBits(16), 0x8001u);
    w.Deselect();

    // Clock high while deselected: only the level is kept, and the first edge
    // after select comes once the clock has gone low again.
    chip.Clock(0, 1, 1);
    EXPECT_EQ(chip.clockLine, 1);
    chip.Clock(1, 1, 1);
    EXPECT_EQ(chip.started, 0);
    chip.Clock(1, 0, 1);
    chip.Clock(1, 1, 1);
    EXPECT_EQ(chip.started, 1);
}

TEST(Eeprom, FileFormIsLittleEndianWords) {
    Eeprom chip;
    chip.words[0] = 0x1234;
    chip.words[63] = 0xABCD;
    uint8_t file[Eeprom::kFileBytes];
    chip.ToFile(file);
    EXPECT_EQ(file[0], 0x34);
    EXPECT_EQ(file[1], 0x12);
    EXPECT_EQ(file[126], 0xCD);
    EXPECT_EQ(file[127], 0xAB);
    Eeprom other;
    EXPECT_TRUE(other.FromFile(file, sizeof file));
    EXPECT_EQ(other.words[63], 0xABCD);
    EXPECT_EQ(other.dirty, 0);
    EXPECT_FALSE(other.FromFile(file, 127));
    EXPECT_FALSE(other.FromFile(file, 129));
}

TEST(Eeprom, The68000ProgramWritesAndReadsBackThroughTheIoBits) {
    Board board("board_eeprom.bin");
    Machine& m = board.m();
    ASSERT_TRUE(board.RunUntilDone());
    EXPECT_EQ(m.eeprom.words[5], 0x1234);
    EXPECT_EQ(m.eeprom.dirty, 1);
    EXPECT_EQ(m.eeprom.writeEnabled, 1);
    EXPECT_EQ(m.workRam[0], 0x12);  // the word the program read back
    EXPECT_EQ(m.workRam[1], 0x34);
    for (uint32_t i = 0; i < 64; ++i) {
        if (i == 5) continue;
        EXPECT_EQ(m.eeprom.words[i], 0xFFFF) << i;
    }
}

}  // namespace
}  // namespace board_test
