// The command line: what each option stores, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "port/settings/options.h"

namespace port {
namespace {

// Parses "game" followed by the arguments; stderr is captured.
struct Parsed {
    bool ok;  // the run goes on
    // Run sets ok. Both Done and Refused leave ok false, so tests of help and refusals check this
    // field to tell the two apart.
    CommandLine result;
    Options options;
    // All that was written to standard error during the parse: empty for a value that is taken,
    // the full message for one that is refused.
    std::string errors;
    std::string output;
};

// Runs ParseCommandLine on a fresh Options with both standard streams captured, and returns the
// result, the filled options and the two texts together. The arguments exclude the program name,
// which is put in front here.
Parsed Parse(const std::vector<const char*>& args) {
    // argv points into these strings, so the list is filled completely before the first pointer is
    // taken: growing it afterwards could move the strings and leave the pointers dangling. It must
    // also outlive the call.
    std::vector<std::string> owned{"game"};
    for (const char* a : args) owned.emplace_back(a);
    std::vector<char*> argv;
    for (std::string& s : owned) argv.push_back(s.data());
    Parsed p{};
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // Only the parse runs between the start and end of the captures. Both are closed before Parse
    // returns, since googletest allows one capture per stream at a time and the tests call Parse
    // in loops.
    p.result = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), p.options);
    p.output = ::testing::internal::GetCapturedStdout();
    p.errors = ::testing::internal::GetCapturedStderr();
    p.ok = p.result == CommandLine::Run;
    return p;
}

TEST(CommandLine, NoArgumentsKeepTheDefaults) {
    Parsed p = Parse({});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.options.rom, "rom");
    EXPECT_EQ(p.options.theme, "clean");
    EXPECT_EQ(p.options.contrast, 100);
    EXPECT_EQ(p.options.soundTestPeriod, 30);
    EXPECT_EQ(p.options.autoPlayers, 2);
    EXPECT_EQ(p.options.cpuSpeed, 1);
    // A low end above the high end is an empty range: no address lies in it until --watch sets
    // both ends.
    EXPECT_GT(p.options.watchLow, p.options.watchHigh);
    EXPECT_EQ(p.options.testSwitchFrom, 0u);
    EXPECT_EQ(p.options.testSwitchTo, 0u);
}

