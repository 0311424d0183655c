/*
 * Checks how ini text becomes launcher settings. Read wraps a map of section and key pairs in the
 * lookup callback that ReadPictureAndSoundSettings expects, and returns the filled settings for
 * the tests to compare. Most cases set a single key, so the outcome depends on that text alone.
 * The last tests call the version and theme lookups directly, with no ini behind them.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "launcher/core/launcher_settings.h"

namespace launcher {
namespace {

using Ini = std::map<std::pair<std::wstring, std::wstring>, std::wstring>;

LauncherSettings Read(const Ini& ini) {
    LauncherSettings settings;
    ReadPictureAndSoundSettings(
        [&](const wchar_t* section, const wchar_t* key) -> std::optional<std::wstring> {
            auto it = ini.find({section, key});
            // A missing key gives nullopt while an empty value is passed on as text, so both ways
            // to a default can be tested.
            if (it == ini.end()) return std::nullopt;
            return it->second;
        },
        settings);
    return settings;
}

TEST(LauncherSettings, MissingFileGivesEveryDefault) {
    const LauncherSettings s = Read({});
    EXPECT_EQ(s.theme, 0);
    EXPECT_EQ(s.brightness, 0);
    EXPECT_EQ(s.contrast, 100);
    EXPECT_TRUE(s.soundsOn);
    EXPECT_EQ(s.volume, 25);
}

TEST(LauncherSettings, ClampsAndFallbacks) {
    struct Case {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* text;
        // A pointer to member lets one loop check different int fields.
        int LauncherSettings::*field;
        int expected;
    };
    // Two rules meet here. A number out of range moves to the nearer limit, so brightness 80 gives
    // 50, and fourteen nines do the same instead of wrapping. Text that is not a whole number,
    // such as 120%, gives the field's default. Blanks around a number are ignored, but a theme
    // name must match exactly, case and trailing blank included.
    const Case cases[] = {
        {L"video", L"brightness", L"80", &LauncherSettings::brightness, 50},
        {L"video", L"brightness", L"-51", &LauncherSettings::brightness, -50},
        {L"video", L"brightness", L" -20 ", &LauncherSettings::brightness, -20},
        {L"video", L"brightness", L"+7", &LauncherSettings::brightness, 7},
        {L"video", L"brightness", L"99999999999999", &LauncherSettings::brightness, 50},
        {L"video", L"brightness", L"-99999999999999", &LauncherSettings::brightness, -50},
        {L"video", L"contrast", L"10", &LauncherSettings::contrast, 50},
        {L"video", L"contrast", L"151", &LauncherSettings::contrast, 150},
        {L"interface", L"volume", L"-5", &LauncherSettings::volume, 0},
        {L"interface", L"volume", L"100", &LauncherSettings::volume, 100},
        // Not numbers: the defaults, never 0 clamped into range.
        {L"video", L"contrast", L"alto", &LauncherSettings::contrast, 100},
        {L"video", L"contrast", L"", &LauncherSettings::contrast, 100},
        {L"video", L"contrast", L"120%", &LauncherSettings::contrast, 100},
        {L"video", L"brightness", L"-", &LauncherSettings::brightness, 0},
        {L"interface", L"volume", L"meio", &LauncherSettings::volume, 25},
        {L"interface", L"volume", L"0x40", &LauncherSettings::volume, 25},
        {L"video", L"theme", L"crt", &LauncherSettings::theme, 2},
        {L"video", L"theme", L"cabinet", &LauncherSettings::theme, 3},
        {L"video", L"theme", L"CRT", &LauncherSettings::theme, 0},
        {L"video", L"theme", L"crt ", &LauncherSettings::theme, 0},
    };
    for (const Case& c : cases) {
        const LauncherSettings s = Read({{{c.section, c.key}, c.text}});
        // The distance from the start of the table is the row number, counted from 0, which finds
        // the failing row.
        EXPECT_EQ(s.*c.field, c.expected) << "key " << std::wstring(c.key).size() << " value index " << (&c - cases);
    }
}

TEST(LauncherSettings, SoundsSwitch) {
    // Sounds go off just for text that reads as zero. Other numbers, negative ones too, mean on,
    // and so does text that is no number, which falls back to the default.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"1", true}, {L"0", false}, {L"2", true}, {L"-1", true}, {L" 0 ", false}, {L"nao", true}, {L"", true},
    };
    for (const auto& [text, on] : cases) EXPECT_EQ(Read({{{L"interface", L"sounds"}, text}}).soundsOn, on);
}

TEST(LauncherSettings, VersionText) {
    // The match is exact and case-sensitive; other text falls back to version 0.
    EXPECT_EQ(VersionFromText(L"brasil"), 1);
    EXPECT_EQ(VersionFromText(L"Brasil"), 0);
    EXPECT_EQ(VersionFromText(L"asia"), 0);
    EXPECT_EQ(VersionFromText(L""), 0);
    EXPECT_EQ(VersionFromText(L"brasil2"), 0);
}

TEST(LauncherSettings, TablesOutsideTheirRangeGiveTheFirstRow) {
    // Indexes 7 and -1 lie outside their tables and fall back to row 0 instead of reading past the
    // ends.
    EXPECT_STREQ(VersionOf(7).iniValue, L"asia");
    EXPECT_STREQ(VersionOf(1).artLabel, L"BRASIL 960813");
    EXPECT_STREQ(ThemeOf(-1).value, L"clean");
    EXPECT_STREQ(ThemeOf(3).listText, L"Gabinete cl\u00E1ssico");
}

}  // namespace
}  // namespace launcher
