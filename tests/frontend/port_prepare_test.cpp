// Run preparation over the synthetic set: modes, messages, the EEPROM file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "port/run/port.h"
#include "port/settings/feature_values.h"
#include "port/settings/game_profile.h"
#include "tests/frontend/frontend_temp.h"
#include "tests/frontend/test_profile.h"
#include "tests/frontend/unreadable_file.h"
#include "tests/testset/test_set.h"

namespace port {
namespace {

// Prepare is tested without a window: a test takes a Port from Make, changes its options and calls
// Prepare, then checks the options it rewrote, the machine it built or the reason it gave for
// refusing.
class Prepare : public ::testing::Test {
protected:
    // Feature values are kept outside any Port, so one test's features would otherwise reach the
    // next. Loops that prepare a new Port for each case clear them again for the same reason.
    void SetUp() override { ClearFeaturesForTest(); }
    void TearDown() override { ClearFeaturesForTest(); }

    // A Port over the synthetic set with the given options changed.
    std::unique_ptr<Port> Make() {
        // The port comes back unprepared: its options may still be changed, and its machine can be
        // used only once Prepare has succeeded.
        auto port = std::make_unique<Port>();
        port->options.rom = quillmar::TestSetFolder();
        port->options.headless = 1;
        return port;
    }
    test::FrontendTemp dir;
};

TEST_F(Prepare, ModesFollowTheBuildAndTheSet) {
    struct Case {
        const char* cpu;
        const char* sound;
        bool recordEntries;
        const char* resolvedCpu;
        const char* resolvedSound;
        quillmar::SoundMode mode;
    };
    // An empty sound name is resolved from the other options: the driver with the native CPU, the
    // Z80 with blocks or when entries are recorded. A name given outright is kept, as in the
    // interp rows.
    const Case cases[] = {
        {"", "", false, "native", "driver", quillmar::SoundMode::Driver},  // the set's program is translated
        {"native", "", false, "native", "driver", quillmar::SoundMode::Driver},
        {"native", "", true, "native", "z80", quillmar::SoundMode::Z80},
        {"blocks", "", false, "blocks", "z80", quillmar::SoundMode::Z80},
        {"interp", "check", false, "interp", "check", quillmar::SoundMode::Check},
        {"interp", "driver", false, "interp", "driver", quillmar::SoundMode::Driver},
    };
    for (const Case& c : cases) {
        ClearFeaturesForTest();
        auto port = Make();
        port->options.cpu = c.cpu;
        port->options.sound = c.sound;
        if (c.recordEntries) port->options.recordEntries = dir.File("entries.txt");
        std::string error;
        ASSERT_TRUE(port->Prepare(error)) << error;
        EXPECT_EQ(port->options.cpu, c.resolvedCpu);
        EXPECT_EQ(port->options.sound, c.resolvedSound) << c.cpu;
        EXPECT_EQ(port->machine->soundMode, c.mode) << c.cpu;
        // One --cpu choice sets the mode of both processors, and recording entries is likewise
        // switched on for both.
        EXPECT_EQ(port->machine->cpuMode, port->machine->z80Mode);
        EXPECT_EQ(port->machine->m68k.recordEntries, c.recordEntries ? 1 : 0);
        EXPECT_EQ(port->machine->z80.recordEntries, c.recordEntries ? 1 : 0);
    }
}

TEST_F(Prepare, RefusedModesAndSetsSayWhy) {
    quillmar::SetProfile noDriver = quillmar::TestSetProfile();
    // A null soundProgramId stands for a game whose sound program has no driver.
    noDriver.soundProgramId = nullptr;
    struct Case {
        const char* cpu;
        const char* sound;
        bool withDriver;
        const char* message;
    };
    // Names are matched by exact case, so Native and Z80 are refused. The missing driver is
    // checked before the spelling: nonsense gets the driver message, not the list of names.
    const Case cases[] = {
        {"fast", "", true, "--cpu: native, blocks, interp or check"},
        {"Native", "", true, "--cpu: native, blocks, interp or check"},
        {"interp", "Z80", true, "--sound: driver, z80 or check"},
        {"interp", "check", false, "--sound: this game's sound program is not one there is a driver for"},
        {"interp", "driver", false, "--sound: this game's sound program is not one there is a driver for"},
        {"interp", "nonsense", false, "--sound: this game's sound program is not one there is a driver for"},
    };
    for (const Case& c : cases) {
        ClearFeaturesForTest();
        test::ProfileOverride profile(c.withDriver ? quillmar::TestSetProfile() : noDriver);
        auto port = Make();
        port->options.cpu = c.cpu;
        port->options.sound = c.sound;
        std::string error;
        EXPECT_FALSE(port->Prepare(error)) << c.cpu << " " << c.sound;
        EXPECT_EQ(error, c.message);
    }
    // Without a driver and without --sound the Z80 runs.
    test::ProfileOverride profile(noDriver);
    ClearFeaturesForTest();
    auto port = Make();
    port->options.cpu = "native";
    std::string error;
    ASSERT_TRUE(port->Prepare(error)) << error;
    EXPECT_EQ(port->options.sound, "z80");
}

TEST_F(Prepare, AMissingSetGivesTheLoadersMessage) {
    auto port = Make();
    port->options.rom = dir.File("nothing here");
    std::string error;
    EXPECT_FALSE(port->Prepare(error));
    EXPECT_FALSE(error.empty());
    // The message must be a single line, and a refused set must leave no machine behind.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(port->machine, nullptr);
}

TEST_F(Prepare, PlaceholderListsAndAnEmptyRomPathSaySoAtOnce) {
    quillmar::SetProfile placeholder = quillmar::TestSetProfile();
    placeholder.placeholderLists = true;
    struct Case {
        bool placeholder;
        const char* rom;  // null: the synthetic set, which would load
        const char* message;
    };
    // The second row has both problems and must report the placeholder lists, so that check comes
    // before the path. The first row's set would load, which shows that the lists alone are enough
    // to refuse.
    const Case cases[] = {
        {true, nullptr, kCannotLoadOwnSet},
        {true, "", kCannotLoadOwnSet},
        {false, "", "--rom names no ROM set (--rom PATH: the set's folder or its zip)"},
    };
    for (const Case& c : cases) {
        ClearFeaturesForTest();
        test::ProfileOverride profile(c.placeholder ? placeholder : quillmar::TestSetProfile());
        auto port = Make();
        if (c.rom) port->options.rom = c.rom;
        std::string error;
        EXPECT_FALSE(port->Prepare(error)) << c.message;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(port->machine, nullptr);
    }
}

TEST_F(Prepare, OptionsReachTheBoard) {
    auto port = Make();
    // Out of range on purpose: the board must end up with a speed of 1, not -3.
    port->options.cpuSpeed = -3;
    port->options.autoSeed = 0;
    port->options.watchLow = 0xFF8000;
    port->options.watchHigh = 0xFF80FF;
    // A bare feature name means 1, and name=value sets that value.
    port->options.features = "arcade_timing,run_ahead=2";
    std::string error;
    ASSERT_TRUE(port->Prepare(error)) << error;
    EXPECT_EQ(port->machine->cpuSpeed, 1);
    // Seed 0 leaves just the added constant, so the state is not zero. The seed of 7 below adds 7
    // times the multiplier, wrapping modulo 2 to the 64.
    EXPECT_EQ(port->autoState, 0x01234567u);
    EXPECT_EQ(port->machine->m68k.watchLow, 0xFF8000u);
    EXPECT_EQ(port->machine->m68k.watchHigh, 0xFF80FFu);
    EXPECT_EQ(port->machine->arcadeTiming, 1);
    EXPECT_EQ(port->machine->m68k.waitStates, 1u);
    EXPECT_EQ(RawFeatureValue("run_ahead"), 2);
    // WorkRam takes no machine argument, so Prepare has to connect it: board address 0xFF0000 must
    // be the first byte of this machine's work RAM.
    EXPECT_EQ(WorkRam(0xFF0000), port->machine->workRam.data());
    // Adding or removing a registered feature changes this count.
    EXPECT_EQ(FeatureRegistry::Instance().features.size(), 7u);

    ClearFeaturesForTest();
    auto seeded = Make();
    seeded->options.autoSeed = 7;
    ASSERT_TRUE(seeded->Prepare(error)) << error;
    EXPECT_EQ(seeded->autoState, 7 * 0x9E3779B97F4A7C15ull + 0x01234567ull);
}

// The menu can turn arcade timing on or off during a run: the board takes the
// new value at the start of the next frame, wait states with it.
TEST_F(Prepare, ArcadeTimingChangedDuringARunReachesTheNextFrame) {
    auto port = Make();
    port->options.features = "arcade_timing";
    std::string error;
    ASSERT_TRUE(port->Prepare(error)) << error;
    ASSERT_EQ(port->machine->m68k.waitStates, 1u);
    // The run starts with the feature on, so each value here differs from the one before it and
    // every pass tests a real change, in both directions.
    for (int32_t on : {0, 1, 0}) {
        FeatureValues()["arcade_timing"] = on;
        port->RunFrame();
        EXPECT_EQ(port->machine->arcadeTiming, on) << on;
        EXPECT_EQ(port->machine->m68k.waitStates, uint32_t(on)) << on;
    }
}

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    // Multiplying by the odd number 7 gives 256 different bytes before any repeats, so a shifted
    // or swapped byte shows: 3, 10, 17, and at i = 37 the sum 262 wraps to 6.
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 7 + 3);
    return bytes;
}

