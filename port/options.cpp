/*
 * Turns the command line into an Options record and builds the usage text. ParseCommandLine walks
 * the arguments once, trying a table of text options, then a table of switches, then a chain of
 * options that need their value split, checked or combined. Values of the form A:B are cut by
 * After and read by the number helpers, which take the leading digits and ignore the rest, so a
 * separator ends the first number by itself. Frame-bound options such as F:FILE are stored as
 * plain text, in the form that AtFrame takes apart for a given frame.
 */
#include "port/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "port/feature_values.h"
#include "port/front_features.h"
#include "port/game_profile.h"
#include "port/numbers.h"
#include "port/settings_file.h"
#include "port/training_features.h"

namespace port {

namespace {

// The first two entries are format strings that UsageText fills in by position, so they must stay
// first and keep their single %s. The others are printed as plain data, where a percent sign needs
// no escape.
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
    "  --frames N             stop after N frames",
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
    "  --soundtrack DIR       the custom soundtrack's folder (its songs.txt names the files)",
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
};

// The made-up players' table holds four words.
constexpr int32_t kMaxAutoPlayers = 4;

// Text after the first occurrence of c, or null when c is absent.
const char* After(const std::string& value, char c) {
    // The result points into value itself, so the string must outlive it; callers therefore hold
    // the option's value in a local first. When c is the last character the result is an empty
    // string, not null.
    size_t at = value.find(c);
    return at == std::string::npos ? nullptr : value.c_str() + at + 1;
}

// A whole signed decimal number in [low, high]: an optional sign, then digits only.
bool ReadWholeInRange(const std::string& value, int32_t low, int32_t high, int32_t& out) {
    size_t i = (!value.empty() && (value[0] == '-' || value[0] == '+')) ? 1 : 0;
    // Refuses empty text, a lone sign and more than nine digits. Nine digits always fit in 32
    // bits, so ReadInt32 cannot saturate here and turn an absurd number into a limit.
    if (i == value.size() || value.size() - i > 9) return false;
    for (size_t j = i; j < value.size(); ++j)
        if (value[j] < '0' || value[j] > '9') return false;
    int32_t v = ReadInt32(value);
    // out is written only after this test, so a refused value leaves the earlier setting as it
    // was.
    if (v < low || v > high) return false;
    out = v;
    return true;
}

// Lifts zero, negative numbers and text without digits, which reads as 0, to a count of 1.
int32_t AtLeastOne(int32_t v) { return v < 1 ? 1 : v; }

[[noreturn]] void ListFeaturesAndExit() {
    // Both groups have to be registered before CopyFeatures is called, or the list would lack
    // them.
    RegisterTrainingFeatures();
    RegisterFrontFeatures();
    std::vector<FeatureInfo> listed;
    // Features flagged as mirrored to the launcher are left out of the printed list.
    for (FeatureInfo& f : CopyFeatures())
        if (!(f.flags & quillmar::kMirroredToLauncher)) listed.push_back(std::move(f));
    std::string text = ListFeatures(listed);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    std::exit(0);
}

}  // namespace

