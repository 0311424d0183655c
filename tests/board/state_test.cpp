// Save states: a byte-identical round trip, the older versions, every
// truncation and a set of crafted streams. A load that fails must leave the
// EEPROM as it was, never move or resize a memory, and leave a board that runs
// again after a reset.
#include <cstdint>
#include <cstring>

#include "board_fixture.h"
#include "tests/board/section_size.h"

namespace board_test {
namespace {

// Where each part of the board's state sits in a saved stream.
struct Layout {
    // Byte offsets from the start of the stream, in the order the parts are written; end is the
    // total length. The tests use them to cut a stream at a known part or to overwrite a single
    // field.
    size_t m68k, z80, sdrv, qsnd, vide, eepr, workRam, videoRam, objectRam, extraRam, shared, z80Ram, regsA, regsB,
        outputRegs, frameCount, scanline, lineEnd, vblank, rasterPending, counters, reloads, objectBank, z80Running,
        z80Bank, soundClock, nextIrq, samplesMade, nextSample, tickPending, queueCount, queue, headDue, lastApplied,
        song, palette, end;
};

using quillmar::test::SectionSize;

// Adds up the sizes in stream order; in each line the comma stores the offset before the size is
// added. A new field in the machine's state needs its line here at the same place, or every later
// offset is wrong. The round-trip test compares end with the real length.
Layout LayoutOf(Machine& m) {
    Layout l{};
    // The machine's own four-byte tag comes before the first part.
    size_t at = 4;
    l.m68k = at, at += SectionSize(m.m68k);
    l.z80 = at, at += SectionSize(m.z80);
    // Without a driver the section takes no bytes at all, so sdrv and qsnd are then the same
    // offset.
    l.sdrv = at, at += m.driver ? SectionSize(*m.driver) : 0;
    l.qsnd = at, at += SectionSize(m.qsound);
    l.vide = at, at += SectionSize(m.renderer);
    l.eepr = at, at += SectionSize(m.eeprom);
    // These four memories are stored with a 64-bit length in front of their bytes. Shared RAM and
    // Z80 RAM below have no length.
    l.workRam = at, at += 8 + kWorkRamSize;
    l.videoRam = at, at += 8 + kVideoRamSize;
    l.objectRam = at, at += 8 + kObjectRamSize;
    l.extraRam = at, at += 8 + kExtraRamSize;
    l.shared = at, at += kSharedRamSize;
    l.z80Ram = at, at += kZ80RamSize;
    l.regsA = at, at += 64;
    l.regsB = at, at += 64;
    l.outputRegs = at, at += 12;
    l.frameCount = at, at += 8;
    l.scanline = at, at += 4;
    l.lineEnd = at, at += 8;
    l.vblank = at, at += 1;
    l.rasterPending = at, at += 1;
    // Two 16-bit raster counters, then the raster latch at +4. The next six bytes are laid out
    // alike: two reloads, then the raster position at +4.
    l.counters = at, at += 6;
    l.reloads = at, at += 6;
    l.objectBank = at, at += 1;
    l.z80Running = at, at += 1;
    l.z80Bank = at, at += 1;
    l.soundClock = at, at += 8;
    l.nextIrq = at, at += 8;
    l.samplesMade = at, at += 8;
    l.nextSample = at, at += 8;
    l.tickPending = at, at += 1;
    l.queueCount = at, at += 8;
    // Each queued write takes 12 bytes, so the end of the layout depends on the machine's queue:
    // the three entries from Populate take 36.
    l.queue = at, at += 12 * m.chipQueue.size();
    l.headDue = at, at += 8;
    l.lastApplied = at, at += 8;
    // A four-byte tag and 32 bytes of music state. Version 5 ends before it, version 6 right after
    // it.
    l.song = at, at += 4 + 32;
    l.palette = at, at += 1;
    l.end = at;
    return l;
}

std::vector<uint8_t> Save(Machine& m) {
    std::vector<uint8_t> bytes;
    StateStream s = StateStream::ForWriting(bytes);
    m.SerializeState(s);
    EXPECT_TRUE(s.ok);
    return bytes;
}

// Gives a board state in every part: a program run, registers, timers, queue, music.
void Populate(Board& board) {
    Machine& m = board.m();
    EXPECT_TRUE(board.RunUntilDone());
    m.videoRam[0x100] = 0x12;
    m.objectRam[0x2100] = 0x34;
    m.extraRam[0x3FFF] = 0x56;
    m.z80Ram[0x10] = 0x78;
    m.sharedRam[0xFFD] = 0x88;
    m.regsA[9] = 0x1111;
    m.regsB[7] = 0x2222;
    m.outputRegs[2] = 0x3333;
    m.frameCount = 1234;
    m.scanline = 100;
    // Timers as a line boundary leaves them: each a short step from its clock.
    m.lineEnd = 999999;
    m.m68k.cycles = 1000004;
    m.vblankPending = 1;
    m.rasterCounter[0] = 0x55;
    m.rasterLatch = 0x21;
    m.rasterReload[1] = 0x66;
    m.rasterPosition = 0x21;
    m.objectBank = 1;
    m.z80Running = 1;
    m.z80Bank = 3;
    m.soundClock = 122880;
    m.z80.cycles = 122887;
    m.nextZ80Irq = 128000;
    m.samplesMade = 369;
    m.nextSampleTime = 123138;
    m.driverTickPending = 1;
    // Fields differ from entry to entry and include large values, so a swapped or shortened field
    // would show after the round trip.
    m.chipQueue = {ChipWrite{0x80, 0x1234, 0, 700}, ChipWrite{0x81, 0xFFFF, 0x4321, 100},
                   ChipWrite{0xD9, 1370, 0, 0x12345678}};
    m.queueHeadDue = 123000;
    m.lastChipApplied = 122000;
    m.music.song = 7;
    m.music.startCount = 2;
    m.music.musicGain = 0x8000;
    m.music.musicFadeStep = -3;
    m.music.masterFadeStep = 5;
    m.paletteDmaPending = 1;
    m.eeprom.Clock(1, 0, 0);  // mid-protocol: chip selected
}

TEST(State, RoundTripIsByteIdentical) {
    Board a;
    Populate(a);
    const std::vector<uint8_t> saved = Save(a.m());
    // Tags are 32-bit numbers stored low byte first, so MACH reads as HCAM in the bytes, followed
    // by M68K as K86M.
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 8), "HCAMK86M");
    const Layout layout = LayoutOf(a.m());
    EXPECT_EQ(saved.size(), layout.end);
    EXPECT_EQ(std::string(saved.begin() + layout.eepr, saved.begin() + layout.eepr + 4), "RPEE");
    EXPECT_EQ(std::string(saved.begin() + layout.song, saved.begin() + layout.song + 4), "GNOS");

