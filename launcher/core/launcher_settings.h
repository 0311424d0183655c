// The launcher's settings record, its fixed tables and the rules that turn the
// text of launcher.ini into values. No platform call here: the window side reads
// the file and hands the texts in.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace launcher {

struct LauncherSettings {
    std::wstring folder;       // holds the launcher's executable; no trailing separator
    std::int32_t version = 0;  // 0 Asia, 1 Brasil
    std::wstring romPath;
    std::int32_t theme = 0;  // 0 clean, 1 arcade, 2 crt, 3 cabinet
    std::int32_t brightness = 0;
    std::int32_t contrast = 100;
    bool soundsOn = true;
    std::int32_t volume = 25;
};

struct VersionInfo {
    const wchar_t* iniValue;    // [jogo] versao and the key of [roms]
    const wchar_t* artLabel;    // the label painted in the title art
    const wchar_t* listText;    // the version list's item
    const wchar_t* defaultRom;  // relative to the launcher folder
    const wchar_t* gameProgram;
    const wchar_t* eepromFile;  // relative, passed with its forward slash
    const wchar_t* previewFolder;
    const wchar_t* romDialogTitle;
};

struct ThemeInfo {
    const wchar_t* value;  // ini value and --theme argument
    const wchar_t* listText;
};

extern const std::array<VersionInfo, 2> kVersions;
extern const std::array<ThemeInfo, 4> kThemes;

constexpr int kMinVolume = 0;
constexpr int kMaxVolume = 100;
constexpr int kDefaultBrightness = 0;
constexpr int kDefaultContrast = 100;
constexpr int kDefaultVolume = 25;

const VersionInfo& VersionOf(int version);  // anything but 1 is Asia
const ThemeInfo& ThemeOf(int theme);        // outside 0..3 is clean

// Exactly "brasil" selects Brasil; everything else Asia.
int VersionFromText(std::wstring_view text);
// The first theme value the text equals exactly; else clean.
int ThemeFromText(std::wstring_view text);

// A whole decimal number with an optional sign, blanks around it allowed.
// Anything else (empty, letters, a number followed by junk) is not a number.
// Values beyond 32 bits saturate, so clamping still gives the nearest end.
std::optional<std::int32_t> ParseWholeNumber(std::wstring_view text);

// A numeric setting: the default when the text is missing or not a number,
// else the number clamped to lo..hi.
std::int32_t NumericSetting(const std::optional<std::wstring>& text, std::int32_t fallback, std::int32_t lo,
                            std::int32_t hi);

std::wstring DecimalText(std::int32_t value);

// Reads one key of launcher.ini; nullopt when the key is missing.
using SettingReader = std::function<std::optional<std::wstring>(const wchar_t* section, const wchar_t* key)>;

// Theme, brightness, contrast, sounds and volume (the version and the ROM path
// are read on their own because the ROM path depends on the version).
void ReadPictureAndSoundSettings(const SettingReader& read, LauncherSettings& settings);

}  // namespace launcher
