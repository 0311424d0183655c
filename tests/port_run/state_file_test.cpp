// State files: a save and a load give the board back byte for byte, and a
// file that is not a whole state of ours, cut anywhere, leaves the running
// board exactly as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "port/run/frame_hash.h"
#include "port/run/state_file.h"
#include "tests/board/section_size.h"
#include "tests/port_run/test_set_board.h"

namespace port_test {
namespace {

using port::CaptureMachine;
using port::DecodeStateFile;
using port::EncodeStateFile;

// The whole board as bytes, so that one comparison covers everything a state holds. The null is
// the place of the serialize hook, which only the last test uses.
std::vector<uint8_t> Capture(Machine& m) {
    std::vector<uint8_t> bytes;
    CaptureMachine(m, nullptr, bytes);
    return bytes;
}

void RunFrames(Machine& m, int n) {
    for (int i = 0; i < n; ++i) {
        m.RunFrame();
        // Samples pile up on the machine until someone takes them, and nobody does here.
        m.samples.clear();
    }
}

TEST(StateFile, SavedAndLoadedGivesTheSameBoardAndTheSameFramesAfter) {
    TempDir dir;
    auto a = NewBoard();
    a->player1 = 0x21;
    RunFrames(*a, 40);
    std::string error;
    ASSERT_TRUE(port::SaveStateFile(*a, nullptr, dir.File("s.bin"), error)) << error;
    const std::vector<uint8_t> atSave = Capture(*a);

    const std::vector<uint8_t> file = ReadAll(dir.File("s.bin"));
    ASSERT_GE(file.size(), 8u);
    // The magic and then version 7, low byte first. memcmp with a length is needed because the
    // text contains zero bytes.
    EXPECT_EQ(0, std::memcmp(file.data(), "5XVR\x07\0\0\0", 8));

    // A second board at another point takes the state and runs on in step.
    auto b = NewBoard();
    RunFrames(*b, 3);
    ASSERT_TRUE(port::LoadStateFile(*b, nullptr, dir.File("s.bin"), error)) << error;
    EXPECT_TRUE(Capture(*b) == atSave);
    // Both boards get the same input from here on, so a difference in hash or sound can only come
    // from what the load left behind.
    b->player1 = 0x21;
    for (int i = 0; i < 5; ++i) {
        a->RunFrame();
        b->RunFrame();
        ASSERT_EQ(port::FrameHash(*a, false, false), port::FrameHash(*b, false, false)) << "frame " << i;
        EXPECT_TRUE(a->samples == b->samples);
        a->samples.clear();
        b->samples.clear();
    }
}

struct BadHeader {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string message;  // after the file's name
    port::StateFault fault;
};

std::vector<uint8_t> Header(const char* magic, int32_t version, size_t extra) {
    std::vector<uint8_t> b(magic, magic + 4);
    // The cast to unsigned gives a negative version its two's complement bytes: -7 becomes F9 FF
    // FF FF.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(version) >> (8 * i)));
    b.resize(b.size() + extra, 0);
    return b;
}

TEST(StateFile, ABadHeaderChangesNothing) {
    using port::StateFault;
    const std::string cut = " is cut short: the file ends before the state does";
    // Starts with the bracket that closes the version number in the messages below. The limits
    // come from the constants, but versions 4 and 8 in the cases are fixed numbers just outside
    // them and must move when the range does.
    const std::string other = "); this build reads versions " + std::to_string(port::kOldestStateVersion) + " to " +
                              std::to_string(port::kStateVersion);
    // A short file counts as cut only while its bytes agree with the magic: 5X is cut short, but
    // hi is not a state at all. The 1000 extra bytes keep the long cases from failing for their
    // length instead.
    const std::vector<BadHeader> cases = {
        {"empty", {}, cut, StateFault::CutShort},
        {"two bytes of the magic", {'5', 'X'}, cut, StateFault::CutShort},
        {"seven bytes", {'5', 'X', 'V', 'R', 7, 0, 0}, cut, StateFault::CutShort},
        {"wrong magic", Header("5XVQ", 7, 1000), " is not a state file", StateFault::NotAState},
        {"a text file", {'h', 'i', '\n'}, " is not a state file", StateFault::NotAState},
        {"version 4", Header("5XVR", 4, 1000), " is a state of another version (4" + other, StateFault::OtherVersion},
        {"version 8", Header("5XVR", 8, 1000), " is a state of another version (8" + other, StateFault::OtherVersion},
        {"negative version", Header("5XVR", -7, 1000), " is a state of another version (-7" + other,
         StateFault::OtherVersion},
    };
    auto m = NewBoard();
    RunFrames(*m, 10);
    const std::vector<uint8_t> before = Capture(*m);
    for (const BadHeader& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        std::string error;
        port::StateFault fault = port::StateFault::None;
        EXPECT_FALSE(DecodeStateFile(*m, nullptr, bytes, "x.bin", error, &fault)) << c.what;
        EXPECT_EQ(error, "x.bin" + c.message) << c.what;
        EXPECT_EQ(fault, c.fault) << c.what;
        EXPECT_TRUE(Capture(*m) == before) << c.what;
    }
}

using quillmar::test::SectionSize;

// Cut short anywhere, a state fails and the board is as before. Every cut in
// the sections before the memories and in the registers, timers and sections
// after them is tried; inside the large memories every cut behaves alike, so
// those are sampled.
TEST(StateFile, EveryTruncationFailsAndLeavesTheBoardAsItWas) {
    auto source = NewBoard();
    source->player1 = 0x7;
    RunFrames(*source, 30);
    std::vector<uint8_t> whole;
    EncodeStateFile(*source, nullptr, whole);
    // Works out where the memories begin: 8 bytes of magic and version, 4 of the board's section
    // tag, then the sections in front. A new section there must be added to this sum, or the
    // coarse steps below fall in the wrong place.
    size_t head = 8 + 4 + SectionSize(source->m68k) + SectionSize(source->z80) + SectionSize(source->qsound) +
                  SectionSize(source->renderer) + SectionSize(source->eeprom);
    if (source->driver) head += SectionSize(*source->driver);
    const size_t memoriesEnd =
        head + 4 * 8 + kWorkRamSize + kVideoRamSize + kObjectRamSize + kExtraRamSize + kSharedRamSize + kZ80RamSize;
    ASSERT_LT(memoriesEnd, whole.size());

    // Every cut through the first 4 KB and the end, every 13th through the
    // rest of the sections before the memories, every 4099th inside them.
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < whole.size();) {
        cuts.push_back(cut);
        // The 64 bytes of margin on both sides keep the cuts around the edges of the memories in
        // the finer steps.
        const bool inMemories = cut > head + 64 && cut + 64 < memoriesEnd;
        cut += inMemories ? 4099 : (cut < 4096 || cut + 64 >= memoriesEnd) ? 1 : 13;
    }
    auto m = NewBoard();
    RunFrames(*m, 12);
    const std::vector<uint8_t> before = Capture(*m);
    std::vector<uint8_t> bytes = whole;
    // Goes from the longest cut to the shortest, because resize can then only drop bytes. Growing
    // the vector again would fill it with zeros instead of the state's own bytes.
    for (size_t i = cuts.size(); i-- > 0;) {
        bytes.resize(cuts[i]);
        std::string error;
        ASSERT_FALSE(DecodeStateFile(*m, nullptr, bytes, "cut", error)) << "cut at " << cuts[i];
        ASSERT_EQ(error, "cut is cut short: the file ends before the state does") << "cut at " << cuts[i];
        // Comparing the whole board each time is slow: every 61st cut.
        if (i % 61 == 0) {
            ASSERT_TRUE(Capture(*m) == before) << "cut at " << cuts[i];
        }
    }
    // More cuts than the first 4 KB and the bytes behind the memories would give at one per byte;
    // steps made too coarse by a change in the layout fail here.
    EXPECT_GT(cuts.size(), 4096 + (whole.size() - memoriesEnd));
    // The board is not renewed between cuts, so this last comparison also speaks for the failures
    // that were not compared one by one.
    EXPECT_TRUE(Capture(*m) == before);
    // And the whole file loads.
    std::string error;
    // Shows that the bytes were good and that only the cutting made them fail.
    EXPECT_TRUE(DecodeStateFile(*m, nullptr, whole, "whole", error)) << error;
}

TEST(StateFile, ABadSectionPutsTheBoardBackWithItsEeprom) {
    auto source = NewBoard();
    RunFrames(*source, 20);
    std::vector<uint8_t> bytes;
    EncodeStateFile(*source, nullptr, bytes);
    // The first byte after the magic and the version, so the header passes and the fault is found
    // only once the board itself is being read.
    bytes[8] ^= 0xFF;  // the board's own section tag

    auto m = NewBoard();
    RunFrames(*m, 7);
    // A value of this board's own, set before the capture. It must survive the failed load and not
    // be replaced by the EEPROM of the file.
    m->eeprom.words[3] = 0x1234;
    const std::vector<uint8_t> before = Capture(*m);
    const uint64_t frames = m->frameCount;
    std::string error;
    port::StateFault fault = port::StateFault::None;
    EXPECT_FALSE(DecodeStateFile(*m, nullptr, bytes, "bad", error, &fault));
    EXPECT_EQ(error, "bad is damaged: a part of the state is not what this build wrote there");
    EXPECT_EQ(fault, port::StateFault::Damaged);
    EXPECT_TRUE(Capture(*m) == before);
    EXPECT_EQ(m->frameCount, frames);
    EXPECT_EQ(m->eeprom.words[3], 0x1234);
}

TEST(StateFile, AFileThatCannotBeReadSaysSoAndChangesNothing) {
    TempDir dir;
    auto m = NewBoard();
    RunFrames(*m, 5);
    const std::vector<uint8_t> before = Capture(*m);
    std::string error;
    // Nothing has been saved in this new folder, so the slot's file does not exist.
    const std::string path = port::SlotPath(dir.File("board.eeprom"), 4);
    EXPECT_FALSE(port::LoadStateFile(*m, nullptr, path, error));
    EXPECT_EQ(error, "cannot read " + path);
    EXPECT_TRUE(Capture(*m) == before);
    EXPECT_FALSE(port::SaveStateFile(*m, nullptr, dir.File("no/such/folder/s.bin"), error));
    EXPECT_EQ(error,
              "cannot write " + dir.File("no/such/folder/s.bin") + " (" + std::string(std::strerror(ENOENT)) + ")");
}

// A file of an earlier build, without the music tracking and the palette
// byte, loads with both reset.
TEST(StateFile, AnOlderVersionLoadsWithItsMissingPartsReset) {
    auto source = NewBoard();
    RunFrames(*source, 15);
    for (int32_t version : {5, 6}) {
        // The header is put together by hand, as a normal save writes version 7. Setting
        // out.version makes SerializeState leave out the parts that the older version did not
        // have.
        std::vector<uint8_t> bytes;
        StateStream out = StateStream::ForWriting(bytes);
        uint32_t magic = port::kStateMagic;
        out.Value(magic);
        out.Value(version);
        out.version = version;
        source->SerializeState(out);

        auto m = NewBoard();
        // Values unlike the reset ones, so that a field the load merely leaves alone fails the
        // checks below.
        m->music.song = 7;
        m->music.musicGain = 5;
        m->paletteDmaPending = 1;
        std::string error;
        ASSERT_TRUE(DecodeStateFile(*m, nullptr, bytes, "old", error)) << version << ": " << error;
        EXPECT_EQ(m->frameCount, source->frameCount);
        EXPECT_EQ(m->paletteDmaPending, 0);
        // Only a version 5 file is expected to reset the music; for version 6 just the palette
        // byte is checked.
        if (version == 5) {
            EXPECT_EQ(m->music.song, -1);
            EXPECT_EQ(m->music.musicGain, 0x10000u);
        }
    }
}

TEST(StateFile, ALoadInTheSoundCheckForgetsTheWritesToCompare) {
    auto source = NewBoard(SoundMode::Check);
    RunFrames(*source, 5);
    std::vector<uint8_t> bytes;
    EncodeStateFile(*source, nullptr, bytes);
    auto m = NewBoard(SoundMode::Check);
    // Made-up leftovers on both sides of the comparison. They belong to the time before the load
    // and have no counterpart in the frames that follow it.
    m->z80Writes.push_back(ChipWrite{1, 2, 3, 4});
    m->driverWrites.push_back(ChipWrite{5, 6, 0, 7});
    std::string error;
    ASSERT_TRUE(DecodeStateFile(*m, nullptr, bytes, "s", error)) << error;
    EXPECT_TRUE(m->z80Writes.empty());
    EXPECT_TRUE(m->driverWrites.empty());
}

// The folder is whatever stands up to and including the last forward slash. A backslash does not
// count as a separator, so a path with only backslashes gives the bare file name, as does an empty
// one.
TEST(StateFile, SlotsLieBesideTheEepromFile) {
    struct Case {
        const char* eeprom;
        int32_t slot;
        const char* path;
    };
    const Case cases[] = {
        {"C:\\Games\\tolvek/board.eeprom", 3, "C:\\Games\\tolvek/state3.bin"},
        {"user/board.eeprom", 0, "user/state0.bin"},
        {"a/b/c.eeprom", -2, "a/b/state-2.bin"},
        {"board.eeprom", 3, "state3.bin"},
        {"C:\\x\\board.eeprom", 3, "state3.bin"},
        {"", 3, "state3.bin"},
        {"/", 9, "/state9.bin"},
    };
    for (const Case& c : cases) EXPECT_EQ(port::SlotPath(c.eeprom, c.slot), c.path) << c.eeprom;
}

TEST(StateFile, TheSerializeHookWritesAfterTheBoardAndReadsBack) {
    // Static, so the lambda can use it without a capture. The same hook writes and reads: the
    // direction lies in the stream.
    static uint32_t hookValue;
    auto hook = [](StateStream* s) { s->Value(hookValue); };
    auto m = NewBoard();
    RunFrames(*m, 3);
    hookValue = 0xABCD1234;
    std::vector<uint8_t> bytes;
    EncodeStateFile(*m, hook, bytes);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(0, std::memcmp(&bytes[bytes.size() - 4], "\x34\x12\xCD\xAB", 4));
    // Cleared so that the value at the end can only have come from the file.
    hookValue = 0;
    std::string error;
    EXPECT_TRUE(DecodeStateFile(*m, hook, bytes, "h", error)) << error;
    EXPECT_EQ(hookValue, 0xABCD1234u);
}

}  // namespace
}  // namespace port_test