    Board b;
    std::vector<uint8_t> input = saved;
    StateStream in = StateStream::ForReading(input);
    b.m().SerializeState(in);
    EXPECT_TRUE(in.ok);
    EXPECT_EQ(in.position, input.size());
    // Saving the loaded board again compares every stored field at once; the checks after it name
    // a few, so that a failure is easier to place.
    EXPECT_EQ(Save(b.m()), saved);
    EXPECT_EQ(b.m().chipQueue.size(), 3u);
    EXPECT_EQ(b.m().chipQueue[1].pc, 0x4321);
    EXPECT_EQ(b.m().chipQueue[2].delay, 0x12345678u);
    // Board b has not run the program, so this word can only have come from the stream.
    EXPECT_EQ(b.m().eeprom.words[5], 0x1234);
    EXPECT_EQ(b.m().eeprom.dirty, 0);  // not part of a state
    EXPECT_EQ(b.m().music.musicFadeStep, -3);
}

TEST(State, RoundTripWithADriver) {
    const char id[] = "TEST SOUND PROGRAM 0001 19970";
    RomSet set;
    set.program = LoadProgram("board_eeprom.bin");
    set.program.resize(0x8000, 0x4E);
    set.opcodes = set.program;
    set.z80.assign(0x8000, 0);
    // Copies the 29 characters without the terminating zero. The same text is given to Machine,
    // which then creates a driver; the board built from the set alone further down has none.
    std::memcpy(&set.z80[0x16], id, 29);
    Machine a(set, id);
    ASSERT_NE(a.driver, nullptr);
    a.driver->state.tempo = -5;
    // Ring indexes must stand on a 16-byte slot: 0x30 is the start of slot 3 and loads, while the
    // 0x38 tried below is 8 bytes into it and is refused.
    a.driver->state.ringWrite = 0x30;
    const std::vector<uint8_t> saved = Save(a);
    EXPECT_EQ(std::string(saved.begin() + LayoutOf(a).sdrv, saved.begin() + LayoutOf(a).sdrv + 4), "VRDS");
    // A fixed number on purpose: SectionSize follows whatever Serialize writes, so only this line
    // notices when the driver's section changes size.
    EXPECT_EQ(LayoutOf(a).qsnd - LayoutOf(a).sdrv, 3976u);

    Machine b(set, id);
    std::vector<uint8_t> input = saved;
    StateStream in = StateStream::ForReading(input);
    b.SerializeState(in);
    EXPECT_TRUE(in.ok);
    EXPECT_EQ(Save(b), saved);

    // A ring index between slots would take a command across the ring's end.
    std::vector<uint8_t> badRing = saved;
    badRing[LayoutOf(a).sdrv + 4 + 264] = 0x38;  // ringRead
    Machine c(set, id);
    c.driver->state.tempo = 77;
    StateStream bad = StateStream::ForReading(badRing);
    c.SerializeState(bad);
    EXPECT_FALSE(bad.ok);
    // The stream holds tempo -5. Finding 77 shows that a refused section leaves the driver's state
    // alone, including fields that come before the bad one or after it.
    EXPECT_EQ(c.driver->state.tempo, 77);
    EXPECT_EQ(c.driver->state.ringRead, 0);

    // A board without a driver cannot take it, nor the other way round.
    Machine withoutDriver(set);
    StateStream in2 = StateStream::ForReading(input);
    withoutDriver.SerializeState(in2);
    EXPECT_FALSE(in2.ok);
}

