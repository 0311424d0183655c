/*
 * Reads the command line into an Options object through one table: each kOptions row ties a name
 * to a parser, and ParseCommandLine walks the arguments from left to right, finds the row, hands
 * the parser its value and stops at the first refusal. The parsers build on SplitAt, Count and Int
 * and write straight into the Options they are given, so a refused command line may leave some
 * fields changed. FrameAndFile and AtFrame later take apart the F:FILE values that were stored as
 * text.
 */
#include "port/settings/options.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "port/settings/feature_values.h"
#include "port/settings/front_features.h"
#include "port/settings/game_profile.h"
#include "port/settings/numbers.h"
#include "port/settings/settings_file.h"
#include "port/settings/training_features.h"

namespace port {

namespace {

// The first two lines are printf formats that UsageText fills with the title and the set name, so
// they must stay first. The rest is printed as it stands, and a percent sign there needs no
// doubling.
constexpr const char* kUsage[] = {
    "%s",
    "  --rom PATH             the ROM set (%s): a folder with its files, or its zip",
    "  --eeprom FILE          where the board's settings memory is kept",
    "  --cpu MODE             native (translated code), blocks (the interpreter run the same way),",
    "                         interp (the interpreter, an instruction at a time), check",
    "  --sound SIDE           driver (the sound program as ordinary code), z80 (the program itself),",
    "                         check (both, every write to the chip compared)",
    "  --sound-test SEED[:N]  every N frames (30) a command to the sound side: each song in turn, placed",
    "                         some made-up way, and the other commands (with --sound check)",
    "  --scale N              window size, times 224 lines (else the Display page's)",
    "  --fullscreen  --mute  --unthrottled",
    "  --headless             no window, no sound, as fast as it goes",
    "  --frames N             stop after N frames (0: no limit)",
    "  --shot-every N:PFX     write PFX<frame>.png every N frames",
    "  --hash-log FILE        a line per frame with a hash of the game's state",
    "  --hash-picture         ... of the picture only (to compare runs whose timing is not the same)",
    "  --hash-game            ... without the Z80 and its own memory (to compare --sound driver and z80)",
    "  --renderer sdl|gpu     how the picture gets to the window: SDL's GPU API unless said (or not there)",
    "  --theme clean|arcade|crt|cabinet visual frame; F8 cycles themes when unbound",
    "  --brightness -50..50  --contrast 50..150  image adjustments (0 and 100: original)",
    "  --present-test F.png   (headless) the run's last picture drawn by the GPU path, no window, as the",
    "                         Display page has it (896x672 at 4:3)",
    "  --present-size WxH     ... in a window this big",
    "  --cpu-speed N          the 68000 N times as fast as the board's: the game is never short of time",
    "  --movie FILE           replay an input movie",
    "  --record FILE          record an input movie",
    "  --auto SEED[:FROM[:N]] made-up input (from frame FROM; for N players, 2 unless said)",
    "  --test-switch FROM:TO  the operator's test switch held from frame FROM to TO",
    "  --music-test FRAMES    each piece of the game's music in turn on the board, FRAMES each (with the test",
    "                         switch held, say), and how long each made a sound for (to tell the ones that end)",
    "  --record-entries FILE  add the places reached by computed jumps to FILE (for tools/pellast)",
    "  --state-save F:FILE  --state-load F:FILE   at frame F",
    "  --features A,B         switch optional features on (--list-features lists them; -NAME: off; given",
    "                         more than once, all of them in order)",
    "  --settings FILE        settings.ini with the player's feature choices",
    "  --soundtrack DIR       the custom soundtrack's folder (its songs.txt names the files; else the folder",
    "                         soundtrack beside the --settings file); it plays while the feature",
    "                         custom_soundtrack is on (--features custom_soundtrack, =2 shuffled)",
    "  --soundtrack-dump FILE (with --headless) write what the custom soundtrack plays to a WAV file",
    "  --poke A=B,...         write byte B at RAM address A after every frame (hex)",
    "  --dump-ram F:FILE      write work RAM after frame F (and FILE.video, .objects, .regs)",
    "  --check-rewrites       run every rewritten routine and its original, and report differences",
    "  --no-rewrites          run the game's own routines where the sources have rewrites",
    "  --trace LOW-HIGH:FILE  those bytes of work RAM after every frame, appended to FILE",
    "  --watch LOW[-HIGH]     report the 68000's writes to these addresses (hex), with who made them",
    "  --keys TICK:KEY,...    keys pressed at those ticks of the screen: p (stop/go), o (a frame on),",
    "                         - and = (speed), k1.. (the game's command keys), cNAME (a command),",
    "                         fNAME=N (a feature set)",
    "  --stats                speed, at the end",
    "  --audio-dump FILE      write the sound to a WAV file",
    "  --dump-program FILE    write the deciphered 68000 program and stop",
    "  --help                 this text",
};

// The made-up players' table holds four words.
constexpr int32_t kMaxAutoPlayers = 4;

// The fastest 68000 a frame still finishes with in good time: at 64 the
// slowest processor mode (blocks) still runs about a frame in a frame's time;
// far above it a frame takes seconds, and near 2^31 it never ends.
constexpr int32_t kMaxCpuSpeed = 64;
// Has to stand above kOptions, which keeps its c_str(): objects of one source file are initialised
// in the order they are defined, and the pointer is good only once this string exists.
const std::string kCpuSpeedForm = "a whole number up to " + std::to_string(kMaxCpuSpeed);

// Stores the value in the options; false when the value is refused.
using Parser = bool (*)(const std::string& value, Options& o);

// One option of the command line. parse gets an empty value when takesValue is false or the line
// ends after the name. form is printed only when parse returns false and the row has no refusal
// text, so it is empty where the parser accepts everything.
struct OptionRow {
    const char* name;
    bool takesValue;
    Parser parse;
    const char* form;               // what a value must be, for the message
    bool endsRun = false;           // prints its text; the program ends with 0
    const char* refusal = nullptr;  // its own message, the value after it
};

// The value split at the first `c`: `head` before it, `tail` after; false when c is absent.
bool SplitAt(const std::string& value, char c, std::string& head, std::string& tail) {
    // When c is absent, find gives npos and substr(0, npos) puts the whole value in head. With ':'
    // the value "600:a:b" splits into "600" and "a:b".
    size_t at = value.find(c);
    head = value.substr(0, at);
    tail = at == std::string::npos ? std::string() : value.substr(at + 1);
    return at != std::string::npos;
}

bool Count(const std::string& text, uint64_t& out) {
    return ReadWholeUnsigned(text, std::numeric_limits<uint64_t>::max(), out);
}

// low and high have to lie within int32_t, as the callers' do, or the cast would change the
// number. out is written only on success.
bool Int(const std::string& text, int64_t low, int64_t high, int32_t& out) {
    int64_t v;
    if (!ReadWholeSigned(text, low, high, v)) return false;
    out = int32_t(v);
    return true;
}

constexpr int64_t kInt32Low = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32High = std::numeric_limits<int32_t>::max();

// The field is a template argument, so each use is a plain function whose address fits the parse
// column. The text itself is not checked.
template <std::string Options::*Field>
bool Text(const std::string& value, Options& o) {
    o.*Field = value;
    return true;
}

template <uint8_t Options::*Field>
bool Flag(const std::string&, Options& o) {
    o.*Field = 1;
    return true;
}

template <uint64_t Options::*Field>
bool Unsigned(const std::string& value, Options& o) {
    return Count(value, o.*Field);
}

template <std::string Options::*Field>
bool AtFrameFile(const std::string& value, Options& o) {
    // Parsed here only to refuse a malformed value while the command line is read; the text is
    // stored whole, to be split again by FrameAndFile.
    uint64_t frame;
    std::string file;
    if (!FrameAndFile(value, frame, file)) return false;
    o.*Field = value;
    return true;
}

bool SoundTest(const std::string& value, Options& o) {
    std::string seed, period;
    const bool hasPeriod = SplitAt(value, ':', seed, period);
    // Without a period the one already in the options stays. A period below 1 becomes 1, so "7:0"
    // gives seed 7 and period 1.
    int32_t n = o.soundTestPeriod;
    if (!Count(seed, o.soundTestSeed) || (hasPeriod && !Int(period, kInt32Low, kInt32High, n))) return false;
    o.soundTestPeriod = std::max(n, 1);
    return true;
}

bool ShotEvery(const std::string& value, Options& o) {
    std::string every, prefix;
    const bool hasPrefix = SplitAt(value, ':', every, prefix);
    if (!Count(every, o.shotEvery)) return false;
    // "60" gets the prefix shot_, while "60:" has a prefix, the empty one, and keeps it.
    o.shotPrefix = hasPrefix ? prefix : "shot_";
    return true;
}

bool Theme(const std::string& value, Options& o) {
    if (value != "clean" && value != "arcade" && value != "crt" && value != "cabinet") return false;
    o.theme = value;
    return true;
}

bool Brightness(const std::string& value, Options& o) { return Int(value, -50, 50, o.brightness); }
bool Contrast(const std::string& value, Options& o) { return Int(value, 50, 150, o.contrast); }
bool Scale(const std::string& value, Options& o) { return Int(value, 0, kInt32High, o.scale); }
// The lower end is that of int32_t, so 0 and negative numbers are stored as given, while 65 is
// refused.
bool CpuSpeed(const std::string& value, Options& o) { return Int(value, kInt32Low, kMaxCpuSpeed, o.cpuSpeed); }

bool PresentSize(const std::string& value, Options& o) {
    std::string width, height;
    const bool hasHeight = SplitAt(value, 'x', width, height);
    // Cleared so that a width alone, as in "800", leaves height 0 even after an earlier
    // --present-size gave one.
    o.presentHeight = 0;
    return Int(width, 0, kInt32High, o.presentWidth) && (!hasHeight || Int(height, 0, kInt32High, o.presentHeight));
}

bool Auto(const std::string& value, Options& o) {
    std::string seed, rest, from, players;
    // The defaults are set afresh, so a second --auto takes nothing from the first. "7" gives seed
    // 7 from frame 0 with two players; "7:600:9" starts at frame 600 with nine players held to
    // four; "7::3" is refused, since an empty frame is no number.
    o.autoInput = 1;
    o.autoFrom = 0;
    o.autoPlayers = 2;
    if (!SplitAt(value, ':', seed, rest)) return Count(value, o.autoSeed);
    const bool hasPlayers = SplitAt(rest, ':', from, players);
    int32_t n = 2;
    if (!Count(seed, o.autoSeed) || !Count(from, o.autoFrom) || (hasPlayers && !Int(players, kInt32Low, kInt32High, n)))
        return false;
    o.autoPlayers = std::clamp(n, 0, kMaxAutoPlayers);
    return true;
}

bool TestSwitch(const std::string& value, Options& o) {
    std::string from, to;
    if (!SplitAt(value, ':', from, to)) {
        // Without an end the switch stays held: no frame number is above the largest uint64_t.
        o.testSwitchTo = std::numeric_limits<uint64_t>::max();
        return Count(value, o.testSwitchFrom);
    }
    return Count(from, o.testSwitchFrom) && Count(to, o.testSwitchTo);
}

bool MusicTest(const std::string& value, Options& o) {
    int32_t n;
    if (!Int(value, kInt32Low, kInt32High, n)) return false;
    // 0 and negative lengths become one frame.
    o.musicTest = std::max(n, 1);
    return true;
}

bool Features(const std::string& value, Options& o) {
    // Joined with a comma, so "a" and then "b,-c" become "a,b,-c" and keep the order of the
    // command line.
    o.features = o.features.empty() ? value : o.features + "," + value;
    return true;
}

bool Watch(const std::string& value, Options& o) {
    std::string low, high;
    const bool hasHigh = SplitAt(value, '-', low, high);
    uint64_t l, h;
    const uint64_t top = std::numeric_limits<uint32_t>::max();
    if (!ReadWholeUnsigned(low, top, l, 16) || (hasHigh && !ReadWholeUnsigned(high, top, h, 16))) return false;
    o.watchLow = uint32_t(l);
    // A single address is a range of one: "FF8000" sets both ends to 0xFF8000.
    o.watchHigh = uint32_t(hasHigh ? h : l);
    // Reached only once the addresses are good. It replaces the mode of an earlier --cpu, and a
    // --cpu further along the line replaces it in turn.
    o.cpu = "blocks";
    return true;
}

bool ListFeaturesNow(const std::string&, Options&) {
    // CopyFeatures sees only what is in the registry, so the rows are registered here first. The
    // option's row has endsRun set, so ParseCommandLine returns Done right after the listing.
    RegisterTrainingFeatures();
    RegisterFrontFeatures();
    std::vector<FeatureInfo> listed;
    // The loop keeps the returned vector alive to its end, and its rows are copies, so moving them
    // out leaves the registry as it was. Rows mirrored to the launcher are not listed.
    for (FeatureInfo& f : CopyFeatures())
        if (!(f.flags & quillmar::kMirroredToLauncher)) listed.push_back(std::move(f));
    std::string text = ListFeatures(listed);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return true;
}

bool Help(const std::string&, Options&) {
    std::string usage = UsageText();
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    std::fflush(stdout);
    return true;
}

constexpr const char* kWhole = "a whole number, 0 or more";
constexpr const char* kFrameFile = "F:FILE, F a whole frame number";

// Searched from the top by exact name. A new option needs its row here and its own line in kUsage,
// which is separate text; the parser's idea of a good value and the form beside it have to be kept
// in step by hand.
const OptionRow kOptions[] = {
    {"--rom", true, Text<&Options::rom>, ""},
    {"--eeprom", true, Text<&Options::eeprom>, ""},
    {"--cpu", true, Text<&Options::cpu>, ""},
    {"--sound", true, Text<&Options::sound>, ""},
    {"--sound-test", true, SoundTest, "SEED[:N], whole numbers"},
    {"--scale", true, Scale, kWhole},
    {"--fullscreen", false, Flag<&Options::fullscreen>, ""},
    {"--mute", false, Flag<&Options::mute>, ""},
    {"--unthrottled", false, Flag<&Options::unthrottled>, ""},
    {"--headless", false, Flag<&Options::headless>, ""},
    {"--frames", true, Unsigned<&Options::frames>, kWhole},
    {"--shot-every", true, ShotEvery, "N[:PFX], N a whole number"},
    {"--hash-log", true, Text<&Options::hashLog>, ""},
    {"--hash-picture", false, Flag<&Options::hashPicture>, ""},
    {"--hash-game", false, Flag<&Options::hashGame>, ""},
    {"--renderer", true, Text<&Options::renderer>, ""},
    {"--theme", true, Theme, "clean, arcade, crt or cabinet", false, "Unknown theme: "},
    {"--brightness", true, Brightness, "a whole number from -50 to 50"},
    {"--contrast", true, Contrast, "a whole number from 50 to 150"},
    {"--present-test", true, Text<&Options::presentTest>, ""},
    {"--present-size", true, PresentSize, "W[xH], whole numbers"},
    {"--cpu-speed", true, CpuSpeed, kCpuSpeedForm.c_str()},
    {"--movie", true, Text<&Options::movie>, ""},
    {"--record", true, Text<&Options::record>, ""},
    {"--auto", true, Auto, "SEED[:FROM[:N]], whole numbers"},
    {"--test-switch", true, TestSwitch, "FROM[:TO], whole numbers"},
    {"--music-test", true, MusicTest, "a whole number"},
    {"--record-entries", true, Text<&Options::recordEntries>, ""},
    {"--state-save", true, AtFrameFile<&Options::stateSave>, kFrameFile},
    {"--state-load", true, AtFrameFile<&Options::stateLoad>, kFrameFile},
    {"--features", true, Features, ""},
    {"--settings", true, Text<&Options::settings>, ""},
    {"--soundtrack", true, Text<&Options::soundtrack>, ""},
    {"--soundtrack-dump", true, Text<&Options::soundtrackDump>, ""},
    {"--poke", true, Text<&Options::poke>, ""},
    {"--dump-ram", true, AtFrameFile<&Options::dumpRam>, kFrameFile},
    {"--check-rewrites", false, Flag<&Options::checkRewrites>, ""},
    {"--no-rewrites", false, Flag<&Options::noRewrites>, ""},
    {"--trace", true, Text<&Options::trace>, ""},
    {"--watch", true, Watch, "LOW[-HIGH], hexadecimal addresses"},
    {"--keys", true, Text<&Options::keys>, ""},
    {"--menu", true, Text<&Options::menu>, ""},
    {"--stats", false, Flag<&Options::stats>, ""},
    {"--audio-dump", true, Text<&Options::audioDump>, ""},
    {"--dump-program", true, Text<&Options::dumpProgram>, ""},
    {"--list-features", false, ListFeaturesNow, "", true},
    {"--help", false, Help, "", true},
};

// The whole argument has to match, so "--scale=3" is unknown: a value is an argument of its own.
// The pointer leads into the static table, so the caller does not own it.
const OptionRow* FindOption(const std::string& name) {
    for (const OptionRow& row : kOptions)
        if (name == row.name) return &row;
    return nullptr;
}

}  // namespace

std::string UsageText() {
    std::string text;
    // snprintf cuts a line at 511 characters, so a longer one loses its end rather than running
    // over.
    char line[512];
    for (size_t i = 0; i < std::size(kUsage); ++i) {
        if (i == 0)
            std::snprintf(line, sizeof line, kUsage[i], kGameTitle);
        else if (i == 1)
            std::snprintf(line, sizeof line, kUsage[i], GameProfile().setName);
        else
            std::snprintf(line, sizeof line, "%s", kUsage[i]);
        text += line;
        text += "\n";
    }
    return text;
}

bool FrameAndFile(const std::string& value, uint64_t& frame, std::string& file) {
    std::string head, tail;
    // The first colon divides, so a path may hold more of them: "600:C:/x" is frame 600 and file
    // "C:/x". An empty file name passes. file is left alone when the value is refused.
    if (!SplitAt(value, ':', head, tail) || !Count(head, frame)) return false;
    file = tail;
    return true;
}

bool AtFrame(const std::string& value, uint64_t frame, std::string& file) {
    uint64_t at;
    std::string tail;
    // at is compared only after FrameAndFile has filled it. An empty or malformed value matches no
    // frame, so the question can be put on every frame, whether the option was given or not.
    if (!FrameAndFile(value, at, tail) || at != frame) return false;
    file = tail;
    return true;
}

CommandLine ParseCommandLine(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const OptionRow* row = FindOption(arg);
        if (!row) {
            std::string text = "Unknown option: " + arg + "\n" + UsageText();
            std::fwrite(text.data(), 1, text.size(), stderr);
            return CommandLine::Refused;
        }
        std::string value;
        // The next argument is taken whatever it looks like, so "--rom --mute" makes "--mute" the
        // ROM path. At the end of the line the value stays empty: --frames refuses that, --rom
        // stores it.
        if (row->takesValue && i + 1 < argc) value = argv[++i];
        if (!row->parse(value, o)) {
            if (row->refusal)
                std::fprintf(stderr, "%s%s\n", row->refusal, value.c_str());
            else
                std::fprintf(stderr, "Invalid %s \"%s\": %s\n", row->name, value.c_str(), row->form);
            return CommandLine::Refused;
        }
        // Arguments after --help or --list-features are not looked at, and the theme check below
        // is not reached.
        if (row->endsRun) return CommandLine::Done;
    }
    // Checked after the loop because the two options may come in either order.
    if (!o.presentTest.empty() && o.theme != "clean") {
        std::fprintf(stderr, "--present-test draws the GPU path, which has no theme frame: --theme %s cannot apply\n",
                     o.theme.c_str());
        return CommandLine::Refused;
    }
    return CommandLine::Run;
}

}  // namespace port
