// The run's outputs before its first frame: those written as the run goes are
// opened, every other one is checked, so a file that cannot be written is
// refused before the game runs instead of after it.
#include <cstdio>
#include <string>

#include "core/base/output_file.h"
#include "port/run/frame_scripts.h"
#include "port/run/port.h"
#include "port/settings/options.h"

namespace port {

namespace {

bool CheckAll(const std::vector<std::string>& files, std::string& error) {
    for (const std::string& file : files)
        if (!quillmar::OutputFile::CanWrite(file, &error)) return false;
    return true;
}

// A state saved after frame F's frame ran, or loaded before frame F+1 runs,
// that the --frames limit never reaches.
void WarnBeyondLastFrame(const Options& o, const char* option, const std::string& value, bool load) {
    uint64_t frame = 0;
    std::string file;
    if (o.frames == 0 || !FrameAndFile(value, frame, file)) return;
    if (load ? frame < o.frames : frame <= o.frames) return;
    std::fprintf(stderr, "warning: %s %s: the run ends at frame %llu (--frames), so nothing is %s\n", option,
                 value.c_str(), static_cast<unsigned long long>(o.frames), load ? "loaded" : "saved");
}

}  // namespace

bool Port::StartOutputs(std::string& error) {
    const Options& o = options;
    WarnBeyondLastFrame(o, "--state-save", o.stateSave, false);
    WarnBeyondLastFrame(o, "--state-load", o.stateLoad, true);

    if (!o.hashLog.empty() && !hashLog.Open(o.hashLog, &error)) return false;
    if (!o.trace.empty() && !trace.Open(o.trace, error)) return false;
    if (o.headless && !o.audioDump.empty() && !soundDump.Open(o.audioDump, error)) return false;
    if (o.headless && !o.soundtrackDump.empty() && !soundtrackDump.Open(o.soundtrackDump, error)) return false;

    uint64_t frame = 0;
    std::string file;
    if (!o.record.empty() && !CheckAll({o.record}, error)) return false;
    if (FrameAndFile(o.stateSave, frame, file) && !CheckAll({file}, error)) return false;
    if (FrameAndFile(o.dumpRam, frame, file) && !CheckAll(RamDumpFiles(file), error)) return false;
    if (!o.recordEntries.empty() && !CheckAll({o.recordEntries, o.recordEntries + ".z80"}, error)) return false;
    if (o.headless && !o.presentTest.empty() && !CheckAll({o.presentTest}, error)) return false;
    if (o.shotEvery != 0) {
        // The first picture's name stands for all: they share the folder.
        if (!CheckAll({ShotName(o.shotPrefix, o.shotEvery)}, error)) return false;
    }
    return true;
}

}  // namespace port