TEST(State, OlderVersionsEndEarlier) {
    Board a;
    Populate(a);
    const std::vector<uint8_t> saved = Save(a.m());
    const Layout layout = LayoutOf(a.m());

    struct Case {
        int32_t version;
        size_t length;
        bool musicKept;
    };
    // Any version outside 1..6 reads the whole current format, the extremes included.
    for (const Case& c :
         {Case{5, layout.song, false}, Case{6, layout.palette, true}, Case{7, layout.end, true},
          Case{INT32_MIN, layout.end, true}, Case{INT32_MAX, layout.end, true}, Case{0, layout.end, true}}) {
        SCOPED_TRACE(c.version);
        Board b;
        // Values that neither the stream nor a fresh board has. Where a version lacks the part,
        // the load has to put the default there and not leave these standing.
        b.m().music.song = 9;
        b.m().paletteDmaPending = 1;
        // The input ends exactly where the version does. Reading too far clears ok, and reading
        // too little leaves position short of the size.
        std::vector<uint8_t> input(saved.begin(), saved.begin() + c.length);
        StateStream in = StateStream::ForReading(input, c.version);
        b.m().SerializeState(in);
        EXPECT_TRUE(in.ok);
        EXPECT_EQ(in.position, input.size());
        EXPECT_EQ(b.m().music.song, c.musicKept ? 7 : -1);
        EXPECT_EQ(b.m().music.musicGain, c.musicKept ? 0x8000u : 0x10000u);
        // Versions 5 and 6 end before the palette byte and must give 0; the others read the 1 that
        // Populate stored.
        EXPECT_EQ(b.m().paletteDmaPending, c.version == 5 || c.version == 6 ? 0 : 1);
    }
}

