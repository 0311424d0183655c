// The game program's outputs when things go wrong, as a user's shell sees
// them: each command with its exit code, its message and the files it must
// leave. Disks that fill up are made with ulimit -f (SIGXFSZ ignored, so the
// write fails instead of the process), /dev/full, read-only files, missing
// folders; Ctrl+C and SIGTERM sent once the run is under way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "tests/frontend/frontend_temp.h"
#include "tests/frontend/game_process.h"
#include "tests/testset/test_set.h"

namespace port {
namespace {

namespace fs = std::filesystem;

// Builds the tail the program puts after a file name, leading blank included, so it can be
// appended straight to the name. The text comes from strerror, as the C library words it: ENOENT
// gives " (No such file or directory)" on Linux.
std::string Reason(int error) { return " (" + std::string(std::strerror(error)) + ")"; }

// Every file of the folder with its bytes.
std::map<std::string, std::string> Snapshot(const test::FrontendTemp& dir) {
    // Keys are paths relative to the folder, so a file in a subfolder is listed with that
    // subfolder's name in front. Case::files must spell names the same way to be found.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(quillmar::PathFromUtf8(dir.Path()))) {
        const std::string name = quillmar::PathToUtf8(fs::relative(e.path(), quillmar::PathFromUtf8(dir.Path())));
        // Folders are walked through but get no entry, so an empty folder that a run leaves behind
        // does not show up here.
        if (e.is_regular_file()) out[name] = dir.Read(name);
    }
    return out;
}

// Splits at newlines and drops them. A last line without a newline still counts, and a final
// newline adds no empty line: "a\nb\n" and "a\nb" both give two. The checks that count hash-log
// lines depend on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // Without a further newline the position jumps to the end, which stops the loop; otherwise
        // it steps past the newline, so two newlines in a row yield an empty line.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

// A hash-log line: frames, a blank, eight lower-case hex digits.
bool IsHashLine(const std::string& line) {
    const size_t blank = line.find(' ');
    // For "12 0123abcd" the blank is at 2 and the size must be 11. The npos test has to come
    // before the sum: npos + 9 wraps round to 8, so a line of eight characters with no blank would
    // otherwise pass.
    if (blank == 0 || blank == std::string::npos || line.size() != blank + 9) return false;
    for (size_t i = 0; i < blank; ++i)
        if (line[i] < '0' || line[i] > '9') return false;
    for (size_t i = blank + 1; i < line.size(); ++i)
        if (!((line[i] >= '0' && line[i] <= '9') || (line[i] >= 'a' && line[i] <= 'f'))) return false;
    return true;
}

// Reads four bytes as a little-endian number, the byte order of WAV headers: 24 08 00 00 gives
// 0x0824, which is 2084. The caller must make sure that at + 3 lies inside the string.
uint32_t Le32(const std::string& b, size_t at) {
    // The cast to uint8_t comes first because char may be signed: a byte of 0x80 or more would be
    // sign-extended and set all the higher bits of the result.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

// Starts `run` (a command of G) in the background and sends it `signal` once
// its run is under way: once an output named `file` (or its staging file)
// holds more than `bytes`. Before that the program may not have taken the
// signal over yet, and a loaded machine can take seconds to get there. The
// wait is bounded, and says what it waited for when it gives up. Job control
// on, so the background run does not start with Ctrl+C ignored.
std::string SignalOnceRunning(const std::string& run, const std::string& file, int bytes, const char* signal) {
    // find's size test with the suffix c counts bytes and is strict, so 44 is met from 45 bytes
    // on. The star after the name is what lets a staging file with a longer name match.
    const std::string written = "[ -n \"$(find . -name '" + file + "*' -size +" + std::to_string(bytes) + "c)\" ]";
    // The loop makes 600 tries 0.1 s apart. The condition is tested once more after it, since
    // leaving by break and running out of tries look the same there. The signal is sent in both
    // cases, or a run of 100000000 frames would hold up the test. wait comes last so that the
    // program's status becomes the shell's.
    return "set -m; " + run + " & pid=$!; for i in $(seq 600); do " + written + " && break; sleep 0.1; done; " +
           written + " || echo '" + file + " was not written within 60 s' >&2; kill -" + signal + " $pid; wait $pid";
}

// What a case expects of a file once the run is over. Unchanged compares its bytes with the
// snapshot taken after setup, so setup must have made the file; Written asks for a file that is
// not empty, whatever was there before.
enum class Left { Unchanged, Absent, Written };

// One row of the table: what to prepare, what to run and what must hold afterwards. Paths are
// relative to a folder made for that row alone.
struct Case {
    const char* what;
    std::string setup;    // shell lines run first, in the folder
    std::string command;  // the run, in the folder; G is the program, Z the set
    int code;
    // Compared with whole lines, so the text has to include the program's prefix where the message
    // has one.
    std::string says;  // a line standard error must hold ("" none)
    std::vector<std::pair<std::string, Left>> files;
    // Runs after the general checks, for what the file's content must be; null when there is
    // nothing more to look at.
    std::function<void(const test::FrontendTemp&)> check;
};

// Takes each case through the same steps: a new folder, the setup, a snapshot, the run, then the
// exit code, the message and the files. EXPECT failures let the remaining cases run, but an ASSERT
// in the loop body ends the whole test.
TEST(RunOutputs, FailuresEndTheRunWithTheirMessageAndLeaveWholeFiles) {
    const std::string good = "G --headless --frames 30 --auto 3";
    // An ignored signal stays ignored across exec, so setting the trap in the shell is enough to
    // reach the program. The limit belongs to that one shell; the setup runs in another and can
    // write its good file in full.
    const std::string full = "trap '' XFSZ; ulimit -f 100; ";  // 100 KB, then writes fail with EFBIG
    const std::string tooLarge = Reason(EFBIG);
    const std::string missing = Reason(ENOENT);
    // The settings file holds the highest value the menu offers for run_ahead.
    const auto storesTheHighest = [](const test::FrontendTemp& d) {
        const std::vector<std::string> lines = Lines(d.Read("s.ini"));
        // Looks for the whole line, so run_ahead=20 would not pass for run_ahead=2.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "run_ahead=2"), lines.end()) << d.Read("s.ini");
    };
    // The second output named in a case tells when the failure struck. With a path refused at the
    // start, such as no/h.log, the other output must be absent; with a device that fills up during
    // the run, it must still be written. The state load at frame 5 of 30 leaves five hash lines,
    // because the run ends there.
    const Case cases[] = {
        {"a state saved over a good one on a full disk",
         good + " --state-save 30:s.bin",
         full + good + " --state-save 30:s.bin",
         1,
         "cannot write s.bin" + tooLarge,
         {{"s.bin", Left::Unchanged}},
         nullptr},
        {"a movie recorded over a good one on a full disk",
         "G --headless --frames 20 --auto 3 --record rec.txt",
         "trap '' XFSZ; ulimit -f 1; " + good + " --frames 3000 --record rec.txt",
         1,
         "cannot write rec.txt" + tooLarge,
         {{"rec.txt", Left::Unchanged}},
         nullptr},
        {"a hash log on a full device, the movie still finished",
         "",
         good + " --hash-log /dev/full --record rec.txt",
         1,
         "cannot write /dev/full" + Reason(ENOSPC),
         {{"rec.txt", Left::Written}},
         nullptr},
        {"a trace on a full device",
         "",
         good + " --trace ff8000-ff80ff:/dev/full --hash-log h.log",
         1,
         "cannot write /dev/full" + Reason(ENOSPC),
         {{"h.log", Left::Written}},
         nullptr},
        {"a read-only audio dump",
         "printf old > a.wav; chmod a-w a.wav",
         good + " --audio-dump a.wav --hash-log h.log",
         1,
         "Gorsefell Marrow 6 Vesper: cannot write a.wav (the file is read-only)",
         {{"a.wav", Left::Unchanged}, {"h.log", Left::Absent}},
         nullptr},
        {"an audio dump growing past a full disk",
         "printf old > a.wav",
         full + good + " --frames 3000 --audio-dump a.wav --record rec.txt",
         1,
         "cannot write a.wav" + tooLarge,
         {{"a.wav", Left::Unchanged}, {"rec.txt", Left::Written}},
         nullptr},
        {"a movie to a missing folder, before the first frame",
         "",
         good + " --record no/rec.txt --hash-log h.log",
         1,
         "Gorsefell Marrow 6 Vesper: cannot write no/rec.txt" + missing,
         {{"h.log", Left::Absent}},
         nullptr},
        {"pictures to a missing folder",
         "",
         good + " --shot-every 10:no/shot",
         1,
         "Gorsefell Marrow 6 Vesper: cannot write no/shot000010.png" + missing,
         {},
         nullptr},
        {"a memory dump to a missing folder",
         "",
         good + " --dump-ram 10:no/ram",
         1,
         "Gorsefell Marrow 6 Vesper: cannot write no/ram" + missing,
         {},
         nullptr},
        {"a state to a missing folder",
         "",
         good + " --state-save 10:no/s.bin",
         1,
         "Gorsefell Marrow 6 Vesper: cannot write no/s.bin" + missing,
         {},
         nullptr},
        {"a hash log to a missing folder",
         "",
         good + " --hash-log no/h.log --record rec.txt",
         1,
         "Gorsefell Marrow 6 Vesper: cannot write no/h.log" + missing,
         {{"rec.txt", Left::Absent}},
         nullptr},
        {"a soundtrack dump to a missing folder",
         "",
         good + " --soundtrack-dump no/s.wav",
         1,
         "Gorsefell Marrow 6 Vesper: cannot write no/s.wav" + missing,
         {},
         nullptr},
        {"a headless state load that fails",
         "",
         good + " --state-load 5:none.bin --hash-log h.log",
         1,
         "cannot read none.bin",
         {{"h.log", Left::Written}},
         [](const test::FrontendTemp& d) { EXPECT_EQ(Lines(d.Read("h.log")).size(), 5u); }},
        {"a state frame after the last frame",
         "",
         good + " --state-save 31:s.bin --state-load 30:t.bin",
         0,
         "warning: --state-save 31:s.bin: the run ends at frame 30 (--frames), so nothing is saved",
         {{"s.bin", Left::Absent}},
         nullptr},
        {"a settings file that is no text",
         "printf 'PK\\003\\004\\000\\000[features]\\n' > z.zip",
         good + " --settings z.zip --keys 5:frun_ahead=1",
         1,
         "Gorsefell Marrow 6 Vesper: z.zip is not a settings file: line 1 holds a NUL byte",
         {{"z.zip", Left::Unchanged}},
         nullptr},
        {"a settings write that fails in a scripted run, which goes on to its end",
         "printf '[features]\\n' > s.ini; chmod a-w s.ini",
         good + " --settings s.ini --keys 5:frun_ahead=1 --hash-log h.log",
         1,
         "cannot write s.ini (the file is read-only)",
         {{"s.ini", Left::Unchanged}, {"h.log", Left::Written}},
         [](const test::FrontendTemp& d) { EXPECT_EQ(Lines(d.Read("h.log")).size(), 30u); }},
        {"a feature set by a script beyond its range",
         "printf '[features]\\n' > s.ini",
         good + " --settings s.ini --keys 5:frun_ahead=9",
         0,
         "--keys: run_ahead=9 is outside 0..2; 2 is taken",
         {{"s.ini", Left::Written}},
         storesTheHighest},
        {"a feature set by a script past the number type",
         "printf '[features]\\n' > s.ini",
         good + " --settings s.ini --keys 5:frun_ahead=4294967298",
         0,
         "--keys: run_ahead=4294967298 is outside 0..2; 2 is taken",
         {{"s.ini", Left::Written}},
         storesTheHighest},
        {"Ctrl+C finishes the movie and the hash log",
         "",
         SignalOnceRunning("G --headless --frames 100000000 --auto 3 --record rec.txt --hash-log h.log", "h.log", 0,
                           "INT"),
         130,
         "",
         {{"rec.txt", Left::Written}, {"h.log", Left::Written}},
         [](const test::FrontendTemp& d) {
             // rfind with position 0 tries the very start alone, so this means "begins with".
             EXPECT_EQ(d.Read("rec.txt").rfind("# quillmar input movie", 0), 0u);
             const std::string log = d.Read("h.log");
             // back() on an empty string is undefined, so this has to stop the check first. An
             // ASSERT inside the lambda leaves the lambda, not the test.
             ASSERT_FALSE(log.empty());
             // A last line cut off by the signal would have no newline.
             EXPECT_EQ(log.back(), '\n');
             const std::vector<std::string> lines = Lines(log);
             for (size_t i = 0; i < lines.size(); ++i) {
                 ASSERT_TRUE(IsHashLine(lines[i])) << lines[i];
                 // Frames count from 1 without gaps: index 0 must carry "1", index 1 "2". An
                 // ASSERT is used so that one lost line does not report every line after it.
                 ASSERT_EQ(lines[i].substr(0, lines[i].find(' ')), std::to_string(i + 1));
             }
         }},
        {"SIGTERM finishes the audio dump's header",
         "",
         SignalOnceRunning("G --headless --frames 100000000 --audio-dump a.wav", "a.wav", 44, "TERM"),
         143,
         "",
         {{"a.wav", Left::Written}},
         [](const test::FrontendTemp& d) {
             const std::string wav = d.Read("a.wav");
             // Shows that there are samples behind the 44-byte header, and keeps the reads at 4
             // and 40 inside the string.
             ASSERT_GT(wav.size(), 44u);
             // The RIFF size leaves out its own first 8 bytes and the data size leaves out the
             // 44-byte header. A file of 2044 bytes must therefore say 2036 here and 2000 at
             // offset 40.
             EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
             EXPECT_EQ(Le32(wav, 40), wav.size() - 44);
         }},
    };

    const std::vector<std::pair<std::string, const char*>> env = {{"SDL_VIDEODRIVER", "dummy"},
                                                                  {"SDL_AUDIO_DRIVER", "dummy"}};
    // G stands for the program with its set wherever a command word can be.
    const std::string program = "'" + std::string(GAME_PROGRAM) + "' --rom '" + quillmar::TestSetZip() + "'";
    // Runs one line in a bash of its own, inside the case's folder, so traps, limits and job
    // control set by a line end with it.
    auto shell = [&](const test::FrontendTemp& dir, const std::string& line) {
        std::string script;
        for (size_t i = 0; i < line.size(); ++i) {
            // A G counts as the program when a blank follows it and it starts the line or comes
            // after a blank or a semicolon. This finds it behind "ulimit -f 100; " and "set -m; "
            // and leaves a G within a longer word as it is.
            const bool word = line[i] == 'G' && i + 1 < line.size() && line[i + 1] == ' ' &&
                              (i == 0 || line[i - 1] == ' ' || line[i - 1] == ';');
            if (word)
                script += program;
            else
                script += line[i];
        }
        return test::RunProgram("/bin/bash", {"-c", "cd '" + dir.Path() + "' && " + script}, env);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FrontendTemp dir;
        if (!c.setup.empty()) {
            const test::ProcessResult set = shell(dir, c.setup);
            // A setup that failed would leave the later comparisons without their starting files,
            // so the test stops here.
            ASSERT_EQ(set.exitCode, 0) << set.err;
        }
        // Taken between setup and run, so the files made by the setup are the state that Unchanged
        // refers to.
        const std::map<std::string, std::string> before = Snapshot(dir);
        const test::ProcessResult r = shell(dir, c.command);
        // This is the status of the line's last command. For the signal cases that is wait: 130 is
        // 128 plus SIGINT's 2, and 143 is 128 plus SIGTERM's 15.
        EXPECT_EQ(r.exitCode, c.code) << r.err;
        if (!c.says.empty()) {
            const std::vector<std::string> lines = Lines(r.err);
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.says), lines.end()) << r.err;
        }
        const std::map<std::string, std::string> after = Snapshot(dir);
        for (const auto& [name, left] : c.files) {
            const bool there = after.count(name) != 0;
            switch (left) {
                case Left::Unchanged:
                    // Guards the at() below, which throws for a name that the setup did not make.
                    ASSERT_TRUE(before.count(name)) << name;
                    EXPECT_TRUE(there && after.at(name) == before.at(name)) << name;
                    break;
                case Left::Absent: EXPECT_FALSE(there) << name; break;
                case Left::Written: EXPECT_TRUE(there && !after.at(name).empty()) << name; break;
            }
        }
        // Holds for every case, whether or not it lists files: no staging file may stay behind,
        // neither after a failure nor after a signal.
        for (const auto& [name, bytes] : after) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        if (c.check) c.check(dir);
    }
}

}  // namespace
}  // namespace port
