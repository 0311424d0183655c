/*
 * Checks how launcher settings become the game's argument list and how that list becomes one
 * command line. Settings() supplies the same folder and ROM path each time, so only the four
 * numbers and the training flag vary. The first test pins the whole list, the second reads values
 * by their place in it and the third joins it, so a moved or added argument breaks all three.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/core/command_line.h"

namespace launcher {
namespace {

// The folder holds a letter outside ASCII and no closing separator, so the expected paths show
// that the letter survives and that one separator is added.
LauncherSettings Settings(int version, int theme, int brightness, int contrast) {
    LauncherSettings s;
    s.folder = L"C:\\Jogos\\Lan\u00E7ador";
    s.romPath = L"D:\\roms\\tolvek.zip";
    s.version = version;
    s.theme = theme;
    s.brightness = brightness;
    s.contrast = contrast;
    return s;
}

TEST(GameArguments, AsiaNormalPlayInTheFixedOrder) {
    const std::vector<std::wstring> expected = {
        L"C:\\Jogos\\Lan\u00E7ador\\tolvek-game.exe",
        L"--rom",
        L"D:\\roms\\tolvek.zip",
        L"--cpu",
        L"native",
        L"--sound",
        L"z80",
        L"--theme",
        L"clean",
        L"--brightness",
        L"0",
        L"--contrast",
        L"100",
        L"--renderer",
        L"sdl",
        L"--scale",
        L"3",
        L"--settings",
        L"C:\\Jogos\\Lan\u00E7ador\\user\\jogo.ini",
        L"--eeprom",
        L"C:\\Jogos\\Lan\u00E7ador\\user/board.eeprom",
        L"--features",
        L"-infinite_time,-refill_health",
    };
    EXPECT_EQ(GameArguments(Settings(0, 0, 0, 100), false), expected);
}

// The places where version, mode and picture settings show in the list.
TEST(GameArguments, VersionModeThemeAndPictureSettings) {
    struct Case {
        int version, theme, brightness, contrast;
        bool training;
        const wchar_t* program;
        const wchar_t* themeValue;
        const wchar_t* brightnessText;
        const wchar_t* contrastText;
        const wchar_t* settingsFile;
        const wchar_t* eeprom;
        const wchar_t* features;
    };
    // Version picks the program and the EEPROM file, training picks the settings file and drops
    // the minus signs from the features; the rows mix them with each remaining theme.
    const Case cases[] = {
        {0, 1, -20, 50, true, L"tolvek-game.exe", L"arcade", L"-20", L"50", L"treino.ini", L"user/board.eeprom",
         L"infinite_time,refill_health"},
        {1, 2, 50, 150, false, L"tolvekb-game.exe", L"crt", L"50", L"150", L"jogo.ini", L"user/board-brasil.eeprom",
         L"-infinite_time,-refill_health"},
        {1, 3, -50, 99, true, L"tolvekb-game.exe", L"cabinet", L"-50", L"99", L"treino.ini",
         L"user/board-brasil.eeprom", L"infinite_time,refill_health"},
    };
    const std::wstring folder = L"C:\\Jogos\\Lan\u00E7ador\\";
    for (const Case& c : cases) {
        const auto args = GameArguments(Settings(c.version, c.theme, c.brightness, c.contrast), c.training);
        // The program plus 11 pairs of flag and value. Flags sit at odd places and values at even
        // ones, and the check must stop the test before a shorter list is indexed.
        ASSERT_EQ(args.size(), 23u);
        EXPECT_EQ(args[0], folder + c.program);
        EXPECT_EQ(args[8], c.themeValue);
        EXPECT_EQ(args[10], c.brightnessText);
        EXPECT_EQ(args[12], c.contrastText);
        EXPECT_EQ(args[18], folder + L"user\\" + c.settingsFile);
        EXPECT_EQ(args[20], folder + c.eeprom);
        EXPECT_EQ(args[22], c.features);
    }
}

TEST(GameArguments, CommandLineQuotesEveryArgumentWithOneBlankBetween) {
    const std::wstring line = JoinCommandLine(GameArguments(Settings(0, 0, 0, 100), false));
    // Searching backwards from position 0 can match only at the very start of the line.
    EXPECT_EQ(
        line.rfind(L"\"C:\\Jogos\\Lan\u00E7ador\\tolvek-game.exe\" \"--rom\" \"D:\\roms\\tolvek.zip\" \"--cpu\"", 0),
        0u);
    EXPECT_NE(line.find(L"\"--brightness\" \"0\" \"--contrast\" \"100\""), std::wstring::npos);
    // 44 is the length of the expected tail: 12 for the quoted flag, 1 blank and 31 for the quoted
    // value.
    EXPECT_EQ(line.substr(line.size() - 44), L"\"--features\" \"-infinite_time,-refill_health\"");
}

}  // namespace
}  // namespace launcher