// What a failed load must not touch.
struct Guard {
    // Refers to the live machine, while eeprom below is a copy made when the guard is built. The
    // EEPROM must therefore be filled before the guard is constructed.
    Machine& m;
    Eeprom eeprom;
    const uint8_t* memories[4];
    size_t sizes[4];
    explicit Guard(Machine& machine) : m(machine), eeprom(machine.eeprom) {
        const std::vector<uint8_t>* v[4] = {&m.workRam, &m.videoRam, &m.objectRam, &m.extraRam};
        for (int i = 0; i < 4; ++i) memories[i] = v[i]->data(), sizes[i] = v[i]->size();
    }
    void Check() const {
        EXPECT_EQ(std::memcmp(m.eeprom.words, eeprom.words, sizeof eeprom.words), 0);
        EXPECT_EQ(m.eeprom.address, eeprom.address);
        const std::vector<uint8_t>* v[4] = {&m.workRam, &m.videoRam, &m.objectRam, &m.extraRam};
        for (int i = 0; i < 4; ++i) {
            // Comparing the address as well as the size catches a vector that was reallocated at
            // the same length. The bytes inside are not compared.
            EXPECT_EQ(v[i]->data(), memories[i]);
            EXPECT_EQ(v[i]->size(), sizes[i]);
        }
        // These fields need not keep their old values after a failed load, only stay in range:
        // bank 0 or 1, word address 0 to 63, scanline 0 to 261.
        EXPECT_LE(m.objectBank, 1);
        EXPECT_LE(m.eeprom.address, 63u);
        EXPECT_GE(m.scanline, 0);
        EXPECT_LT(m.scanline, 262);
    }
};

// After a failed load the front end resets the board, which must then run
// whole frames: the program finishes its EEPROM work within them.
void ResetAndRun(Board& board) {
    Machine& m = board.m();
    m.Reset();
    for (int frame = 0; frame < 3; ++frame) m.RunFrame();
    EXPECT_EQ(m.frameCount, 3u);
    EXPECT_EQ(m.scanline, kVblankLine);
    // The 68000 stores the high byte of a word first, so the marker's upper half is at the lower
    // address.
    EXPECT_EQ(m.workRam[2], kDoneMarker >> 8);
    // The program writes this word itself, replacing the tests' 0x5A5A filling, and so sets dirty.
    // For that reason the guard has to be checked before this function runs.
    EXPECT_EQ(m.eeprom.words[5], 0x1234);
    EXPECT_EQ(m.eeprom.dirty, 1);
}

TEST(State, EveryTruncationFailsCleanly) {
    Board source;
    Populate(source);
    const std::vector<uint8_t> saved = Save(source.m());
    const Layout layout = LayoutOf(source.m());

    Board target;
    // A pattern unlike the source's word 5, 0x1234, so that words taken from a failed stream can
    // be told apart.
    for (uint16_t& w : target.m().eeprom.words) w = 0x5A5A;
    const Guard guard(target.m());

    // Cut at every byte, but inside the four memories only near their ends and
    // every 509th byte: every cut inside a memory's bytes meets the same case.
    auto insideMemory = [&](size_t cut) {
        for (size_t start : {layout.workRam, layout.videoRam, layout.objectRam, layout.extraRam}) {
            const size_t end = start + 8 +
                               (start == layout.workRam    ? kWorkRamSize
                                : start == layout.videoRam ? kVideoRamSize
                                                           : kObjectRamSize);
            if (cut > start + 10 && cut + 2 < end) return (cut - start) % 509 != 0;
        }
        return false;
    };
    std::vector<uint8_t> input = saved;
    size_t tried = 0;
    // Runs from one byte short of the full stream down to the empty one. The test comes before the
    // decrement, so the unsigned counter does not wrap inside the loop, and the descending order
    // lets one vector serve every cut.
    for (size_t cut = saved.size(); cut-- > 0;) {
        if (insideMemory(cut)) continue;
        input.resize(cut);  // shrinking never moves the bytes
        StateStream in = StateStream::ForReading(input);
        target.m().SerializeState(in);
        // Stops at the first bad cut, as going on could print the same failure thousands of times.
        ASSERT_FALSE(in.ok) << "cut at " << cut;
        ++tried;
    }
    // Makes sure that the skipping above has not quietly dropped most of the cuts.
    EXPECT_GT(tried, 30000u);
    guard.Check();
    // One board has taken all the failed loads in turn, so whatever they left behind has to be
    // cleared by this reset.
    ResetAndRun(target);
}

