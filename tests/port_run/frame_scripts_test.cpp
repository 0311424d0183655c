// The per-frame scripts of the command line: scripted keys, made-up players,
// pokes, the work-RAM trace and the memory dump.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "port/run/frame_scripts.h"
#include "tests/port_run/test_set_board.h"

namespace port_test {
namespace {

// Gathers the keys a script holds for one tick, so that tests can compare them as a list. The
// remaining tests drive the other per-frame helpers directly on a board or on plain words: made-up
// players advance a random state, pokes write work RAM, the trace appends a range once per frame,
// and the dump writes memory to files. The trace has an order to keep: Open, then an Append per
// frame, then Finish, after which its file can be read.
std::vector<std::string> KeysAt(const std::string& keys, uint64_t tick) {
    std::vector<std::string> got;
    port::ForEachKeyAt(keys, tick, [&](std::string_view key) { got.emplace_back(key); });
    return got;
}

TEST(KeyScript, EntriesAreFoundByTheirTick) {
    using V = std::vector<std::string>;
    EXPECT_EQ(KeysAt("0:p,2:o,3:o", 0), V{"p"});
    EXPECT_EQ(KeysAt("0:p,2:o,3:o", 1), V{});
    EXPECT_EQ(KeysAt("0:p,2:o,3:o", 3), V{"o"});
    // A key's text runs to the next comma and may hold '=' and spaces; two keys on one tick arrive
    // in the order written.
    EXPECT_EQ(KeysAt("10:frun_ahead=1,10:cName x", 10), (V{"frun_ahead=1", "cName x"}));
    EXPECT_EQ(KeysAt("5:", 5), V{});      // nothing after the ':'
    EXPECT_EQ(KeysAt("5", 5), V{});       // no ':' at all
    EXPECT_EQ(KeysAt("x:p", 0), V{"p"});  // no number reads 0
    EXPECT_EQ(KeysAt("4:k12,4:-", 4), (V{"k12", "-"}));
}

TEST(KeyScript, ALaterKeyIsOneWithAGreaterTick) {
    EXPECT_TRUE(port::HasKeyAfter("0:p,2:o", 1));
    EXPECT_FALSE(port::HasKeyAfter("0:p,2:o", 2));
    EXPECT_FALSE(port::HasKeyAfter("0:p", 0));
    // The tick lies ahead, but with no key after the ':' the entry does not count.
    EXPECT_FALSE(port::HasKeyAfter("9:", 0));
    EXPECT_FALSE(port::HasKeyAfter("", 0));
}

TEST(AutoPlayers, InputChangesNowAndThenWithStartAndCoinRarer) {
    // The start must not be zero: shifts and XORs of zero give zero, and the players would draw
    // the same number for ever.
    uint64_t state = 7 * 0x9E3779B97F4A7C15ull + 0x01234567;
    uint16_t words[4] = {};
    const int frames = 200000;
    int changes = 0, starts = 0, coins = 0;
    uint64_t before = state;
    for (int f = 0; f < frames; ++f) {
        port::AdvanceAutoPlayers(state, words, 2);
        // Each step draws once per player, and once more for a player that changes.
        uint64_t x = before;
        // This loop is a second copy of the draw order; changing how often or in what order the
        // players draw breaks it, and with it the runs that a given seed reproduces.
        for (int i = 0; i < 2; ++i) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            // The low three bits are all zero in one draw of eight, and just then does the player
            // change and draw again.
            if (x & 7) continue;
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            ++changes;
            starts += (x >> 32) % 24 == 0;
            coins += (x >> 40) % 96 == 0;
        }
        // Equal states prove that both sides made the same number of draws; a single extra one
        // would part them at once.
        ASSERT_EQ(x, state);
        before = state;
        ASSERT_EQ(words[2] | words[3], 0);
        ASSERT_EQ(words[0] & 0xF000, 0);
    }
    // With 400000 chances, about 50000 changes are due, and among them about 2080 starts and 520
    // coins, enough for the rates to settle well within the tolerances.
    EXPECT_NEAR(double(changes) / (2.0 * frames), 1.0 / 8, 0.01);
    EXPECT_NEAR(double(starts) / changes, 1.0 / 24, 0.01);
    EXPECT_NEAR(double(coins) / changes, 1.0 / 96, 0.005);
}

TEST(AutoPlayers, PlayersBeyondTheCountKeepTheirWords) {
    uint64_t state = 0x01234567;
    // The marks have bits in the top four places, which the test above shows the players leave
    // clear, so a word that has been written cannot still equal its mark.
    uint16_t words[4] = {0, 0xAAAA, 0xBBBB, 0xCCCC};
    for (int f = 0; f < 1000; ++f) port::AdvanceAutoPlayers(state, words, 1);
    EXPECT_NE(words[0], 0);
    EXPECT_EQ(words[1], 0xAAAA);
    for (int f = 0; f < 1000; ++f) port::AdvanceAutoPlayers(state, words, 9);  // only four exist
    EXPECT_NE(words[3], 0xCCCC);
    // With no players nothing may be drawn either, or the count would shift the random sequence.
    const uint64_t kept = state;
    port::AdvanceAutoPlayers(state, words, 0);
    EXPECT_EQ(state, kept);
}

TEST(Pokes, BytesGoToWorkRamByTheirLowSixteenBits) {
    auto m = NewBoard();
    // Addresses and values are both hexadecimal: ff8000 keeps 8000, and the value 1234 keeps its
    // low byte, 34.
    port::ApplyPokes(*m, "ff8000=1,ff8001=ff,10=1234");
    EXPECT_EQ(m->workRam[0x8000], 1);
    EXPECT_EQ(m->workRam[0x8001], 0xFF);
    EXPECT_EQ(m->workRam[0x10], 0x34);
    // What came before the stop stays written: there is no check of the whole list beforehand and
    // no undoing.
    port::ApplyPokes(*m, "20=5,21,22=6");  // stops at the entry without '='
    EXPECT_EQ(m->workRam[0x20], 5);
    EXPECT_EQ(m->workRam[0x22], 0);
}

TEST(Trace, TheRangeIsAppendedEveryFrame) {
    TempDir dir;
    auto m = NewBoard();
    // The marks sit on the first and last byte of the range, to show that both ends belong to it:
    // 0x80FF - 0x8000 + 1 = 256 bytes.
    m->workRam[0x8000] = 0x11;
    m->workRam[0x80FF] = 0x22;
    std::string error;
    {
        port::WorkRamTrace trace;
        ASSERT_TRUE(trace.Open("ff8000-ff80ff:" + dir.File("t.bin"), error)) << error;
        EXPECT_TRUE(trace.Append(*m));
        m->workRam[0x8000] = 0x33;
        EXPECT_TRUE(trace.Append(*m));
        // Nothing is seen before the end of the run.
        EXPECT_FALSE(quillmar::IsRegularFile(dir.File("t.bin")));
        ASSERT_TRUE(trace.Finish(error)) << error;
    }
    const std::vector<uint8_t> t = ReadAll(dir.File("t.bin"));
    // Two frames of 256 bytes make 512, so the second frame's first byte is at index 256.
    ASSERT_EQ(t.size(), 512u);
    EXPECT_EQ(t[0], 0x11);
    EXPECT_EQ(t[255], 0x22);
    EXPECT_EQ(t[256], 0x33);
    {
        port::WorkRamTrace backwards;
        // A range that ends below its start is no error; it opens, appends and finishes, and
        // yields no bytes.
        ASSERT_TRUE(backwards.Open("20-10:" + dir.File("b.bin"), error)) << error;
        EXPECT_TRUE(backwards.Append(*m));
        ASSERT_TRUE(backwards.Finish(error)) << error;
    }
    EXPECT_EQ(ReadAll(dir.File("b.bin")).size(), 0u);
}

TEST(Trace, AFileThatCannotBeOpenedIsRefused) {
    TempDir dir;
    port::WorkRamTrace trace;
    const std::string path = dir.File("no/t.bin");
    std::string error;
    EXPECT_FALSE(trace.Open("0-1:" + path, error));
    EXPECT_EQ(error, "cannot write " + path + " (" + std::string(std::strerror(ENOENT)) + ")");
    EXPECT_FALSE(trace.IsOpen());
}

// A picture's name is the prefix as given, then the frame in at least six
// digits and ".png", however long the prefix's folders are.
TEST(Shots, TheNameIsThePrefixThenTheFrame) {
    // The prefix is 607 characters long, so a name built in a short fixed buffer would come out
    // cut.
    const std::string deep = std::string(300, 'd') + "/" + std::string(300, 'e') + "/shot_";
    const struct {
        std::string prefix;
        uint64_t frame;
        std::string name;
    } cases[] = {
        {"shot_", 60, "shot_000060.png"},
        {"", 0, "000000.png"},
        {"a/b", 1234567, "a/b1234567.png"},
        {deep, 120, deep + "000120.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(port::ShotName(c.prefix, c.frame), c.name) << c.prefix.size();
}

TEST(DumpRam, FourFilesWithTheRegistersLittleEndian) {
    TempDir dir;
    auto m = NewBoard();
    m->workRam[1] = 0x5A;
    m->regsA[0] = 0x1234;
    m->regsB[31] = 0xBEEF;
    m->outputRegs[5] = 0x0102;
    port::DumpRam(*m, dir.File("d"));
    EXPECT_EQ(ReadAll(dir.File("d")).size(), 65536u);
    EXPECT_EQ(ReadAll(dir.File("d"))[1], 0x5A);
    EXPECT_EQ(ReadAll(dir.File("d.video")).size(), 196608u);
    EXPECT_EQ(ReadAll(dir.File("d.objects")).size(), 16384u);
    const std::vector<uint8_t> regs = ReadAll(dir.File("d.regs"));
    // The file holds 16-bit words back to back: regsA from byte 0, regsB from 64 and outputRegs
    // from 128. So regsB[31] is at 64 + 62 = 126, and outputRegs[5] at 128 + 10 = 138, the last
    // word.
    ASSERT_EQ(regs.size(), 140u);
    EXPECT_EQ(regs[0], 0x34);
    EXPECT_EQ(regs[1], 0x12);
    EXPECT_EQ(regs[126], 0xEF);
    EXPECT_EQ(regs[127], 0xBE);
    EXPECT_EQ(regs[138], 0x02);
    EXPECT_EQ(regs[139], 0x01);
}

}  // namespace
}  // namespace port_test
