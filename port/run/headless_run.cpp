/*
 * Runs the game without a window or any wait between ticks, and adds the sound of each frame to
 * the dumps that are open. The loop ends at the frame limit, on quit, on a stop request, or when
 * the game is stopped and no key is left to free it. The soundtrack dump is closed here, while
 * Port::Finish closes the board's sound dump. Speed figures and the program dump are separate
 * calls.
 */
#include "port/run/headless_run.h"

#include <algorithm>
#include <cstdio>

#include "core/base/files.h"
#include "core/machine/machine.h"
#include "port/platform/stop_request.h"
#include "port/run/port.h"
#include "port/run/wav_file.h"
#include "port/run/write_or_say.h"

namespace port {

namespace {

// The board's 32 KB sound program window: the rest of the ROM is banked.
constexpr size_t kZ80ProgramBytes = 32768;

// One frame of the soundtrack into its dump at the dump's rate (the first
// file's), after silence that keeps the dump in step with the game's clock
// while the soundtrack gave nothing. False when the file cannot take it.
bool AppendSoundtrack(Port& port) {
    static constexpr const char* kName = "--soundtrack-dump";
    std::vector<float>& made = port.soundtrackChunk;
    port.soundtrack.RenderSongs(port.machine->music, made);
    // The first frame in which the soundtrack gives samples sets the dump's rate. It then stays,
    // and later songs with another rate are converted to it.
    if (port.soundtrackRate == 0 && !made.empty()) port.soundtrackRate = port.soundtrack.rate;
    const int32_t rate = port.soundtrackRate;
    std::vector<float>& chunk = port.soundtrackAtDumpRate;
    chunk.clear();
    // The samples are stereo, so half their number is the count of pairs. The rate can still be 0
    // here, but then made is empty.
    port.soundtrackConverter.Convert(made.data(), made.size() / 2, port.soundtrack.rate, rate, chunk);
    WavStream<float>& dump = port.soundtrackDump;
    if (rate != 0) {
        // The samples due by now, taken from the total frame count so that rounding does not add
        // up. The cut to whole pairs comes before the doubling: 735.6 pairs give 1470 samples, an
        // even number, so left and right keep their places.
        const uint64_t due = 2 * uint64_t(double(rate) / kBoardFrameRate * double(port.frameCount));
        const uint64_t held = dump.Samples() + chunk.size();
        // held already includes this chunk, so the silence goes in before it and the chunk ends
        // where the clock stands. A dump that is ahead is left so.
        if (held < due && !dump.AppendSilence(due - held, kName)) return false;
    }
    return dump.Append(chunk.data(), chunk.size(), kName);
}

}  // namespace

// Returns the exit code: 1 after a failure, otherwise the stop request's code. A port that has
// already been told to quit gives 0 without a tick.
int RunHeadless(Port& port) {
    if (port.quit) return 0;
    const uint64_t limit = port.options.frames;
    for (;;) {
        // A limit of 0 means none.
        if (limit != 0 && port.frameCount >= limit) break;
        if (port.Tick()) {
            std::vector<int16_t>& samples = port.machine->samples;
            if (port.soundDump.IsOpen() && !port.soundDump.Append(samples.data(), samples.size(), "--audio-dump")) {
                std::fprintf(stderr, "%s\n", port.soundDump.Error().c_str());
                port.soundDump.Abandon();
                // Sets quit, so the check at the end of this round leaves the loop.
                port.EndRunFailed();
            }
            if (port.soundtrackDump.IsOpen() && port.soundtrackOn && !AppendSoundtrack(port)) {
                std::fprintf(stderr, "%s\n", port.soundtrackDump.Error().c_str());
                port.soundtrackDump.Abandon();
                port.EndRunFailed();
            }
            // No sound is played in a headless run.
            samples.clear();
        } else if (port.stopped && port.pendingSteps == 0 && !HasKeyAfter(port.options.keys, port.tickCount - 1)) {
            // Nothing would ever let the game go on: end instead of ticking for ever.
            std::fprintf(stderr, "stopped at frame %llu by --keys with no later key: the run ends here\n",
                         static_cast<unsigned long long>(port.frameCount));
            // Tick has already raised tickCount, hence the "- 1" in the test above: a key for the
            // very next tick still counts as a later one.
            break;
        }
        if (port.quit || StopRequestCode() != 0) break;
    }
    // A soundtrack that never played leaves the dump's file as it was.
    if (port.soundtrackDump.IsOpen()) {
        std::string error;
        if (port.soundtrackRate == 0) {
            // The rate is still 0, so no song gave a sample and there is nothing to finish.
            port.soundtrackDump.Abandon();
        } else if (!port.soundtrackDump.Finish(uint32_t(port.soundtrackRate), error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            port.failed = 1;
        }
    }
    // A failure outranks a stop request.
    if (port.failed) return 1;
    return StopRequestCode();
}

void PrintStats(const Port& port, double seconds) {
    const quillmar::Machine& m = *port.machine;
    std::fprintf(stderr, "%llu frames in %.2f s: %.0f a second (cpu: %s)\n",
                 static_cast<unsigned long long>(port.frameCount), seconds,
                 seconds > 0 ? static_cast<double>(port.frameCount) / seconds : 0.0, port.options.cpu.c_str());
    if (port.options.cpu == "native") {
        std::fprintf(stderr, "sound driver: %llu instructions had no translation\n",
                     static_cast<unsigned long long>(m.z80.interpreted));
        // An estimate that counts 12 cycles for an interpreted instruction: 1000 of them in
        // 1,200,000 cycles give 1%. The lower bound of 1 avoids a division by zero when nothing
        // ran.
        double share = static_cast<double>(m.m68k.interpreted) * 100.0 * 12.0 /
                       static_cast<double>(std::max<uint64_t>(m.m68k.cycles, 1));
        std::fprintf(stderr,
                     "%llu instructions had no translation and ran in the interpreter (about %.3f%% of the run)\n",
                     static_cast<unsigned long long>(m.m68k.interpreted), share);
    }
    if (m.soundMode == quillmar::SoundMode::Check) {
        std::fprintf(stderr, "%llu writes to the sound chip the same from the driver and the Z80\n",
                     static_cast<unsigned long long>(m.writesCompared));
        quillmar::PrintSoundGaps(m);
    }
}

int DumpProgram(const Port& port) {
    const std::string& file = port.options.dumpProgram;
    const quillmar::RomSet& set = port.romSet;
    int code = 0;
    auto write = [&](const std::string& name, const void* data, size_t size) {
        // A failed file sets the code and the remaining files are still tried.
        if (!WriteFileOrSay(name, data, size)) code = 1;
    };
    write(file, set.opcodes.data(), set.opcodes.size());
    // Cut to the window's size; a shorter program is written whole.
    write(file + ".z80", set.z80.data(), std::min(set.z80.size(), kZ80ProgramBytes));
    write(file + ".data", set.program.data(), set.program.size());
    return code;
}

}  // namespace port