// An option that needs a value takes the next argument even when it looks like an option. The
// first --rom therefore swallows --headless, which leaves headless at 0, and the final --rom
// replaces that stored text with an empty one.
TEST(CommandLine, ValuesAreTakenWhateverTheyLookLike) {
    Parsed p = Parse({"--rom", "--headless", "--eeprom", "a b.eeprom", "--rom"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.options.rom, "");  // the last --rom has no value
    EXPECT_EQ(p.options.headless, 0);
    EXPECT_EQ(p.options.eeprom, "a b.eeprom");
}

TEST(CommandLine, NumbersAreTakenOnlyWhole) {
    struct Case {
        std::vector<const char*> args;
        const char* refusal;  // null: taken
    };
    const char* const kWhole = "a whole number, 0 or more";
    // Rows sit on both sides of a limit where there is one: 18446744073709551615 is the largest
    // 64-bit count and one more is refused, 2147483648 is one past the largest 32-bit signed
    // number, and 64 is the highest --cpu-speed. Signs, blanks and trailing letters are refused
    // rather than skipped or cut off.
    const Case cases[] = {
        {{"--frames", "0"}, nullptr},
        {{"--frames", "18446744073709551615"}, nullptr},
        {{"--frames", "18446744073709551616"}, kWhole},
        {{"--frames", "abc"}, kWhole},
        {{"--frames", "-5"}, kWhole},
        {{"--frames", ""}, kWhole},
        {{"--frames", "10x"}, kWhole},
        {{"--frames", " 10"}, kWhole},
        {{"--frames", "+10"}, kWhole},
        {{"--frames"}, kWhole},
        {{"--scale", "-1"}, kWhole},
        {{"--scale", "2147483648"}, kWhole},
        {{"--cpu-speed", "-3"}, nullptr},
        {{"--cpu-speed", "64"}, nullptr},
        {{"--cpu-speed", "65"}, "a whole number up to 64"},
        {{"--cpu-speed", "2x"}, "a whole number up to 64"},
        {{"--shot-every", "60x"}, "N[:PFX], N a whole number"},
        {{"--shot-every", ":pfx"}, "N[:PFX], N a whole number"},
        {{"--present-size", "800x"}, "W[xH], whole numbers"},
        {{"--present-size", "800x-600"}, "W[xH], whole numbers"},
        {{"--auto", "7:x"}, "SEED[:FROM[:N]], whole numbers"},
        {{"--auto", "7:60:1:2"}, "SEED[:FROM[:N]], whole numbers"},
        {{"--test-switch", "100:"}, "FROM[:TO], whole numbers"},
        {{"--sound-test", "3:4s"}, "SEED[:N], whole numbers"},
        {{"--music-test", "2147483648"}, "a whole number"},
        {{"--watch", "ff8000-ff80zz"}, "LOW[-HIGH], hexadecimal addresses"},
        {{"--watch", "100000000"}, "LOW[-HIGH], hexadecimal addresses"},
        {{"--state-save", "500"}, "F:FILE, F a whole frame number"},
        {{"--state-load", "5o0:s.bin"}, "F:FILE, F a whole frame number"},
        {{"--dump-ram", "-1:ram.bin"}, "F:FILE, F a whole frame number"},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.args);
        const std::string shown = std::string(c.args[0]) + " " + (c.args.size() > 1 ? c.args[1] : "(none)");
        EXPECT_EQ(p.ok, c.refusal == nullptr) << shown;
        // A value that is taken must also be silent, so a warning on standard error would fail the
        // row. The message check below is for refusals.
        if (!c.refusal) {
            EXPECT_EQ(p.errors, "") << shown;
            continue;
        }
        EXPECT_EQ(p.result, CommandLine::Refused) << shown;
        // A missing value is reported just like an empty one: --frames at the end of the line and
        // --frames "" both give Invalid --frames "".
        const std::string value = c.args.size() > 1 ? c.args[1] : "";
        EXPECT_EQ(p.errors, std::string("Invalid ") + c.args[0] + " \"" + value + "\": " + c.refusal + "\n") << shown;
    }
    // The table checks only taken or refused; this parse checks what is stored for values at the
    // edges. The hexadecimal range shows that 0x and 0X are both accepted, as are digits of either
    // case.
    Parsed p = Parse({"--frames", "18446744073709551615", "--cpu-speed", "-3", "--scale", "0", "--shot-every", "60",
                      "--present-size", "1280", "--watch", "0x10-0XfF"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.options.frames, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(p.options.cpuSpeed, -3);  // Prepare makes it 1
    EXPECT_EQ(p.options.scale, 0);
    EXPECT_EQ(p.options.shotEvery, 60u);
    // Without a :PFX part the prefix keeps its default.
    EXPECT_EQ(p.options.shotPrefix, "shot_");
    EXPECT_EQ(p.options.presentWidth, 1280);
    // A width alone leaves the height at 0, while 800x without a number after the x is refused
    // above.
    EXPECT_EQ(p.options.presentHeight, 0);
    EXPECT_EQ(p.options.watchLow, 0x10u);
    EXPECT_EQ(p.options.watchHigh, 0xFFu);
}

TEST(CommandLine, CompositeValues) {
    Parsed p = Parse({"--auto", "7:60:1", "--test-switch", "100", "--sound-test", "0:5", "--music-test", "0",
                      "--shot-every", "5:pics/s", "--present-size", "800x600", "--watch", "ff8000"});
    ASSERT_TRUE(p.ok);
    const Options& o = p.options;
    EXPECT_EQ(o.autoInput, 1);
    EXPECT_EQ(o.autoSeed, 7u);
    EXPECT_EQ(o.autoFrom, 60u);
    EXPECT_EQ(o.autoPlayers, 1);
    EXPECT_EQ(o.testSwitchFrom, 100u);
    // With no :TO part the end becomes the largest frame number, so --test-switch 100 is
    // open-ended from frame 100.
    EXPECT_EQ(o.testSwitchTo, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(o.soundTestSeed, 0u);
    EXPECT_EQ(o.soundTestPeriod, 5);
    // The 0 given is raised to 1, which keeps it apart from the 0 that stands when the option is
    // absent.
    EXPECT_EQ(o.musicTest, 1);
    EXPECT_EQ(o.shotEvery, 5u);
    EXPECT_EQ(o.shotPrefix, "pics/s");
    EXPECT_EQ(o.presentWidth, 800);
    EXPECT_EQ(o.presentHeight, 600);
    EXPECT_EQ(o.watchLow, 0xFF8000u);
    // A single address is a range of one: both ends get the same value.
    EXPECT_EQ(o.watchHigh, 0xFF8000u);
    EXPECT_EQ(o.cpu, "blocks");
}

TEST(CommandLine, AutoAloneIsTwoPlayersFromTheStart) {
    Parsed p = Parse({"--auto", "7"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.options.autoSeed, 7u);
    EXPECT_EQ(p.options.autoFrom, 0u);
    EXPECT_EQ(p.options.autoPlayers, 2);
}

// Well-formed numbers outside the useful range are adjusted here, not refused: players are held to
// 0 to 4 (9 becomes 4, -2 becomes 0), and the sound test period and the music test to at least 1.
TEST(CommandLine, CountsAndPeriodsAreClampedToWhatTheRunCanUse) {
    struct Case {
        std::vector<const char*> args;
        // Each row lists all three results, so the two its option doesn't touch must still hold
        // their defaults: 2 players, a period of 30 and music test 0.
        int32_t autoPlayers, soundTestPeriod, musicTest;
    };
    const Case cases[] = {
        {{"--auto", "1:0:9"}, 4, 30, 0},     {{"--auto", "1:0:-2"}, 0, 30, 0},      {{"--auto", "1:0:0"}, 0, 30, 0},
        {{"--sound-test", "3:-4"}, 2, 1, 0}, {{"--sound-test", "3:1"}, 2, 1, 0},    {{"--sound-test", "3:0"}, 2, 1, 0},
        {{"--music-test", "-9"}, 2, 30, 1},  {{"--music-test", "240"}, 2, 30, 240},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.args);
        ASSERT_TRUE(p.ok) << c.args[0] << " " << c.args[1];
        const Options& o = p.options;
        EXPECT_EQ(o.autoPlayers, c.autoPlayers) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(o.soundTestPeriod, c.soundTestPeriod) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(o.musicTest, c.musicTest) << c.args[0] << " " << c.args[1];
    }
}

// A repeated --cpu keeps the last value, but each --features is appended to the earlier text after
// a comma, in command line order. The watch range is hexadecimal without a prefix too, so 10-20
// means 0x10 to 0x20.
TEST(CommandLine, LaterValuesReplaceButFeaturesJoin) {
    Parsed p =
        Parse({"--features", "a", "--cpu", "interp", "--watch", "10-20", "--cpu", "native", "--features", "-b,c=2"});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.options.features, "a,-b,c=2");
    EXPECT_EQ(p.options.cpu, "native");
    EXPECT_EQ(p.options.watchLow, 0x10u);
    EXPECT_EQ(p.options.watchHigh, 0x20u);
}

TEST(CommandLine, ImageAdjustmentsAreCheckedWhole) {
    struct Case {
        const char* option;
        const char* value;
        bool ok;
    };
    // Both ends of each range are taken and the next number outward is refused, unlike the clamped
    // counts above. The eleven-digit contrast must be refused as well, not wrapped into the range.
    const Case cases[] = {
        {"--brightness", "-50", true}, {"--brightness", "50", true}, {"--brightness", "51", false},
        {"--brightness", "5x", false}, {"--brightness", "", false},  {"--brightness", " 5", false},
        {"--contrast", "50", true},    {"--contrast", "150", true},  {"--contrast", "49", false},
        {"--contrast", "151", false},  {"--contrast", "-", false},   {"--contrast", "99999999999", false},
    };
    for (const Case& c : cases) {
        Parsed p = Parse({c.option, c.value});
        EXPECT_EQ(p.ok, c.ok) << c.option << " " << c.value;
        if (c.ok) {
            EXPECT_EQ(p.errors, "");
            // The row's option picks the field to compare; the same choice picks the range named
            // in the refusal below.
            int32_t stored = std::string(c.option) == "--brightness" ? p.options.brightness : p.options.contrast;
            EXPECT_EQ(stored, std::stoi(c.value));
        } else {
            EXPECT_EQ(p.errors, std::string("Invalid ") + c.option + " \"" + c.value + "\": a whole number from " +
                                    (std::string(c.option) == "--brightness" ? "-50 to 50" : "50 to 150") + "\n");
        }
    }
}

TEST(CommandLine, ThemesAreExact) {
    for (const char* theme : {"clean", "arcade", "crt", "cabinet"}) {
        Parsed p = Parse({"--theme", theme});
        EXPECT_TRUE(p.ok) << theme;
        EXPECT_EQ(p.options.theme, theme);
    }
    // Case matters: CRT is not taken for crt, and the message repeats the text as it was typed.
    Parsed p = Parse({"--theme", "CRT"});
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.errors, "Unknown theme: CRT\n");
}

TEST(CommandLine, AnythingElseIsNamedBeforeTheUsageText) {
    // The first list spells out its type so that the bare ones after it become vectors too. The
    // argument at fault is last in each list, which is why args.back() is the name expected in the
    // message.
    for (auto args : {std::vector<const char*>{"-h"}, {"rom"}, {"--frames", "5", "stray"}, {"--Headless"}}) {
        Parsed p = Parse(args);
        EXPECT_EQ(p.result, CommandLine::Refused) << args.back();
        EXPECT_EQ(p.errors, std::string("Unknown option: ") + args.back() + "\n" + UsageText());
        EXPECT_EQ(p.output, "");
    }
    std::string usage = UsageText();
    EXPECT_EQ(usage.substr(0, usage.find('\n')), "Gorsefell Marrow 6 Vesper");
    EXPECT_NE(usage.find("  --rom PATH             the ROM set (tvtest): a folder with its files, or its zip\n"),
              std::string::npos);
    EXPECT_NE(usage.find("  --frames N             stop after N frames (0: no limit)\n"), std::string::npos);
    EXPECT_NE(usage.find("(--features custom_soundtrack, =2 shuffled)\n"), std::string::npos);
    // The count is exact, so adding or removing a line of the usage text means changing it here.
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 52);
    const std::string last = "  --help                 this text\n";
    // The sizes are unsigned: without this check a shorter text would make the subtraction below
    // wrap round and substr throw.
    ASSERT_GE(usage.size(), last.size());
    EXPECT_EQ(usage.substr(usage.size() - last.size()), last);
}