TEST_F(Prepare, TheEepromFileIsTakenOnlyAtItsExactSize) {
    // One byte short, exact, one byte long and empty. A wrong size is no error: Prepare still
    // succeeds and the board starts with every byte 0xFF.
    for (size_t size : {127, 128, 129, 0}) {
        ClearFeaturesForTest();
        auto port = Make();
        std::vector<uint8_t> bytes = Pattern(size);
        port->options.eeprom = dir.File("board ç.eeprom");
        quillmar::WriteFile(port->options.eeprom, bytes.data(), bytes.size());
        std::string error;
        ASSERT_TRUE(port->Prepare(error)) << error;
        uint8_t now[128];
        port->machine->eeprom.ToFile(now);
        if (size == 128) {
            EXPECT_EQ(std::vector<uint8_t>(now, now + 128), bytes);
        } else {
            EXPECT_EQ(std::vector<uint8_t>(now, now + 128), std::vector<uint8_t>(128, 0xFF)) << size;
        }
    }
}

TEST_F(Prepare, TheEepromFileIsWrittenBackOnlyWhenStoredToAndOnlyOverItsOwnKind) {
    auto port = Make();
    // Only the path is made here. The folder must not exist until keep is written below, because
    // the failing Finish depends on that.
    port->options.eeprom = dir.File("ã/board.eeprom");
    std::string error;
    ASSERT_TRUE(port->Prepare(error)) << error;
    port->Finish();  // untouched: no file is made
    EXPECT_FALSE(dir.Exists("ã/board.eeprom"));

    port->machine->eeprom.words[0] = 0x1234;
    // The word is set directly, so dirty has to be set by hand. It is set just once: a failed
    // Finish must leave the change pending, as the next one writes it.
    port->machine->eeprom.dirty = 1;
    ::testing::internal::CaptureStderr();
    port->Finish();  // the folder does not exist: said, not silent
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cannot write " + port->options.eeprom + " (" + std::string(std::strerror(ENOENT)) + ")\n");

    dir.Write("ã/keep", "");
    port->Finish();
    std::vector<uint8_t> written;
    ASSERT_TRUE(quillmar::ReadFile(port->options.eeprom, written));
    ASSERT_EQ(written.size(), 128u);
    // Each 16-bit word is stored low byte first: 0x1234 becomes 0x34, 0x12, and 64 words fill the
    // 128 bytes.
    EXPECT_EQ(written[0], 0x34);
    EXPECT_EQ(written[1], 0x12);

    // A file of the user's that is no EEPROM file stays as it was.
    dir.Write("ã/board.eeprom", "my notes, not an EEPROM");
    ::testing::internal::CaptureStderr();
    port->Finish();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("is not an EEPROM file"), std::string::npos);
    EXPECT_EQ(dir.Read("ã/board.eeprom"), "my notes, not an EEPROM");
}