std::string UsageText() {
    std::string text;
    // Each entry has to fit in this buffer with its name filled in; snprintf cuts off anything
    // longer.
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

// Splits FRAME:FILE and tells whether it is due at this frame: "600:run.bin" yields run.bin at
// frame 600 and false at any other. Only the first colon splits, so the file name may contain more
// of them. On false, file is left untouched.
bool AtFrame(const std::string& value, uint64_t frame, std::string& file) {
    const char* rest = After(value, ':');
    if (value.empty() || !rest) return false;
    if (ReadUnsigned(value) != frame) return false;
    file = rest;
    return true;
}

// Returns false after a message on stderr when an option is unknown or a checked value is refused;
// options already handled by then stay set in o. With no arguments o keeps what it came with.
bool ParseCommandLine(int argc, char** argv, Options& o) {
    if (argc < 2) return true;
    // String options and where their value goes.
    const struct {
        const char* name;
        // A pointer to member, applied to o in the loop below, so a plain text option needs one
        // row here and no branch. Given twice, the later value replaces the earlier.
        std::string Options::*field;
    } strings[] = {
        {"--rom", &Options::rom},
        {"--eeprom", &Options::eeprom},
        {"--cpu", &Options::cpu},
        {"--sound", &Options::sound},
        {"--hash-log", &Options::hashLog},
        {"--renderer", &Options::renderer},
        {"--present-test", &Options::presentTest},
        {"--movie", &Options::movie},
        {"--record", &Options::record},
        {"--record-entries", &Options::recordEntries},
        {"--state-save", &Options::stateSave},
        {"--state-load", &Options::stateLoad},
        {"--settings", &Options::settings},
        {"--soundtrack", &Options::soundtrack},
        {"--soundtrack-dump", &Options::soundtrackDump},
        {"--poke", &Options::poke},
        {"--dump-ram", &Options::dumpRam},
        {"--trace", &Options::trace},
        {"--keys", &Options::keys},
        {"--menu", &Options::menu},
        {"--audio-dump", &Options::audioDump},
        {"--dump-program", &Options::dumpProgram},
    };
    const struct {
        const char* name;
        // Switches are only ever set to 1 here; no argument turns one back off.
        uint8_t Options::*field;
    } flags[] = {
        {"--fullscreen", &Options::fullscreen},
        {"--mute", &Options::mute},
        {"--unthrottled", &Options::unthrottled},
        {"--headless", &Options::headless},
        {"--hash-picture", &Options::hashPicture},
        {"--hash-game", &Options::hashGame},
        {"--check-rewrites", &Options::checkRewrites},
        {"--no-rewrites", &Options::noRewrites},
        {"--stats", &Options::stats},
    };

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // It is taken even when it starts with a dash, which "--brightness -10" needs. Call it
        // once per option; at the end of the line it gives an empty string, which the number
        // readers turn into 0.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) return std::string();
            return std::string(argv[++i]);
        };
        bool matched = false;
        for (const auto& s : strings) {
            if (arg == s.name) {
                o.*(s.field) = value();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        for (const auto& f : flags) {
            if (arg == f.name) {
                o.*(f.field) = 1;
                matched = true;
                break;
            }
        }
        if (matched) continue;

        if (arg == "--list-features") {
            ListFeaturesAndExit();
        } else if (arg == "--sound-test") {
            std::string v = value();
            o.soundTestSeed = ReadUnsigned(v);
            // Without a colon the period already in o stays; "7:0" gives seed 7 and a period of 1.
            if (const char* period = After(v, ':')) o.soundTestPeriod = AtLeastOne(ReadInt32(period));
        } else if (arg == "--scale") {
            o.scale = ReadInt32(value());
        } else if (arg == "--frames") {
            o.frames = ReadUnsigned(value());
        } else if (arg == "--shot-every") {
            std::string v = value();
            o.shotEvery = ReadUnsigned(v);
            const char* prefix = After(v, ':');
            // "60:run_" means every 60 frames with prefix run_; a bare "60" falls back to shot_,
            // while "60:" gives an empty prefix.
            o.shotPrefix = prefix ? prefix : "shot_";
        } else if (arg == "--theme") {
            std::string v = value();
            if (v != "clean" && v != "arcade" && v != "crt" && v != "cabinet") {
                std::fprintf(stderr, "Unknown theme: %s\n", v.c_str());
                return false;
            }
            o.theme = v;
        } else if (arg == "--brightness" || arg == "--contrast") {
            bool brightness = arg == "--brightness";
            // The last argument selects the field itself, not a copy, so the checked number lands
            // directly in brightness or contrast.
            if (!ReadWholeInRange(value(), brightness ? -50 : 50, brightness ? 50 : 150,
                                  brightness ? o.brightness : o.contrast)) {
                std::fprintf(stderr, "Invalid %s\n", arg.c_str());
                return false;
            }
        } else if (arg == "--present-size") {
            std::string v = value();
            // Reading stops at the x: "896x672" gives 896 here and 672 below. Without a lower-case
            // x the height is 0.
            o.presentWidth = ReadInt32(v);
            const char* height = After(v, 'x');
            o.presentHeight = height ? ReadInt32(height) : 0;
        } else if (arg == "--cpu-speed") {
            o.cpuSpeed = ReadInt32(value());
        } else if (arg == "--auto") {
            std::string v = value();
            o.autoInput = 1;
            o.autoSeed = ReadUnsigned(v);
            // Start frame and player count are reset first, so a second --auto inherits nothing
            // from an earlier one. "7:600:3" means seed 7, from frame 600, three players.
            o.autoFrom = 0;
            o.autoPlayers = 2;
            if (const char* from = After(v, ':')) {
                std::string rest = from;
                o.autoFrom = ReadUnsigned(rest);
                if (const char* players = After(rest, ':')) {
                    int32_t n = ReadInt32(players);
                    // Held to 0..4, so that no count goes beyond the players' table.
                    o.autoPlayers = n < 0 ? 0 : (n > kMaxAutoPlayers ? kMaxAutoPlayers : n);
                }
            }
        } else if (arg == "--test-switch") {
            std::string v = value();
            o.testSwitchFrom = ReadUnsigned(v);
            const char* to = After(v, ':');
            // With no TO the switch stays held from FROM on, as the end is the largest frame
            // number there is.
            o.testSwitchTo = to ? ReadUnsigned(to) : std::numeric_limits<uint64_t>::max();
        } else if (arg == "--music-test") {
            o.musicTest = AtLeastOne(ReadInt32(value()));
        } else if (arg == "--features") {
            std::string v = value();
            // Repeated options are joined in the order given: "A" and then "-B" become "A,-B", so
            // the later choice comes after the earlier one.
            o.features = o.features.empty() ? v : o.features + "," + v;
        } else if (arg == "--watch") {
            std::string v = value();
            uint64_t low = ReadUnsigned(v, 16);
            const char* high = After(v, '-');
            o.watchLow = static_cast<uint32_t>(low);
            // Both ends are hexadecimal; a single address becomes a range whose two ends are
            // equal.
            o.watchHigh = static_cast<uint32_t>(high ? ReadUnsigned(high, 16) : low);
            // Watching selects the blocks mode, replacing an earlier --cpu; a --cpu given after it
            // replaces this in turn.
            o.cpu = "blocks";
        } else {
            // Anything unmatched ends here, --help included, and prints the whole usage.
            std::string usage = UsageText();
            std::fwrite(usage.data(), 1, usage.size(), stderr);
            return false;
        }
    }
    return true;
}

}  // namespace port