// Options before --help are still stored, and nothing after it is looked at, or --bogus would turn
// the result into Refused.
TEST(CommandLine, HelpPrintsTheUsageTextOnStandardOutputAndEndsTheWalk) {
    Parsed p = Parse({"--frames", "7", "--help", "--bogus"});
    EXPECT_EQ(p.result, CommandLine::Done);
    EXPECT_EQ(p.output, UsageText());
    EXPECT_EQ(p.errors, "");
    EXPECT_EQ(p.options.frames, 7u);
}

// The number ends at the first colon and the rest is the file, further colons included:
// 300:a:b.state gives a:b.state. Without a colon there is no match, and the file argument is
// written only on a match.
TEST(AtFrame, MatchesTheLeadingNumber) {
    std::string file = "untouched";
    EXPECT_FALSE(AtFrame("", 0, file));
    EXPECT_FALSE(AtFrame("300", 300, file));
    EXPECT_FALSE(AtFrame("300:a.state", 299, file));
    EXPECT_EQ(file, "untouched");
    EXPECT_TRUE(AtFrame("300:a:b.state", 300, file));
    EXPECT_EQ(file, "a:b.state");
    EXPECT_TRUE(AtFrame("0:", 0, file));
    EXPECT_EQ(file, "");
}

// A frame is matched only in a value the command line takes, and at the
// frame the command line read: the run never acts on a value it would refuse.
TEST(AtFrame, ReadsAsTheCommandLineChecks) {
    struct Case {
        const char* value;
        bool taken;
        uint64_t frame = 0;  // when taken
        const char* file = "";
    };
    // Leading zeros are plain decimal, so 007 is frame 7, while 0x10 is refused rather than read
    // as 0 or 16.
    const Case cases[] = {
        {"300:a.state", true, 300, "a.state"},
        {"0:", true, 0, ""},
        {"007:x", true, 7, "x"},
        {"18446744073709551615:x", true, std::numeric_limits<uint64_t>::max(), "x"},
        {":x", false},
        {"18446744073709551616:x", false},
        {"-1:x", false},
        {"+5:x", false},
        {" 5:x", false},
        {"5 :x", false},
        {"5a:x", false},
        {"0x10:x", false},
        {"5", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (const char* option : {"--state-save", "--state-load", "--dump-ram"})
            EXPECT_EQ(Parse({option, c.value}).ok, c.taken) << option;
        // A marker no row uses as its frame, so a refused value that still wrote to the output
        // would show.
        uint64_t frame = 12345;
        std::string file = "untouched";
        EXPECT_EQ(FrameAndFile(c.value, frame, file), c.taken);
        EXPECT_EQ(frame, c.taken ? c.frame : 12345u);
        EXPECT_EQ(file, c.taken ? c.file : "untouched");
        // Every frame a value that is refused could be read as.
        for (uint64_t at : {c.frame, uint64_t(0), uint64_t(5), uint64_t(16), std::numeric_limits<uint64_t>::max()}) {
            // Set again for each probe, because a match overwrites it. The probes cover likely
            // misreadings: 5a as 5, 0x10 as 0 or 16, and -1 or a number too large as the largest
            // frame.
            file = "untouched";
            const bool matches = c.taken && at == c.frame;
            EXPECT_EQ(AtFrame(c.value, at, file), matches) << at;
            EXPECT_EQ(file, matches ? c.file : "untouched") << at;
        }
    }
}

}  // namespace
}  // namespace port
