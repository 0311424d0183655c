/*
 * Holds the version and theme tables and turns setting texts into values within their limits.
 * ReadPictureAndSoundSettings pulls each text through the caller's reader, and missing or unusable
 * texts fall back to defaults, so reading reports no error.
 */
#include "launcher/core/launcher_settings.h"

#include <algorithm>
#include <limits>

#include "port/settings/colour_table.h"

namespace launcher {

// The position is the version number stored in the settings, so the order must match VersionOf and
// VersionFromText.
const std::array<VersionInfo, 2> kVersions = {{
    {L"asia", L"ASIA 960826", L"\u00C1sia \u2014 960826", L"user/roms/tolvek.zip", L"tolvek-game.exe",
     L"user/board.eeprom", L"user/previews", L"Escolha seu tolvek.zip (\u00C1sia)"},
    {L"brasil", L"BRASIL 960813", L"Brasil \u2014 960813", L"user/roms/tolvekb.zip", L"tolvekb-game.exe",
     L"user/board-brasil.eeprom", L"user/previews-brasil", L"Escolha seu tolvekb.zip (Brasil)"},
}};

// The position is the theme number, and the first entry is the fallback for unknown texts and
// numbers. ThemeOf has the count 4 written out, so it must change with this table.
const std::array<ThemeInfo, 4> kThemes = {{
    {L"clean", L"Imagem limpa"},
    {L"arcade", L"Fliperama"},
    {L"crt", L"TV de tubo"},
    {L"cabinet", L"Gabinete cl\u00E1ssico"},
}};

const VersionInfo& VersionOf(int version) { return kVersions[version == 1 ? 1 : 0]; }

const ThemeInfo& ThemeOf(int theme) { return kThemes[(theme >= 0 && theme < 4) ? theme : 0]; }

int VersionFromText(std::wstring_view text) { return text == L"brasil" ? 1 : 0; }

int ThemeFromText(std::wstring_view text) {
    for (int i = 0; i < static_cast<int>(kThemes.size()); ++i) {
        if (text == kThemes[i].value) return i;
    }
    return 0;
}

// For example, " -12 " gives -12, while "+", "1 2" and "12a" give nullopt.
std::optional<std::int32_t> ParseWholeNumber(std::wstring_view text) {
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        // The cap at 2^32 keeps long digit strings from overflowing 64 bits and still lies beyond
        // the 32-bit range, so the final clamp saturates. The loop runs on, so junk after many
        // digits is still refused.
        value = std::min<std::int64_t>(value * 10 + (c - L'0'), std::int64_t{1} << 32);
    }
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t NumericSetting(const std::optional<std::wstring>& text, std::int32_t fallback, std::int32_t lo,
                            std::int32_t hi) {
    std::optional<std::int32_t> value;
    if (text) value = ParseWholeNumber(*text);
    // The fallback is clamped too, so the result lies in lo..hi even when the text is missing.
    return std::clamp(value.value_or(fallback), lo, hi);
}

std::wstring DecimalText(std::int32_t value) { return std::to_wstring(value); }

void ReadPictureAndSoundSettings(const SettingReader& read, LauncherSettings& settings) {
    settings.theme = ThemeFromText(read(L"video", L"theme").value_or(L"clean"));
    settings.brightness =
        NumericSetting(read(L"video", L"brightness"), kDefaultBrightness, port::kMinBrightness, port::kMaxBrightness);
    settings.contrast =
        NumericSetting(read(L"video", L"contrast"), kDefaultContrast, port::kMinContrast, port::kMaxContrast);
    // Any non-zero number is on; a value that is no number keeps the default.
    const auto sounds = read(L"interface", L"sounds");
    const auto soundsValue = sounds ? ParseWholeNumber(*sounds) : std::nullopt;
    settings.soundsOn = soundsValue.value_or(1) != 0;
    settings.volume = NumericSetting(read(L"interface", L"volume"), kDefaultVolume, kMinVolume, kMaxVolume);
}

}  // namespace launcher
