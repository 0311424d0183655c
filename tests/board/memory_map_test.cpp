// Every row of the 68000 memory map, by access kind: byte at the even and the
// odd address, word; read and write. A row either holds a value, takes a write
// on some lanes, drops a write silently, or reports the access.
#include <functional>

#include "board_fixture.h"

namespace board_test {
namespace {

// Checks the 68000's view of the board by driving Machine's bus calls and comparing values, stored
// state and the text on standard error. MapRows is the expected map as a table, and
// EveryRowByAccessKind runs its rows through byte and word accesses, using a row's seed and
// observe functions to reach the storage behind the bus. The tests after it cover what a table row
// can't express: input bits, banking, raster readout, sound commands, control lines and opcode
// fetches. They share a fixture that builds a new board and refills the report allowance for each
// test.
enum class Read { Store, Constant, Report };
enum class Write { Lanes, Ignored, Report };

// One expectation of the map. The address is the even one of a word; the test adds 1 for the odd
// byte.
struct Row {
    const char* name;
    uint32_t address;
    Read read;
    uint16_t constant;  // Read::Constant
    Write write;
    uint16_t lanes;  // Write::Lanes: lanes a write reaches
    // Puts a word in the row's store / reads the store back as a word.
    std::function<void(Machine&, uint16_t)> seed;
    // Looks at the machine's own storage, not through the bus, so a wrong read path can't hide a
    // wrong write. Null for rows with no storage to check.
    std::function<uint16_t(Machine&)> observe;
};

// The 68000 is big-endian: the high byte of a word sits at the lower address, the even one.
void SeedBigEndian(std::vector<uint8_t>& memory, uint32_t offset, uint16_t v) {
    memory[offset] = uint8_t(v >> 8);
    memory[offset + 1] = uint8_t(v);
}
uint16_t BigEndian(const std::vector<uint8_t>& memory, uint32_t offset) {
    return uint16_t(memory[offset] << 8 | memory[offset + 1]);
}

// A row for plain RAM where both lanes can be written. The member pointer and offset are captured
// by value, so the row outlives this call and works on whichever Machine it is handed.
Row MemoryRow(const char* name, uint32_t address, std::vector<uint8_t> Machine::*memory, uint32_t offset,
              Read read = Read::Store) {
    return Row{name,
               address,
               read,
               0,
               Write::Lanes,
               0xFFFF,
               [=](Machine& m, uint16_t v) { SeedBigEndian(m.*memory, offset, v); },
               [=](Machine& m) { return BigEndian(m.*memory, offset); }};
}

// A row without storage to look at: with seed and observe null, the test checks just the value
// read and what is reported.
Row SilentRow(const char* name, uint32_t address, Read read, uint16_t constant, Write write) {
    return Row{name, address, read, constant, write, 0, nullptr, nullptr};
}

std::vector<Row> MapRows() {
    std::vector<Row> rows;
    // ROM can't be seeded, so seed does nothing and observe supplies the expected word. A write
    // has to be reported and leave that word as it was.
    rows.push_back(Row{"program ROM", 0x000100, Read::Store, 0, Write::Report, 0, [](Machine&, uint16_t) {},
                       [](Machine& m) { return BigEndian(m.romSet->program, 0x100); }});
    // The test program is far smaller than this address, so the read gives 0xFFFF, and without a
    // report, unlike unmapped space.
    rows.push_back(SilentRow("program ROM past its size", 0x3FFFFE, Read::Constant, 0xFFFF, Write::Report));
    rows.push_back(Row{"output register 2", 0x400004, Read::Store, 0, Write::Lanes, 0xFFFF,
                       [](Machine& m, uint16_t v) { m.outputRegs[2] = v; },
                       [](Machine& m) { return m.outputRegs[2]; }});
    rows.push_back(Row{"output register 5", 0x40000A, Read::Store, 0, Write::Lanes, 0xFFFF,
                       [](Machine& m, uint16_t v) { m.outputRegs[5] = v; },
                       [](Machine& m) { return m.outputRegs[5]; }});
    rows.push_back(SilentRow("past the output registers", 0x40000C, Read::Report, 0, Write::Report));
    // Shared RAM is 8 bits wide on the low lane: one byte per word address, so offset 0x10 is byte
    // 8. The high lane reads as 0xFF and writes to it are lost.
    rows.push_back(Row{"shared RAM", 0x618010, Read::Store, 0, Write::Lanes, 0x00FF,
                       [](Machine& m, uint16_t v) { m.sharedRam[8] = uint8_t(v); },
                       [](Machine& m) { return uint16_t(0xFF00 | m.sharedRam[8]); }});
    rows.push_back(Row{"shared RAM, last byte", 0x619FFE, Read::Store, 0, Write::Lanes, 0x00FF,
                       [](Machine& m, uint16_t v) { m.sharedRam[4095] = uint8_t(v); },
                       [](Machine& m) { return uint16_t(0xFF00 | m.sharedRam[4095]); }});
    rows.push_back(MemoryRow("extra RAM", 0x660000, &Machine::extraRam, 0));
    rows.push_back(MemoryRow("extra RAM, last word", 0x663FFE, &Machine::extraRam, 0x3FFE));
    rows.push_back(SilentRow("0x664000", 0x664000, Read::Report, 0, Write::Ignored));
    // This window can be written but not read: a read is reported although the store holds the
    // word. With the bank at 0 it reaches offset 0x1FFE.
    rows.push_back(Row{"object RAM, this bank", 0x701FFE, Read::Report, 0, Write::Lanes, 0xFFFF,
                       [](Machine& m, uint16_t v) { SeedBigEndian(m.objectRam, 0x1FFE, v); },
                       [](Machine& m) { return BigEndian(m.objectRam, 0x1FFE); }});
    rows.push_back(SilentRow("object RAM gap", 0x702000, Read::Report, 0, Write::Report));
    rows.push_back(SilentRow("object RAM gap end", 0x707FFE, Read::Report, 0, Write::Report));
    rows.push_back(MemoryRow("object RAM, other bank", 0x708010, &Machine::objectRam, 0x2010));
    // The other bank's 0x2000 bytes repeat through the window: 0xE010 keeps 0x10 within the bank
    // and lands on 0x2010, as 0x708010 does.
    rows.push_back(MemoryRow("object RAM, other bank repeated", 0x70E010, &Machine::objectRam, 0x2010));
    rows.push_back(Row{"A register 1", 0x800102, Read::Report, 0, Write::Lanes, 0xFFFF,
                       [](Machine& m, uint16_t v) { m.regsA[1] = v; }, [](Machine& m) { return m.regsA[1]; }});
    // Registers are two bytes apart and the block appears again 0x4000 higher: 0x3E / 2 is
    // register 31.
    rows.push_back(Row{"A register 31, mirror", 0x80413E, Read::Report, 0, Write::Lanes, 0xFFFF,
                       [](Machine& m, uint16_t v) { m.regsA[31] = v; }, [](Machine& m) { return m.regsA[31]; }});
    // These B registers take writes but read as 0xFFFF with no report. The ones that do read back
    // are covered by the raster test.
    rows.push_back(Row{"B register 1", 0x800142, Read::Constant, 0xFFFF, Write::Lanes, 0xFFFF,
                       [](Machine& m, uint16_t v) { m.regsB[1] = v; }, [](Machine& m) { return m.regsB[1]; }});
    rows.push_back(Row{"B register 31, mirror", 0x80417E, Read::Constant, 0xFFFF, Write::Lanes, 0xFFFF,
                       [](Machine& m, uint16_t v) { m.regsB[31] = v; }, [](Machine& m) { return m.regsB[31]; }});
    rows.push_back(SilentRow("player buttons", 0x804000, Read::Constant, 0xFFFF, Write::Report));
    rows.push_back(SilentRow("kicks", 0x804010, Read::Constant, 0xFFFF, Write::Report));
    rows.push_back(SilentRow("system inputs", 0x804020, Read::Constant, 0xFFFF, Write::Report));
    rows.push_back(SilentRow("constant port", 0x804030, Read::Constant, 0xE021, Write::Report));
    // Ignored here means just that no report is printed. The write does reach the EEPROM and Z80
    // lines, which have their own test.
    rows.push_back(SilentRow("EEPROM and Z80 port", 0x804040, Read::Report, 0, Write::Ignored));
    rows.push_back(SilentRow("0x8040A0", 0x8040A0, Read::Report, 0, Write::Ignored));
    rows.push_back(SilentRow("0x8040B0", 0x8040B0, Read::Constant, 0xFFFF, Write::Report));
    rows.push_back(SilentRow("0x8040B2", 0x8040B2, Read::Constant, 0xFFFF, Write::Report));
    // Just bit 0 is kept, so the seed 0xC3A5 sets bank 1 and a write of 0x1234 that reaches the
    // low lane sets bank 0.
    rows.push_back(Row{"object bank", 0x8040E0, Read::Report, 0, Write::Lanes, 0x00FF,
                       [](Machine& m, uint16_t v) { m.objectBank = v & 1; },
                       [](Machine& m) { return uint16_t(m.objectBank); }});
    rows.push_back(MemoryRow("video RAM", 0x900000, &Machine::videoRam, 0));
    rows.push_back(MemoryRow("video RAM, last word", 0x92FFFE, &Machine::videoRam, 0x2FFFE));
    rows.push_back(MemoryRow("work RAM", 0xFF0000, &Machine::workRam, 0));
    rows.push_back(MemoryRow("work RAM, last word", 0xFFFFFE, &Machine::workRam, 0xFFFE));
    // Several of these sit right at the edge of a mapped range, such as 0x617FFE and 0x61A000 on
    // either side of shared RAM, to catch a bound that is off by one word.
    for (uint32_t a : {0x500000u, 0x617FFEu, 0x61A000u, 0x710000u, 0x800000u, 0x8000FEu, 0x800180u, 0x804050u,
                       0x8040C0u, 0x930000u, 0xFEFFFEu})
        rows.push_back(SilentRow("unmapped", a, Read::Report, 0, Write::Report));
    return rows;
}

struct Access {
    const char* kind;
    uint32_t offset;  // 0 even byte or word, 1 odd byte
    int size;         // 1 or 2
};
constexpr Access kAccesses[] = {{"byte even", 0, 1}, {"byte odd", 1, 1}, {"word", 0, 2}};

// The exact text expected on standard error. The pc in it has to be the one SetUp puts in the CPU.
std::string ReportLine(const char* kind, uint32_t address) {
    char line[64];
    std::snprintf(line, sizeof line, "%s of %06X (pc %06X): nothing there\n", kind, address, 0x123456u);
    return line;
}

class MemoryMap : public ::testing::Test {
protected:
    void SetUp() override {
        // The allowance doesn't belong to a Machine, so what an earlier test used up has to be
        // refilled here.
        UnmappedReportsLeft() = 200;
        board.m().m68k.pc = 0x123456;
    }
    Board board;
};

TEST_F(MemoryMap, EveryRowByAccessKind) {
    Machine& m = board.m();
    for (const Row& row : MapRows()) {
        // Three accesses per row, with the store seeded afresh before each read and each write so
        // that none depends on the one before.
        for (const Access& access : kAccesses) {
            SCOPED_TRACE(std::string(row.name) + ", " + access.kind);
            const uint32_t a = row.address + access.offset;

            // Read.
            if (row.seed) row.seed(m, 0xC3A5);
            uint16_t expectedWord = row.read == Read::Constant ? row.constant : 0xFFFF;
            // Taken from the store and not from the seed, since some rows keep less than a word:
            // shared RAM seeded with 0xC3A5 observes as 0xFFA5.
            if (row.read == Read::Store) expectedWord = row.observe(m);
            // Refilled for each access, or the limit of 200 could silence a report that is
            // expected.
            UnmappedReportsLeft() = 200;
            ::testing::internal::CaptureStderr();
            const uint16_t got = access.size == 2 ? m.Read16(a) : m.Read8(a);
            const std::string readErr = ::testing::internal::GetCapturedStderr();
            // The even address is the high byte: from 0xC3A5 a byte read gives 0xC3 at offset 0
            // and 0xA5 at offset 1.
            const uint16_t expected = access.size == 2 ? expectedWord
                                      : access.offset  ? uint8_t(expectedWord)
                                                       : uint8_t(expectedWord >> 8);
            EXPECT_EQ(got, expected);
            // The report names the word's even address even when the odd byte was read, hence
            // row.address and not a.
            EXPECT_EQ(readErr, row.read == Read::Report ? ReportLine("read", row.address) : "");

            // Write: the word 0x1234, or its byte at this address.
            if (row.seed) row.seed(m, 0xC3A5);
            const uint16_t before = row.observe ? row.observe(m) : 0;
            ::testing::internal::CaptureStderr();
            // The lanes this access drives, before the row's own lanes narrow them.
            uint16_t mask;
            if (access.size == 2) {
                m.Write16(a, 0x1234);
                mask = 0xFFFF;
            } else if (access.offset) {
                m.Write8(a, 0x34);
                mask = 0x00FF;
            } else {
                m.Write8(a, 0x12);
                mask = 0xFF00;
            }
            const std::string writeErr = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(writeErr, row.write == Write::Report ? ReportLine("write", row.address) : "");
            if (row.write == Write::Lanes) {
                const uint16_t lanes = mask & row.lanes;
                // Lanes not reached keep their old bits. For shared RAM holding 0xFFA5, a word
                // write gives 0xFF34 and an even byte write changes nothing.
                uint16_t want = uint16_t((before & ~lanes) | (0x1234 & lanes));
                // The bank register stores one bit, so the merged word doesn't apply: 0x34 & 1 is
                // 0, and a high-lane write leaves the bank as seeded.
                if (row.address == 0x8040E0) want = lanes ? (0x34 & 1) : before;
                EXPECT_EQ(row.observe(m), want);
            } else if (row.observe) {
                // Storage behind a row that takes no writes, here the program ROM, must come
                // through unchanged.
                EXPECT_EQ(row.observe(m), before);
            }
        }
    }
}

TEST_F(MemoryMap, ReportsStopAfterTwoHundred) {
    Machine& m = board.m();
    UnmappedReportsLeft() = 200;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 250; ++i) m.Read16(0x500000);
    const std::string err = ::testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (char c : err) lines += c == '\n';
    EXPECT_EQ(lines, 200u);
    // Running out of reports stops the printing alone; the value read stays the same.
    EXPECT_EQ(m.Read16(0x500000), 0xFFFF);
}

// Bit b of a player's word and the one port bit it clears while pressed.
struct InputBit {
    int player;
    int bit;
    uint32_t port;  // 0 when the bit reaches no port
    int portBit;
};

std::vector<InputBit> InputBits() {
    std::vector<InputBit> bits;
    for (int player = 1; player <= 2; ++player) {
        // Both players share port 0x804000, player 1 in the low byte and player 2 in the high
        // byte.
        const int shift = player == 1 ? 0 : 8;
        for (int b = 0; b < 7; ++b) bits.push_back({player, b, 0x804000, b + shift});
        if (player == 1) {
            bits.push_back({1, 7, 0x804010, 0});
            bits.push_back({1, 8, 0x804010, 1});
            bits.push_back({1, 9, 0x804010, 2});
        } else {
            bits.push_back({2, 7, 0x804010, 4});
            bits.push_back({2, 8, 0x804010, 5});
            // Player 2's bit 9 breaks the pattern: it sits in the system port, not beside bits 7
            // and 8.
            bits.push_back({2, 9, 0x804020, 14});
        }
        bits.push_back({player, 10, 0x804020, player == 1 ? 8 : 9});
        bits.push_back({player, 11, 0x804020, player == 1 ? 12 : 13});
        // The top four bits are wired to nothing. Port 0 equals none of the tested ports, so all
        // three are expected to stay released.
        for (int b = 12; b < 16; ++b) bits.push_back({player, b, 0, 0});
    }
    return bits;
}

TEST_F(MemoryMap, EveryPlayerBitMovesExactlyItsPortBit) {
    Machine& m = board.m();
    constexpr uint32_t kPorts[3] = {0x804000, 0x804010, 0x804020};
    m.player1 = m.player2 = 0;
    uint16_t released[3];
    for (int p = 0; p < 3; ++p) released[p] = m.Read16(kPorts[p]);
    EXPECT_EQ(released[0], 0xFFFF);
    EXPECT_EQ(released[1], 0xFFFF);
    EXPECT_EQ(released[2], 0xFFFF);  // EEPROM data out idles high
    for (const InputBit& in : InputBits()) {
        SCOPED_TRACE("player " + std::to_string(in.player) + " bit " + std::to_string(in.bit));
        m.player1 = in.player == 1 ? uint16_t(1u << in.bit) : 0;
        m.player2 = in.player == 2 ? uint16_t(1u << in.bit) : 0;
        for (int p = 0; p < 3; ++p) {
            // Inputs are active low, so a pressed button clears its bit: player 2's bit 9 turns
            // 0xFFFF into 0xBFFF at 0x804020. Checking all three ports also catches a bit that
            // shows up in a second place.
            const uint16_t want = kPorts[p] == in.port ? uint16_t(released[p] & ~(1u << in.portBit)) : released[p];
            EXPECT_EQ(m.Read16(kPorts[p]), want) << std::hex << kPorts[p];
        }
    }
    m.player1 = m.player2 = 0;
    m.testSwitch = 1;
    // The switch clears bit 1 and the service coin bit 2, the latter read with the switch released
    // again.
    EXPECT_EQ(m.Read16(0x804020), 0xFFFD);
    m.testSwitch = 0;
    m.serviceCoin = 1;
    EXPECT_EQ(m.Read16(0x804020), 0xFFFB);
}

TEST_F(MemoryMap, ByteReadsOfThePortsAndSharedRam) {
    Machine& m = board.m();
    m.eeprom.dataOut = 0;
    m.player1 = 0x400;  // P1 Start: port 0x804020 bit 8
    // The low byte loses bit 0 to the EEPROM's data line and the high byte loses bit 0 to the
    // Start button, which is bit 8 of the word.
    EXPECT_EQ(m.Read8(0x804021), 0xFE);
    EXPECT_EQ(m.Read8(0x804020), 0xFE);
    m.sharedRam[0] = 0x42;
    EXPECT_EQ(m.Read8(0x618000), 0xFF);
    EXPECT_EQ(m.Read8(0x618001), 0x42);
}

TEST_F(MemoryMap, ObjectBanks) {
    Machine& m = board.m();
    m.Write16(0x8040E0, 1);
    ASSERT_EQ(m.objectBank, 1);
    m.Write16(0x700000, 0xAAAA);  // bank 1
    EXPECT_EQ(BigEndian(m.objectRam, 0x2000), 0xAAAA);
    // The two windows swap with the bank: 0x700000 now reaches offset 0x2000 and 0x708000 reaches
    // offset 0, still clear from construction.
    EXPECT_EQ(m.Read16(0x708000), 0x0000);  // bank 0
    m.Write16(0x708000, 0x5555);
    EXPECT_EQ(m.Read16(0x70A000), 0x5555);
    EXPECT_EQ(BigEndian(m.objectRam, 0), 0x5555);
    m.Write8(0x8040E0, 0);  // the high lane alone changes nothing
    EXPECT_EQ(m.objectBank, 1);
}

TEST_F(MemoryMap, RasterRegisters) {
    Machine& m = board.m();
    m.Write16(0x800150, 0x8123);
    // Nine bits are kept: 0x8123 & 0x1FF is 0x123.
    EXPECT_EQ(m.rasterReload[0], 0x123);
    EXPECT_EQ(m.rasterCounter[0], 0x123);
    m.Write16(0x804152, 0x0045);  // mirror, counter 1, reload only
    EXPECT_EQ(m.rasterReload[1], 0x045);
    EXPECT_EQ(m.rasterCounter[1], 0);
    EXPECT_EQ(m.Read16(0x800150), 0x123);
    m.rasterCounter[1] = 0xFFFF;
    // The read gives the counter cut to nine bits, not the reload value, which is still 0x045.
    EXPECT_EQ(m.Read16(0x800152), 0x1FF);

    m.Write16(0x80014E, 0x0081);
    // The position is the written value without bit 0: 0x81 >> 1 is 0x40. Bit 0 stays in B
    // register 7 and comes back in the readouts below.
    EXPECT_EQ(m.rasterPosition, 0x40);

    // Position readout: 40 cycles into a line whose latch is 20 -> (20 - 10) x 2, bit 0 from B 7.
    m.rasterLatch = 20;
    m.cpuSpeed = 1;
    m.lineEnd = 5000;
    // At this speed a line is 1024 cycles and four cycles make one step, so 40 cycles are 10 steps
    // and the readout is 21.
    m.m68k.cycles = 5000 - 1024 + 40;
    EXPECT_EQ(m.Read16(0x80014E), (10 * 2) | 1);
    // Further than the latch: the difference wraps within 9 bits.
    m.m68k.cycles = 5000 - 1024 + 400;
    // 400 cycles are 100 steps: 20 - 100 is -80, doubled -160, which wraps to 0x160, and bit 0
    // makes it 0x161.
    EXPECT_EQ(m.Read16(0x80014E), ((uint32_t(20 - 100) * 2) & 0x1FE) | 1);

    m.Write16(0x800140, 0xFFFF);
    m.Write16(0x800142, 0x0003);
    // Registers 2 and 3 read as the low and high words of the unsigned product of registers 0 and
    // 1: 0xFFFF x 3 is 0x2FFFD.
    EXPECT_EQ(m.Read16(0x800144), 0xFFFD);
    EXPECT_EQ(m.Read16(0x800146), 0x0002);
}

TEST_F(MemoryMap, SoundCommandHook) {
    Machine& m = board.m();
    // A command is laid down in shared RAM first and runs when byte 15, at 0x61801F, is written
    // with something other than 0xFF. That byte therefore has to be written last.
    m.Write8(0x618001, 0xFF);
    m.Write8(0x618003, 0x0C);  // master fade in
    m.Write8(0x61801F, 0xFF);  // still free: no command
    EXPECT_EQ(m.music.masterFadeStep, 0);
    m.Write8(0x61801F, 0x00);
    EXPECT_EQ(m.music.masterFadeStep, 1);
    EXPECT_EQ(m.music.masterGain, 0u);

    // Cleared by hand so that a step of 1 below can come from this write alone.
    m.music.masterFadeStep = 0;
    m.Write16(0x61801E, 0xAB00);  // only the low byte is stored, and it completes
    EXPECT_EQ(m.sharedRam[15], 0x00);
    EXPECT_EQ(m.music.masterFadeStep, 1);
    m.music.masterFadeStep = 0;
    m.Write16(0x61801E, 0x00FF);
    EXPECT_EQ(m.music.masterFadeStep, 0);
    m.Write8(0x61801E, 0x00);  // high lane alone: nothing stored, no command
    EXPECT_EQ(m.sharedRam[15], 0xFF);
    EXPECT_EQ(m.music.masterFadeStep, 0);
}

TEST_F(MemoryMap, Z80RunLineAndEepromLines) {
    Machine& m = board.m();
    m.z80.pc = 0x1234;
    m.Write16(0x804040, 0x0008);
    // Bit 3 of the low byte is the run line.
    EXPECT_EQ(m.z80Running, 1);
    EXPECT_EQ(m.z80.pc, 0);  // reset on the rising edge
    m.z80.pc = 0x1234;
    m.Write16(0x804040, 0x0008);
    EXPECT_EQ(m.z80.pc, 0x1234);  // no edge
    m.Write8(0x804040, 0x00);     // even byte: EEPROM lines only
    EXPECT_EQ(m.z80Running, 1);
    m.Write8(0x804040, 0x40);
    // Bit 14 of the word, so 0x40 in the even byte, drives the EEPROM's select line.
    EXPECT_EQ(m.eeprom.csLine, 1);
    m.Write8(0x804041, 0x00);
    EXPECT_EQ(m.z80Running, 0);
    // The odd byte stops the Z80 without moving the EEPROM lines; the two halves of the port are
    // independent.
    EXPECT_EQ(m.eeprom.csLine, 1);
}

TEST_F(MemoryMap, PaletteRegisterUploadsAndChargesUnderArcadeTiming) {
    Machine& m = board.m();
    m.arcadeTiming = 0;
    m.Write16(0x80010A, 0x1234);
    EXPECT_EQ(m.paletteDmaPending, 0);
    m.arcadeTiming = 1;
    // One byte is enough to start the transfer, and it merges into the register: the high byte
    // 0x12 stays and the low one becomes 0, giving 0x1200.
    m.Write8(0x80410B, 0x00);  // mirror, byte
    EXPECT_EQ(m.paletteDmaPending, 1);
    EXPECT_EQ(m.regsA[5], 0x1200);
}

TEST_F(MemoryMap, FetchReadsTheDecipheredImage) {
    Machine& m = board.m();
    // The machine reads the board's ROM set in place, so changes made after construction are seen.
    // The two images differ here to show which one an access used.
    board.set.opcodes[0x200] = 0xAB;
    board.set.opcodes[0x201] = 0xCD;
    board.set.program[0x200] = 0x11;
    board.set.program[0x201] = 0x22;
    EXPECT_EQ(m.Fetch16(0x200), 0xABCD);
    EXPECT_EQ(m.Read16(0x200), 0x1122);
    m.workRam[0x10] = 0x77;
    m.workRam[0x11] = 0x88;
    EXPECT_EQ(m.Fetch16(0xFF0010), 0x7788);  // past the image: as a data read
}

TEST_F(MemoryMap, AcknowledgeClearsBothInterrupts) {
    Machine& m = board.m();
    m.vblankPending = m.rasterPending = 1;
    m.m68k.pendingLevel = 6;
    // Both sources go with a single acknowledge, even though the level passed is 2 and the pending
    // one is 6.
    m.AcknowledgeInterrupt(2);
    EXPECT_EQ(m.vblankPending, 0);
    EXPECT_EQ(m.rasterPending, 0);
    EXPECT_EQ(m.m68k.pendingLevel, 0);
}

}  // namespace
}  // namespace board_test
