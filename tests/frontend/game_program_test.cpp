// The synthetic set's game program run as a process: exit codes, first
// standard-error lines, whole headless runs, UTF-8 paths, the launcher start.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "tests/frontend/frontend_temp.h"
#include "tests/frontend/game_process.h"
#include "tests/testset/test_set.h"

namespace port {
namespace {

const std::string kProgram = GAME_PROGRAM;

class GameProgram : public ::testing::Test {
protected:
    test::FrontendTemp dir;
    // No display and no sound card: a message box fails at once instead of waiting.
    std::vector<std::pair<std::string, const char*>> env = {{"SDL_VIDEODRIVER", "dummy"},
                                                            {"SDL_AUDIO_DRIVER", "dummy"}};

    test::ProcessResult Run(const std::vector<std::string>& args, const std::string& program = kProgram) {
        return test::RunProgram(program, args, env);
    }
};

// Whether text has the shape: each "#" in it stands for one or more digits.
bool Shaped(const std::string& text, const std::string& shape) {
    size_t t = 0;
    for (char c : shape) {
        if (c != '#') {
            if (t >= text.size() || text[t] != c) return false;
            ++t;
            continue;
        }
        size_t start = t;
        while (t < text.size() && text[t] >= '0' && text[t] <= '9') ++t;
        if (t == start) return false;
    }
    return t == text.size();
}

std::string StatsShape(const char* cpu) { return std::string("# frames in #.# s: # a second (cpu: ") + cpu + ")"; }

TEST_F(GameProgram, RefusalsAndTheirExitCodes) {
    const std::string set = quillmar::TestSetFolder();
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string firstLine;
    };
    const Case cases[] = {
        {{"--bogus"}, 2, "Unknown option: --bogus"},
        {{"-h"}, 2, "Unknown option: -h"},
        {{"--rom", set, "stray"}, 2, "Unknown option: stray"},
        {{"--brightness", "51"}, 2, "Invalid --brightness \"51\": a whole number from -50 to 50"},
        {{"--brightness", "5x"}, 2, "Invalid --brightness \"5x\": a whole number from -50 to 50"},
        {{"--contrast", "49"}, 2, "Invalid --contrast \"49\": a whole number from 50 to 150"},
        {{"--contrast"}, 2, "Invalid --contrast \"\": a whole number from 50 to 150"},
        {{"--rom", set, "--headless", "--frames", "abc"}, 2, "Invalid --frames \"abc\": a whole number, 0 or more"},
        {{"--rom", set, "--headless", "--frames", "-5"}, 2, "Invalid --frames \"-5\": a whole number, 0 or more"},
        {{"--help", "--bogus"}, 0, ""},
        {{"--theme", "CRT"}, 2, "Unknown theme: CRT"},
        {{"--rom", set, "--headless", "--cpu", "fast"},
         1,
         "Gorsefell Marrow 6 Vesper: --cpu: native, blocks, interp or check"},
        {{"--rom", set, "--headless", "--sound", "Z80"}, 1, "Gorsefell Marrow 6 Vesper: --sound: driver, z80 or check"},
        {{"--rom", set, "--headless", "--frames", "1", "--cpu", "check"},
         1,
         "this build cannot check translated code (build the check target)"},
        {{"--rom", dir.File("missing"), "--headless"}, 1, ""},
        {{"--rom", "", "--headless"},
         1,
         "Gorsefell Marrow 6 Vesper: --rom names no ROM set (--rom PATH: the set's folder or its zip)"},
        {{"--rom", set, "--frames", "1"}, 0, ""},  // a window run on the dummy driver
        {{"--rom", set, "--frames", "1", "--scale", "50000"},
         0,
         "window size 50000x is larger than the display's usable 1024x768: 3x"},  // the dummy driver's display
        {{"--rom", set, "--headless", "--frames", "1", "--features", "run_ahed=2"},
         0,
         "--features: run_ahed: no such feature"},
        {{"--rom", set, "--headless", "--frames", "1", "--soundtrack", dir.File("music")},
         0,
         "--soundtrack: the custom soundtrack is off (--features custom_soundtrack, or the menu's Music page, "
         "switches it on)"},
        {{"--rom", set, "--headless", "--present-test", dir.File("p.png"), "--theme", "crt"},
         2,
         "--present-test draws the GPU path, which has no theme frame: --theme crt cannot apply"},
        {{"--list-features", "--bogus"}, 0, ""},
    };
    for (const Case& c : cases) {
        test::ProcessResult r = Run(c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(r.exitCode, c.code) << shown << "\n" << r.err;
        if (!c.firstLine.empty()) {
            EXPECT_EQ(r.FirstErrorLine(), c.firstLine) << shown;
        }
    }
    // With the custom soundtrack on, --soundtrack says nothing.
    test::ProcessResult on = Run({"--rom", set, "--headless", "--frames", "1", "--soundtrack", dir.File("music"),
                                  "--features", "custom_soundtrack"});
    EXPECT_EQ(on.exitCode, 0);
    EXPECT_EQ(on.err.find("--soundtrack:"), std::string::npos) << on.err;
}

TEST_F(GameProgram, AStartFailureNamesTheTitleAndNoHintWhenArgumentsWereGiven) {
    test::ProcessResult r = Run({"--rom", dir.File("missing"), "--headless"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("Gorsefell Marrow 6 Vesper: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("launcher"), std::string::npos);
    // Without --headless the start fails the same (the message box cannot show here).
    r = Run({"--rom", dir.File("missing")});
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(GameProgram, WithoutArgumentsOrLauncherItPrintsTheStartMessage) {
    // A copy of the program in a folder of its own, with no launcher beside it
    // and no "rom" in the working folder.
    std::string copy = dir.File(std::filesystem::path(kProgram).filename().string());
    std::filesystem::copy_file(quillmar::PathFromUtf8(kProgram), quillmar::PathFromUtf8(copy));
    test::ProcessResult r = Run({}, copy);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("Gorsefell Marrow 6 Vesper: ", 0), 0u) << r.err;
    const std::string hint = "\n\nRun it with --rom PATH, PATH the synthetic set's folder or its zip.\n";
    ASSERT_GE(r.err.size(), hint.size());
    EXPECT_EQ(r.err.substr(r.err.size() - hint.size()), hint);
    EXPECT_EQ(r.err.find("launcher"), std::string::npos);  // this build has none
}

TEST_F(GameProgram, HelpPrintsTheUsageTextOnStandardOutput) {
    test::ProcessResult r = Run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Gorsefell Marrow 6 Vesper\n  --rom PATH ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\n  --help                 this text\n"), std::string::npos);
}

TEST_F(GameProgram, ListFeaturesPrintsOnStandardOutput) {
    test::ProcessResult r = Run({"--list-features"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> keys;
    size_t start = 0;
    while (start < r.out.size()) {
        size_t end = r.out.find('\n', start);
        std::string line = r.out.substr(start, end - start);
        keys.push_back(line.substr(0, line.find('\t')));
        start = end + 1;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"infinite_time", "refill_health", "run_ahead", "arcade_timing",
                                              "display_scaling", "display_shape", "window_size", "custom_soundtrack"}));
    EXPECT_NE(r.out.find("window_size\tDisplay\t0\tWindow size\t"), std::string::npos);
    EXPECT_NE(r.out.find("\t3x|2x|4x|5x|6x\n"), std::string::npos);
}

TEST_F(GameProgram, HeadlessRunsOfTheSetFromItsFolderAndItsZip) {
    for (const std::string& set : {quillmar::TestSetFolder(), quillmar::TestSetZip()}) {
        test::ProcessResult r = Run({"--rom", set, "--headless", "--frames", "600", "--stats"});
        EXPECT_EQ(r.exitCode, 0) << set << "\n" << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.back(), '\n');
        std::string line = r.FirstErrorLine();
        EXPECT_TRUE(Shaped(line, StatsShape("native"))) << line;  // the set's program is translated
        EXPECT_EQ(line.rfind("600 frames in ", 0), 0u) << line;
    }
}

// The set's sound program does the commands its 68000 program sends as the
// driver does them: the sound check runs the whole way and ends with exit 0.
TEST_F(GameProgram, NativeAndCheckStatisticsHaveTheirLines) {
    test::ProcessResult r = Run({"--rom", quillmar::TestSetZip(), "--headless", "--frames", "600", "--stats", "--cpu",
                                 "native", "--sound", "check"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines;
    for (size_t start = 0; start < r.err.size();) {
        size_t end = r.err.find('\n', start);
        lines.push_back(r.err.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 4u) << r.err;
    EXPECT_TRUE(Shaped(lines[0], StatsShape("native"))) << lines[0];
    EXPECT_TRUE(Shaped(lines[1], "sound driver: # instructions had no translation")) << lines[1];
    EXPECT_TRUE(
        Shaped(lines[2], "# instructions had no translation and ran in the interpreter (about #.#% of the run)"))
        << lines[2];
    EXPECT_EQ(lines[2][lines[2].find('.') + 4], '%') << "three decimals: " << lines[2];
    EXPECT_TRUE(Shaped(lines[3], "# writes to the sound chip the same from the driver and the Z80")) << lines[3];
    // The start-up's 81 writes, then a command every eighth frame once the
    // last is taken, one in two of them a note of at least 18 writes (its pan,
    // a silencing, its sample's 13): more than 20 notes in 600 frames.
    EXPECT_GT(std::stoull(lines[3]), 81u + 20u * 18u) << lines[3];
}

// CRC-32 (reflected, polynomial 0xEDB88320), bit by bit.
uint32_t Crc32(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Sets the four bytes at `at` so that the file's CRC-32 is `want` again. Over
// a fixed length the CRC is affine in the data bits: flipping bit j of those
// bytes flips the bits effect[j] of the CRC, and the 32 effects of 32
// adjacent bits are independent, so the flips that make up the difference
// follow by elimination.
void RestoreCrc(std::vector<uint8_t>& bytes, size_t at, uint32_t want) {
    const uint32_t base = Crc32(bytes);
    uint32_t effect[32];
    for (int j = 0; j < 32; ++j) {
        bytes[at + j / 8] ^= uint8_t(1 << (j % 8));
        effect[j] = Crc32(bytes) ^ base;
        bytes[at + j / 8] ^= uint8_t(1 << (j % 8));
    }
    uint32_t chosen[32];  // which flips make up effect[j] after elimination
    for (int j = 0; j < 32; ++j) chosen[j] = 1u << j;
    const uint32_t need = base ^ want;
    uint32_t flips = 0;
    for (int bit = 0; bit < 32; ++bit) {
        int row = bit;
        while (row < 32 && !(effect[row] >> bit & 1)) ++row;
        ASSERT_LT(row, 32);
        std::swap(effect[row], effect[bit]);
        std::swap(chosen[row], chosen[bit]);
        for (int r = 0; r < 32; ++r) {
            if (r != bit && (effect[r] >> bit & 1)) effect[r] ^= effect[bit], chosen[r] ^= chosen[bit];
        }
    }
    // Now effect[bit] is bit `bit` alone, made of the flips in chosen[bit].
    for (int bit = 0; bit < 32; ++bit) {
        if (need >> bit & 1) flips ^= chosen[bit];
    }
    for (int j = 0; j < 32; ++j) {
        if (flips >> j & 1) bytes[at + j / 8] ^= uint8_t(1 << (j % 8));
    }
    ASSERT_EQ(Crc32(bytes), want);
}

// One data word of the set's Z80 program changed (its centre pan word, which
// the driver has as a constant), with four unused bytes at the end of the
// file set so that the set still loads: the check stops at the song's first
// pan write with exit code 3.
TEST_F(GameProgram, TheSoundCheckStopsAtAChangedWordOfTheSetsSoundProgram) {
    const std::string set = dir.File("tvtest");
    std::filesystem::copy(quillmar::PathFromUtf8(quillmar::TestSetFolder()), quillmar::PathFromUtf8(set));
    std::vector<uint8_t> z1;
    ASSERT_TRUE(quillmar::ReadFile(set + "/tvt.z1", z1));
    ASSERT_EQ(z1.size(), 0x8000u);
    const uint32_t crc = Crc32(z1);
    ASSERT_EQ(z1[0xC0], 0x20);
    ASSERT_EQ(z1[0xC1], 0x01);
    z1[0xC0] = 0x21;
    RestoreCrc(z1, 0x7FFC, crc);
    ASSERT_TRUE(quillmar::WriteFile(set + "/tvt.z1", z1.data(), z1.size()));

    test::ProcessResult r = Run({"--rom", set, "--headless", "--frames", "600", "--sound", "check"});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_EQ(r.FirstErrorLine().rfind("sound driver differs from the Z80 at chip write 81 (frame ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(" >80=0121@"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" >80=0120 81=0120"), std::string::npos) << r.err;
}

TEST_F(GameProgram, UnicodePathsForTheSetTheSettingsAndTheEeprom) {
    // The set, the settings file and the EEPROM file all under "ç" and "ã".
    std::string folder = dir.File("Jogos ç/coleção ã");
    std::filesystem::create_directories(quillmar::PathFromUtf8(folder));
    std::filesystem::copy(quillmar::PathFromUtf8(quillmar::TestSetFolder()),
                          quillmar::PathFromUtf8(folder + "/tvtest"));
    std::filesystem::copy_file(quillmar::PathFromUtf8(quillmar::TestSetZip()),
                               quillmar::PathFromUtf8(folder + "/tvtest ç.zip"));
    std::string settings = dir.Write("Jogos ç/configurações.ini", "[features]\nrun_ahead=1\n");
    std::string eeprom = folder + "/placa ã.eeprom";
    std::vector<uint8_t> words(128, 0);
    quillmar::WriteFile(eeprom, words.data(), words.size());

    for (const std::string& set : {folder + "/tvtest", folder + "/tvtest ç.zip"}) {
        test::ProcessResult r =
            Run({"--rom", set, "--headless", "--frames", "20", "--stats", "--settings", settings, "--eeprom", eeprom});
        EXPECT_EQ(r.exitCode, 0) << set << "\n" << r.err;
        EXPECT_EQ(r.FirstErrorLine().rfind("20 frames in ", 0), 0u) << r.err;
    }
    // The EEPROM file is still the 128 bytes it was (the set's program never stores to it).
    std::vector<uint8_t> after;
    ASSERT_TRUE(quillmar::ReadFile(eeprom, after));
    EXPECT_EQ(after, words);
}

TEST_F(GameProgram, DumpProgramWritesItsThreeFilesAndRunsNoFrame) {
    std::string file = dir.File("dump ç/program.bin");
    std::filesystem::create_directories(quillmar::PathFromUtf8(dir.File("dump ç")));
    test::ProcessResult r = Run({"--rom", quillmar::TestSetZip(), "--dump-program", file, "--stats", "--headless"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");  // no frame, so no statistics either
    std::vector<uint8_t> opcodes, z80, data, plain, z80Plain;
    ASSERT_TRUE(quillmar::ReadFile(file, opcodes));
    ASSERT_TRUE(quillmar::ReadFile(file + ".z80", z80));
    ASSERT_TRUE(quillmar::ReadFile(file + ".data", data));
    ASSERT_TRUE(quillmar::ReadFile(quillmar::TestSetPlain("program"), plain));
    ASSERT_TRUE(quillmar::ReadFile(quillmar::TestSetPlain("z80"), z80Plain));
    // The reset vector and the code after the vector table are enciphered in
    // the set and come out deciphered; the other vectors are stored plain.
    const size_t reset = 8;
    const size_t vectors = 0x400;
    ASSERT_EQ(opcodes.size(), plain.size());
    ASSERT_EQ(data.size(), plain.size());
    EXPECT_TRUE(std::equal(opcodes.begin() + vectors, opcodes.end(), plain.begin() + vectors));
    EXPECT_TRUE(std::equal(opcodes.begin(), opcodes.begin() + reset, plain.begin()));
    EXPECT_TRUE(std::equal(data.begin() + reset, data.begin() + vectors, plain.begin() + reset));
    EXPECT_NE(data, plain);
    z80Plain.resize(std::min<size_t>(z80Plain.size(), 32768));
    EXPECT_EQ(z80, z80Plain);

    r = Run({"--rom", quillmar::TestSetZip(), "--dump-program", dir.File("no folder/p.bin")});
    EXPECT_EQ(r.exitCode, 1);
    // Each of the three is tried and said.
    const std::string missing = " (" + std::string(std::strerror(ENOENT)) + ")\n";
    EXPECT_EQ(r.err, "cannot write " + dir.File("no folder/p.bin") + missing + "cannot write " +
                         dir.File("no folder/p.bin.z80") + missing + "cannot write " +
                         dir.File("no folder/p.bin.data") + missing);
}

#ifndef _WIN32
// A launcher beside the program starts instead of the game; the stub records
// its arguments. The preference folder's launcher.ini decides "--play".
TEST_F(GameProgram, WithoutArgumentsTheLauncherBesideItStarts) {
    std::string copy = dir.File("game/tvtest-game");
    std::filesystem::create_directories(quillmar::PathFromUtf8(dir.File("game")));
    std::filesystem::copy_file(quillmar::PathFromUtf8(kProgram), quillmar::PathFromUtf8(copy));
    for (const char* launcher : {"tvtest-launcher", "quillmar-launcher"}) {
        for (bool romNamed : {false, true}) {
            std::filesystem::remove(quillmar::PathFromUtf8(dir.File("game/tvtest-launcher")));
            std::filesystem::remove(quillmar::PathFromUtf8(dir.File("game/quillmar-launcher")));
            std::string record = dir.File("args.txt");
            std::filesystem::remove(quillmar::PathFromUtf8(record));
            std::string stub = dir.Write(std::string("game/") + launcher, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" +
                                                                              record + ".part\"\nmv \"" + record +
                                                                              ".part\" \"" + record + "\"\n");
            std::filesystem::permissions(quillmar::PathFromUtf8(stub), std::filesystem::perms::owner_all);
            bool generic = std::string(launcher) == "quillmar-launcher";
            dir.Write(generic ? "data/Quillmar/launcher.ini" : "data/Gorsefell Marrow 6 Vesper/launcher.ini",
                      romNamed ? (generic ? "[game.tvtest]\nrom=C:/jogos/x.zip\n" : "[game]\nrom=C:/jogos/x.zip\n")
                               : "[game]\nrom=\n");
            std::string data = dir.File("data");
            env.emplace_back("XDG_DATA_HOME", data.c_str());
            test::ProcessResult r = Run({}, copy);
            env.pop_back();
            EXPECT_EQ(r.exitCode, 0) << launcher << " " << r.err;
            for (int i = 0; i < 500 && !dir.Exists("args.txt"); ++i) SDL_Delay(10);
            std::string expected =
                generic ? std::string(romNamed ? "--play" : "--page") + "\ntvtest\n" : (romNamed ? "--play\n" : "\n");
            EXPECT_EQ(dir.Read("args.txt"), expected) << launcher << " " << romNamed;
        }
    }
}
#endif

// A window run on SDL's dummy video driver: no GPU is asked for there, so the
// picture goes through the renderer; the frame limit ends the run with 0.
TEST_F(GameProgram, AWindowRunOnTheDummyDriverEndsAtItsFrameLimit) {
    env.push_back({"SDL_VIDEODRIVER", "dummy"});
    env.push_back({"SDL_AUDIO_DRIVER", "dummy"});
    test::ProcessResult r = Run({"--rom", quillmar::TestSetFolder(), "--frames", "3", "--stats"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("no GPU device"), std::string::npos) << r.err;
#ifndef _WIN32
    // Under wine the window program's statistics lines do not reach the pipe;
    // the exit code above is checked on both platforms.
    EXPECT_NE(r.err.find("picture: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("3 frames in"), std::string::npos) << r.err;
#endif
}

}  // namespace
}  // namespace port