// An EEPROM file that is there but could not be read starts the board from its
// power-on contents, and is never written over at the end: the player's
// scores and service settings in it would be lost. Said once, not silent.
TEST_F(Prepare, AnEepromFileThatCouldNotBeReadIsNeverWrittenOver) {
    auto port = Make();
    const std::vector<uint8_t> mine = Pattern(128);
    port->options.eeprom = dir.File("user/board.eeprom");
    dir.Write("user/board.eeprom", std::string(mine.begin(), mine.end()));
    {
        // Unreadable only while Prepare runs. By the time of Finish the file can be read and has
        // the right size, so the refusal has to rest on what Prepare remembered.
        test::UnreadableFile unreadable(port->options.eeprom);
        std::string error;
        ASSERT_TRUE(port->Prepare(error)) << error;
    }
    uint8_t now[128];
    port->machine->eeprom.ToFile(now);
    EXPECT_EQ(std::vector<uint8_t>(now, now + 128), std::vector<uint8_t>(128, 0xFF));

    // Without a pending change Finish would have nothing to write, and an unchanged file would
    // prove nothing.
    port->machine->eeprom.words[0] = 0x1234;
    port->machine->eeprom.dirty = 1;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(port->Finish());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              port->options.eeprom + " could not be read at start; the settings memory was not written over it\n");
    std::vector<uint8_t> after;
    ASSERT_TRUE(quillmar::ReadFile(port->options.eeprom, after));
    EXPECT_EQ(after, mine);
}

