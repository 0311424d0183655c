// Runs a program on its first translation (RECORD_TRANSLATION, from its reset
// vector alone) with entry recording on, as --record-entries does, and writes
// the entries file for the next translation:
// record_entries_<name> <image> <entries out> <frames>.
// Each frame is 262 slices of 1,024 cycles with a VBLANK interrupt (level 2)
// at the start; the run goes on past the frames asked for while new entries
// still turn up, up to kMostRounds times as long. A run that outlasts its limit (kSecondsLimit of the clock, or
// a slice that does not come back with its cycles spent) is a fault of the run
// loop: the step fails the build with a message instead of running on.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/base/files.h"
#include "core/run/run_m68k.h"
#include "tests/translate/log_bus.h"

namespace quillmar {
extern const TranslationTables RECORD_TRANSLATION;
}

namespace {

constexpr int kSecondsLimit = 120;
constexpr int kMostRounds = 20;  // the run lasts at most this many times the frames asked for
std::atomic<int> currentFrame{0};

// Ends the process with a message once the limit has passed: a run loop that
// never returns cannot be stopped from the loop below.
void Watchdog(int frames) {
    std::thread([frames] {
        std::this_thread::sleep_for(std::chrono::seconds(kSecondsLimit));
        std::fprintf(stderr, "record_entries: the run passed its limit of %d s at frame %d of %d; stopped\n",
                     kSecondsLimit, currentFrame.load(), frames);
        std::fflush(stderr);
        std::_Exit(1);
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: record_entries_<name> <image> <entries out> <frames>\n");
        return 2;
    }
    std::vector<uint8_t> image;
    std::string message;
    if (!quillmar::ReadFile(argv[1], image, &message)) {
        std::fprintf(stderr, "record_entries: %s\n", message.c_str());
        return 1;
    }
    if (image.size() & 1) image.push_back(0);
    quillmar::SetActiveTranslation(quillmar::RECORD_TRANSLATION);
    translate_test::LogBus bus;
    quillmar::M68KContext cpu;
    bus.Attach(cpu, image, image);
    cpu.Reset();
    cpu.recordEntries = 1;
    // At least `frames` frames, and on until that many in a row record nothing
    // new: code a program reaches late (a job run every few rounds) is recorded too.
    const int frames = std::atoi(argv[3]);
    const int limit = frames * kMostRounds;
    Watchdog(limit);
    size_t known = 0;
    int quiet = 0;
    for (int frame = 0; frame < limit && (frame < frames || quiet < frames); ++frame) {
        currentFrame = frame;
        cpu.pendingLevel = 2;
        for (int line = 0; line < 262; ++line) {
            const uint64_t deadline = cpu.cycles + 1024;
            quillmar::RunM68K(cpu, deadline, quillmar::RunMode::Native);
            if (cpu.cycles < deadline) {
                std::fprintf(
                    stderr,
                    "record_entries: a slice came back at cycle %llu, short of its deadline %llu (frame %d); stopped\n",
                    static_cast<unsigned long long>(cpu.cycles), static_cast<unsigned long long>(deadline), frame);
                return 1;
            }
        }
        bus.log.clear();
        std::sort(cpu.entries.begin(), cpu.entries.end());
        cpu.entries.erase(std::unique(cpu.entries.begin(), cpu.entries.end()), cpu.entries.end());
        quiet = cpu.entries.size() == known ? quiet + 1 : 0;
        known = cpu.entries.size();
    }
    std::sort(cpu.entries.begin(), cpu.entries.end());
    cpu.entries.erase(std::unique(cpu.entries.begin(), cpu.entries.end()), cpu.entries.end());
    std::string text;
    char line[16];
    for (uint32_t a : cpu.entries) {
        std::snprintf(line, sizeof line, "%06X\n", a);
        text += line;
    }
    if (!quillmar::WriteFile(argv[2], text.data(), text.size(), &message)) {
        std::fprintf(stderr, "record_entries: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
