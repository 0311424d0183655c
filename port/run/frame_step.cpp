// One tick of the screen and one emulated frame with every per-frame option
// around it, in the order the options rely on: inputs, recording, pulses,
// state load, the frame and the tests, pokes, trace, dumps, state save, hash
// log, run-ahead, screenshots.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/machine/machine.h"
#include "port/run/frame_hash.h"
#include "port/run/png_file.h"
#include "port/run/port.h"
#include "port/run/sound_test.h"
#include "port/run/state_file.h"
#include "port/settings/feature_values.h"
#include "port/settings/settings_file.h"

namespace port {

namespace {

constexpr uint16_t kCoinBit = 0x800;
constexpr uint16_t kStartBit = 0x400;

// The speed keys: "-" halves the speed, "=" doubles it.
void ChangeSpeed(Menu& menu, char c) {
    // The divisor is the inverse of the speed, so "-" doubles it. Halving 1 gives 0, and Tick
    // takes a remainder by the divisor, so this relies on the menu to hold it at 1 or more.
    menu.SetSpeedDivisor(c == '-' ? menu.SpeedDivisor() * 2 : menu.SpeedDivisor() / 2);
}

}  // namespace

// An index past the list, or a command without a function, does nothing.
void Port::RunFeatureCommand(size_t index) {
    const auto& commands = FeatureRegistry::Instance().commands;
    if (index < commands.size() && commands[index].run) commands[index].run(machine.get());
}

// value matters to 'k' alone. An unknown letter is ignored.
void Port::Command(char c, int32_t value) {
    switch (c) {
        case '-':
        case '=': ChangeSpeed(menu, c); break;
        case 'k': {
            // A script's 'k' without a number arrives as 0, which must not match the commands that
            // have 0 as their key.
            if (value == 0) break;
            const auto& commands = FeatureRegistry::Instance().commands;
            // There is no early exit: when several commands share a key, they run in list order.
            for (size_t i = 0; i < commands.size(); ++i)
                if (commands[i].key == value) RunFeatureCommand(i);
            break;
        }
        case 'o':
            // The first 'o' stops the game without a step; a further one while stopped queues one
            // frame for Tick to run.
            if (stopped) ++pendingSteps;
            stopped = 1;
            break;
        case 'p':
            stopped = stopped ? 0 : 1;
            // Steps still queued are dropped, or they would run at the next stop.
            pendingSteps = 0;
            break;
        default: break;
    }
}

// Returns true when a frame was run. Scripted keys are handled before the stop is tested, so a
// script can let a stopped game go on. tickCount rises on stopped and skipped ticks too, so the
// ticks of --keys are not frame numbers.
bool Port::Tick() {
    if (!options.keys.empty()) {
        // tickCount has not been raised yet, so the first tick of a run is 0 when the count starts
        // there.
        ForEachKeyAt(options.keys, tickCount, [&](std::string_view key) {
            if (key.empty()) return;
            const std::string_view name = key.substr(1);
            switch (key[0]) {
                case 'k': Command('k', int32_t(LeadingDecimal(name))); break;
                case 'c': {
                    const auto& commands = FeatureRegistry::Instance().commands;
                    for (size_t i = 0; i < commands.size(); ++i)
                        if (commands[i].name && name == commands[i].name) RunFeatureCommand(i);
                    break;
                }
                case 'f': {
                    const size_t equals = name.find('=');
                    if (equals == std::string_view::npos) break;
                    const std::string feature(name.substr(0, equals));
                    // Held to INT64_MAX because a larger unsigned number would turn negative in
                    // the cast below, before the range check sees it.
                    const uint64_t value = std::min<uint64_t>(LeadingDecimal(name.substr(equals + 1)), INT64_MAX);
                    SetFeature(feature, FeatureWithinRange(feature, int64_t(value), "--keys"));
                    break;
                }
                default: Command(key[0], 0); break;
            }
        });
    }
    ++tickCount;
    if (stopped) {
        if (pendingSteps == 0) return false;
        // A step runs at once, whatever the speed divisor.
        --pendingSteps;
        RunFrame();
        return true;
    }
    // With a divisor of 4, counts 4, 8 and 12 run a frame and the ticks between them return false.
    if (tickCount % static_cast<uint64_t>(menu.SpeedDivisor()) != 0) return false;
    RunFrame();
    return true;
}

void Port::RunFrame() {
    UpdateSoundtrack();
    ApplyArcadeTiming();
    quillmar::Machine& m = *machine;
    const FeatureRegistry& registry = FeatureRegistry::Instance();
    // f is the number of frames run so far. Inputs, the test switch and the state load go by f;
    // dumps, state saves, hash lines and screenshots come after the count is raised and go by f +
    // 1.
    const uint64_t f = frameCount;

    // Where the players' words come from: the movie, the made-up players, or
    // what the window loop wrote.
    if (!options.movie.empty()) {
        // The movie holds changes: a frame without an entry keeps the words of the last one.
        const auto entry = movie.find(f);
        if (entry != movie.end()) {
            player1 = entry->second.player1;
            player2 = entry->second.player2;
        }
    } else if (options.autoInput && f >= options.autoFrom) {
        AdvanceAutoPlayers(autoState, autoWords, options.autoPlayers);
        player1 = autoWords[0];
        player2 = autoWords[1];
    }
    // Stores a pair when it differs from the last one stored, the form in which the movie above is
    // read back.
    if (!options.record.empty() && (player1 != lastRecorded.player1 || player2 != lastRecorded.player2)) {
        lastRecorded = InputPair{player1, player2};
        recorded[f] = lastRecorded;
    }
    MenuScript();

    // The pulses reach the board, not the recording.
    m.player1 = player1;
    m.player2 = player2;
    // A pulse of 3 holds the bit down for three frames. It is ORed in, so the player's own inputs
    // stay.
    if (coinPulse > 0) {
        --coinPulse;
        m.player1 |= kCoinBit;
    }
    if (player2StartPulse > 0) {
        --player2StartPulse;
        m.player2 |= kStartBit;
    }
    m.serviceCoin = service;
    // The frame range leaves out its end: from 10 to 12 the switch is on in frames 10 and 11.
    m.testSwitch =
        (testSwitchToggle || testPulse > 0 || (options.testSwitchFrom <= f && f < options.testSwitchTo)) ? 1 : 0;
    if (testPulse > 0) --testPulse;
    const uint16_t inputs1 = m.player1;
    const uint16_t inputs2 = m.player2;

    std::string file, error;
    // The load comes before the frame, so frame f already runs from the loaded state.
    if (AtFrame(options.stateLoad, f, file) && !LoadState(file, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        // A script would go on to compare the wrong runs; a player goes on playing.
        if (options.headless) {
            // Leaves before the frame: frameCount does not rise, and no dump, hash line or
            // screenshot is made.
            EndRunFailed();
            return;
        }
    }

    if (registry.preFrame) registry.preFrame(&m);
    m.RunFrame();
    if (options.musicTest != 0) MusicTestStep();
    if (options.soundTestSeed != 0) SoundTestStep();
    if (registry.postFrame) registry.postFrame(&m);
    ++frameCount;

    // Poked after the frame and its hook but before the trace, dumps, state save and hash, so all
    // of those show the poked bytes.
    if (!options.poke.empty()) ApplyPokes(m, options.poke);
    if (trace.IsOpen() && !trace.Append(m)) {
        std::fprintf(stderr, "%s\n", trace.Error().c_str());
        trace.Abandon();
        // This sets flags and does not leave: the remaining steps of the frame still run, and the
        // caller's loop sees quit.
        EndRunFailed();
    }
    if (AtFrame(options.dumpRam, frameCount, file) && !DumpRam(m, file)) EndRunFailed();
    if (AtFrame(options.stateSave, frameCount, file) && !SaveState(file, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        EndRunFailed();
    }
    if (hashLog.IsOpen() && !WriteHashLine(hashLog, frameCount, FrameHash())) {
        std::fprintf(stderr, "%s\n", hashLog.Error().c_str());
        hashLog.Abandon();
        EndRunFailed();
    }

    // The look-ahead repeats this frame's inputs, pulses included. The state load and the hooks
    // had access to the machine, so the words are put back first. The trace, dumps, state save and
    // hash are done by now and show the real frame.
    m.player1 = inputs1;
    m.player2 = inputs2;
    RunAhead();

    if (options.shotEvery != 0 && frameCount % options.shotEvery == 0) {
        std::vector<uint32_t> picture;
        Picture(picture);
        if (!WritePng(ShotName(options.shotPrefix, frameCount), picture.data(), m.lineWidth,
                      int(quillmar::kFrameBufferLines)))
            EndRunFailed();
    }
}

// Does nothing while the game is stopped or slowed, or when a feature objects.
void Port::RunAhead() {
    quillmar::Machine& m = *machine;
    const FeatureRegistry& registry = FeatureRegistry::Instance();
    const int32_t frames = FeatureValue("run_ahead");
    if (frames <= 0 || stopped || menu.SpeedDivisor() > 1) return;
    if (registry.vetoRunAhead && registry.vetoRunAhead()) return;
    // The sound check compares the chip writes of one time line only.
    if (m.soundMode == quillmar::SoundMode::Check) return;
    // The look-ahead frames run the hooks but not the per-frame options, and they leave frameCount
    // and the pulses alone.
    lookAhead.Run(m, registry.serialize, frames, [&] {
        if (registry.preFrame) registry.preFrame(&m);
        m.RunFrame();
        if (registry.postFrame) registry.postFrame(&m);
    });
}

// hashGame leaves out the Z80 side; hashPicture wins when both are set.
uint32_t Port::FrameHash() const { return port::FrameHash(*machine, options.hashPicture != 0, options.hashGame != 0); }

void Port::SoundTestStep() {
    port::SoundTestStep(*machine, romSet.z80, options.soundTestSeed, options.soundTestPeriod, soundTestState,
                        soundTestCount);
}

void Port::MusicTestStep() {
    port::MusicTestStep(*machine, options.musicTest, musicTestIndex, musicTestStart, musicTestLastSound, quit);
}

bool Port::SaveState(const std::string& path, std::string& error) {
    return SaveStateFile(*machine, FeatureRegistry::Instance().serialize, path, error);
}

bool Port::LoadState(const std::string& path, std::string& error, StateFault* fault) {
    return LoadStateFile(*machine, FeatureRegistry::Instance().serialize, path, error, fault);
}

bool Port::LoadStateShown(const std::string& path, std::string& error, StateFault* fault) {
    if (!LoadState(path, error, fault)) return false;
    quillmar::Machine& m = *machine;
    // No frame has run since the load, so the picture is drawn line by line from the loaded state;
    // lineWidth is the step from one line to the next.
    for (int32_t line = 0; line < int32_t(quillmar::kFrameBufferLines); ++line)
        m.renderer.RenderLine(line, m.frameBuffer.data() + size_t(line) * size_t(m.lineWidth));
    // LoadState leaves this count alone, so a scripted load does not shift the frame numbers of
    // the other options. Here the count follows the loaded machine.
    frameCount = m.frameCount;
    return true;
}

std::string Port::SlotPath(int32_t slot) const { return port::SlotPath(options.eeprom, slot); }

}  // namespace port