TEST(State, CraftedStreamsAreRefused) {
    Board source;
    Populate(source);
    const std::vector<uint8_t> saved = Save(source.m());
    const Layout l = LayoutOf(source.m());

    // Writes the low byte first, as the stream does: 0x200 with width 2 becomes 00 02. A width of
    // 4 turns 0xFFFFFFFE into the signed value -2.
    auto put = [](std::vector<uint8_t>& bytes, size_t at, uint64_t value, int width) {
        for (int i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
    };
    struct Case {
        const char* name;
        size_t at;
        uint64_t value;
        int width;
    };
    // 4 bytes of tag, 64 words of 2 bytes, five single bytes and four 32-bit fields put the
    // address 153 bytes into the section.
    const size_t eepromAddress = l.eepr + 4 + 128 + 5 + 4 * 4;  // after the words, five bytes, four u32
    // Many values lie just past a limit, such as scanline 262 or bank 16. The count 2^61 times 12
    // bytes no longer fits in 64 bits. For the other count, 89 bytes follow the start of the queue
    // (36 + 8 + 8 + 36 + 1), so 89 / 12 + 1 = 8 entries would need 96. The MACH case changes only
    // the tag's lowest byte, from 0x48 to 0x49.
    const Case cases[] = {
        {"object bank 7", l.objectBank, 7, 1},
        {"work RAM length one short", l.workRam, kWorkRamSize - 1, 8},
        {"video RAM length one long", l.videoRam, kVideoRamSize + 1, 8},
        {"object RAM length 0", l.objectRam, 0, 8},
        {"extra RAM length 2^63", l.extraRam, uint64_t(1) << 63, 8},
        {"chip-queue count 2^61", l.queueCount, uint64_t(1) << 61, 8},
        {"chip-queue count one more than the bytes", l.queueCount, (saved.size() - l.queue) / 12 + 1, 8},
        {"EEPROM address 200", eepromAddress, 200, 4},
        {"EEPROM read bits 17", l.eepr + 4 + 128 + 5 + 8, 17, 4},
        {"EEPROM read bits -2", l.eepr + 4 + 128 + 5 + 8, 0xFFFFFFFE, 4},
        {"EEPROM flag byte 2", l.eepr + 4 + 128 + 2, 2, 1},
        {"scanline 262", l.scanline, 262, 4},
        {"scanline -1", l.scanline, 0xFFFFFFFF, 4},
        {"VBLANK flag 2", l.vblank, 2, 1},
        {"raster counter 0x200", l.counters, 0x200, 2},
        {"raster latch 0x100", l.counters + 4, 0x100, 2},
        {"raster reload 0xFFFF", l.reloads + 2, 0xFFFF, 2},
        {"raster position 0x100", l.reloads + 4, 0x100, 2},
        {"Z80 running flag 0xFF", l.z80Running, 0xFF, 1},
        {"Z80 bank 16", l.z80Bank, 16, 1},
        {"driver tick flag 3", l.tickPending, 3, 1},
        {"palette flag 9", l.palette, 9, 1},
        {"MACH tag", 0, 0x4D414349, 4},
        {"SONG tag", l.song, 0, 4},
    };

    Board target;
    for (uint16_t& w : target.m().eeprom.words) w = 0x5A5A;
    const Guard guard(target.m());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps the one changed field as the only reason for a refusal.
        std::vector<uint8_t> input = saved;
        put(input, c.at, c.value, c.width);
        StateStream in = StateStream::ForReading(input);
        target.m().SerializeState(in);
        EXPECT_FALSE(in.ok);
        // Checked inside the loop, so that the trace names the case that did the damage.
        guard.Check();
    }
    // The queue was refused whole: the target's stays as it was.
    EXPECT_LE(target.m().chipQueue.size(), 3u);
    ResetAndRun(target);
}

}  // namespace
}  // namespace board_test
