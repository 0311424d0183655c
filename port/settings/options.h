#pragma once
// The command-line values of a run and the parser that fills them.
#include <cstdint>
#include <string>

namespace port {

struct Options {
    std::string rom = "rom";
    std::string eeprom;
    std::string movie;
    std::string record;
    std::string shotPrefix;
    std::string hashLog;
    std::string recordEntries;
    std::string dumpProgram;
    std::string audioDump;
    std::string soundtrack;
    std::string soundtrackDump;
    std::string settings;
    std::string features;  // repeated --features joined with ","
    std::string menu;
    std::string keys;
    std::string dumpRam;
    std::string poke;
    uint32_t watchLow = 1;  // low above high: nothing watched
    uint32_t watchHigh = 0;
    std::string trace;
    uint8_t checkRewrites = 0;
    uint8_t noRewrites = 0;
    std::string cpu;    // empty until Port::Prepare resolves it
    std::string sound;  // likewise
    std::string stateSave;
    std::string stateLoad;
    uint64_t frames = 0;  // 0: no limit
    uint64_t shotEvery = 0;
    uint64_t autoSeed = 0;
    uint64_t soundTestSeed = 0;  // 0: off
    int32_t musicTest = 0;       // 0: off
    int32_t soundTestPeriod = 30;
    uint64_t autoFrom = 0;
    int32_t autoPlayers = 2;
    uint64_t testSwitchFrom = 0;
    uint64_t testSwitchTo = 0;
    uint8_t autoInput = 0;
    uint8_t headless = 0;
    uint8_t mute = 0;
    uint8_t unthrottled = 0;
    uint8_t fullscreen = 0;
    uint8_t stats = 0;
    uint8_t hashPicture = 0;
    uint8_t hashGame = 0;
    int32_t cpuSpeed = 1;
    std::string renderer;
    std::string theme = "clean";
    int32_t brightness = 0;
    int32_t contrast = 100;
    std::string presentTest;
    int32_t presentWidth = 0;
    int32_t presentHeight = 0;
    int32_t scale = 0;  // 0: the window_size feature decides
};

enum class CommandLine {
    Run,      // the options are filled: run
    Done,     // --help or --list-features printed its text: end with 0
    Refused,  // a message is on standard error: end with 2
};

// Fills the options from the UTF-8 arguments (the first is the program).
// Numbers are read whole; an unknown option, or a value that is not what its
// option takes, is refused with a message naming it.
CommandLine ParseCommandLine(int argc, char** argv, Options& options);

// The usage text, with the game's title and the build's set name filled in.
std::string UsageText();

// A value "F:FILE" as the command line takes it: F a whole frame number
// before the first ':', FILE everything after it (possibly empty). False, with
// frame and file untouched, for anything else.
bool FrameAndFile(const std::string& value, uint64_t& frame, std::string& file);

// For values "F:FILE": true when F equals frame, with the file.
bool AtFrame(const std::string& value, uint64_t frame, std::string& file);

}  // namespace port
