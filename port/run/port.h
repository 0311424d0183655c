#pragma once
// The front end's whole state for one run: the options, the loaded ROM set,
// the board it owns, the counters and input words of the run, the menu and
// the state of the tests. Main builds one, the command line fills its
// options, Prepare turns them into a ready board, and Tick runs it.
//
// Where the members live (all in port/run/):
//   port.cpp               construction, Prepare, ApplyArcadeTiming, the
//                          destructor
//   frame_step.cpp         Tick, RunFrame, RunAhead, Command, RunFeatureCommand,
//                          SaveState, LoadState, SlotPath, FrameHash, the sound
//                          and music tests' steps
//   picture.cpp            Picture, MenuSnapshot
//   menu_action.cpp        MenuAction
//   menu_script.cpp        MenuScript (--menu)
//   soundtrack_switch.cpp  UpdateSoundtrack, SoundtrackFolder
//   finish.cpp             Finish
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/base/output_file.h"
#include "core/machine/machine.h"
#include "core/romset/rom_set.h"
#include "port/menu/menu.h"
#include "port/run/frame_scripts.h"
#include "port/run/movie_file.h"
#include "port/run/run_ahead.h"
#include "port/run/state_file.h"
#include "port/run/wav_file.h"
#include "port/settings/options.h"
#include "soundtrack/rate_converter.h"
#include "soundtrack/soundtrack.h"

namespace port {

class Port {
public:
    Options options;
    quillmar::RomSet romSet;                     // outlives the machine, which reads it in place
    std::unique_ptr<quillmar::Machine> machine;  // null until Prepare
    uint64_t frameCount = 0;
    uint16_t player1 = 0;
    uint16_t player2 = 0;
    uint8_t service = 0;
    uint8_t testSwitchToggle = 0;
    InputTable movie;     // --movie: the words from each listed frame on
    InputTable recorded;  // --record: the frames at which the words changed
    InputPair lastRecorded{0xFFFF, 0xFFFF};
    quillmar::OutputFile hashLog;  // --hash-log, put in place at the end
    uint64_t autoState = 0;
    uint16_t autoWords[4] = {0, 0, 0, 0};
    Menu menu;
    uint64_t tickCount = 0;
    uint8_t stopped = 0;
    int32_t pendingSteps = 0;
    int32_t coinPulse = 0;
    int32_t player2StartPulse = 0;
    int32_t testPulse = 0;
    uint8_t quit = 0;
    uint8_t soundtrackOn = 0;
    int32_t soundtrackMode = 0;
    uint64_t musicTestStart = 0;
    uint64_t musicTestLastSound = 0;
    uint64_t musicTestIndex = 0;
    uint64_t soundTestState = 0;
    uint16_t soundTestCount = 0;
    LookAhead lookAhead;                 // run-ahead's state buffer, kept for the run
    WorkRamTrace trace;                  // --trace, open from the start
    WavStream<int16_t> soundDump;        // --audio-dump of a headless run
    Soundtrack soundtrack;               // destroyed before the machine whose music it follows
    WavStream<float> soundtrackDump;     // --soundtrack-dump of a headless run
    std::vector<float> soundtrackChunk;  // one frame of the soundtrack, reused
    int32_t soundtrackRate = 0;          // the dump's rate; 0 until known
    RateConverter soundtrackConverter;   // each file's rate to the dump's
    std::vector<float> soundtrackAtDumpRate;
    uint8_t failed = 0;         // an output could not be written, or a --state-load failed headless
    bool eepromUnread = false;  // the EEPROM file was there but could not be read: it is never written over

    Port() = default;
    ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Loads the set, builds the board and applies the options; false with a
    // one-line message when the run cannot start.
    bool Prepare(std::string& error);

    // Before the first frame (Prepare): opens the outputs written as the run
    // goes and checks that every other one can be written; false with a
    // message naming the first that cannot. Warns of state frames the run
    // never reaches.
    bool StartOutputs(std::string& error);

    // One tick of the screen; true when a frame ran.
    bool Tick();
    // One frame with every per-frame option around it.
    void RunFrame();
    // The picture one or two frames ahead (the run_ahead feature); after RunFrame.
    void RunAhead();
    // A command key of the window loop: "-", "=", "k" with its number, "o", "p".
    void Command(char c, int32_t value);
    // The registry's feature command at index, with the board.
    void RunFeatureCommand(size_t index);

    // State files (the slot menu, the save and load keys, --state-save and
    // --state-load). A failed load leaves the board as it was.
    bool SaveState(const std::string& path, std::string& error);
    bool LoadState(const std::string& path, std::string& error, StateFault* fault = nullptr);
    // A load the player asked for (F9, the menu), shown at once even while
    // stopped: the state's frame number, and its picture drawn from the video
    // memory and registers the state holds (as they were at the frame's end).
    bool LoadStateShown(const std::string& path, std::string& error, StateFault* fault = nullptr);
    std::string SlotPath(int32_t slot) const;
    // The hash-log hash of the board now, under --hash-picture and --hash-game.
    uint32_t FrameHash() const;
    // The picture of the last frame as the player sees it (overlays, banner),
    // line width x 224 pixels, and its 4:3 enlargement that the menu is drawn on.
    void Picture(std::vector<uint32_t>& out) const;
    void MenuSnapshot(std::vector<uint32_t>& out, int32_t& width, int32_t& height) const;
    // Carries out what a menu key chose.
    void MenuAction(MenuResult result);
    // The --menu script at the frame about to run: open, press, draw, close.
    void MenuScript();
    // The sound test and the music test, after every board frame while on.
    void SoundTestStep();
    void MusicTestStep();
    // Applies a change of the custom_soundtrack value (Prepare, each frame's start).
    void UpdateSoundtrack();
    // The arcade_timing value onto the board (Prepare, each frame's start):
    // its flag and the 68000's wait states.
    void ApplyArcadeTiming();
    // The soundtrack folder: --soundtrack, or beside the settings file; "" none.
    std::string SoundtrackFolder() const;
    // Ends the run because of a failure already said: the exit code will be 1;
    // the outputs are still finished.
    void EndRunFailed();
    // The end of a prepared run: finishes every output and writes back what
    // the run kept; false, each failure said, when any output of the run
    // could not be written (or the run was ended by EndRunFailed).
    bool Finish();
};

// The menu's status line after a failed load from a slot: nothing kept there,
// or what is wrong with the file that is.
std::string LoadFailureStatus(int32_t slot, StateFault fault, bool fileExists);

}  // namespace port