#ifndef _WIN32
// A pipe or a device in place of the EEPROM file has no size to read: it is
// left alone at once, neither waited on nor read without end.
TEST_F(Prepare, AnEepromPathThatIsNoRegularFileIsIgnored) {
    // Opening a pipe for reading normally waits until someone opens it for writing, so a plain
    // open would hang the test here.
    std::string fifo = dir.File("board.eeprom");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string zero = dir.File("zero.eeprom");
    // /dev/zero never reaches an end, so reading until end of file would not stop.
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const std::string& path : {fifo, zero}) {
        ClearFeaturesForTest();
        auto port = Make();
        port->options.eeprom = path;
        std::string error;
        ASSERT_TRUE(port->Prepare(error)) << error;
        EXPECT_EQ(port->machine->eeprom.words[0], 0xFFFF);
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(quillmar::ReadFile(path, bytes));
        // Nor is it written over at the end.
        port->machine->eeprom.dirty = 1;
        ::testing::internal::CaptureStderr();
        port->Finish();
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("is not an EEPROM file"), std::string::npos);
    }
}
#endif

TEST_F(Prepare, AHashLogThatCannotBeOpenedIsRefusedBeforeTheFirstFrame) {
    auto port = Make();
    port->options.hashLog = dir.File("no folder/hash.log");
    std::string error;
    EXPECT_FALSE(port->Prepare(error));
    EXPECT_EQ(error, "cannot write " + port->options.hashLog + " (" + std::string(std::strerror(ENOENT)) + ")");
    EXPECT_EQ(port->frameCount, 0u);
}

TEST_F(Prepare, HeadlessTicksRunFramesUntilTheLimit) {
    auto port = Make();
    std::string error;
    ASSERT_TRUE(port->Prepare(error)) << error;
    // At the starting divisor each tick runs exactly one frame, so the port's and the machine's
    // counts agree.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(port->Tick());
    EXPECT_EQ(port->frameCount, 5u);
    EXPECT_EQ(port->tickCount, 5u);
    EXPECT_EQ(port->machine->frameCount, 5u);
    port->menu.SetSpeedDivisor(2);
    EXPECT_TRUE(port->Tick());  // tick 6: a frame on every second tick
    EXPECT_FALSE(port->Tick());
    // Ticks 6 and 7 together add a single frame at divisor 2, taking the count from 5 to 6.
    EXPECT_EQ(port->frameCount, 6u);
}

}  // namespace
}  // namespace port
