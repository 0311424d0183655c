/*
 * Turns the launcher's settings into the game's argument list, and flattens such a list into one
 * quoted string. GameArguments returns raw values and leaves the quoting to JoinCommandLine, so a
 * value quoted beforehand would be quoted twice. The paths are built under settings.folder, except
 * romPath, which is passed as it stands.
 */
#include "launcher/core/command_line.h"

#include "launcher/core/rom_path.h"

namespace launcher {

std::wstring QuoteArgument(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t pendingBackslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++pendingBackslashes;
            continue;
        }
        // Doubling keeps the run literal and the extra one escapes the quote: two backslashes
        // before a quote become five.
        if (c == L'"') pendingBackslashes = pendingBackslashes * 2 + 1;
        quoted.append(pendingBackslashes, L'\\');
        quoted += c;
        pendingBackslashes = 0;
    }
    quoted.append(pendingBackslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        // An empty argument still adds its two quotes, so the line is empty only before the first
        // one.
        if (!line.empty()) line += L' ';
        line += QuoteArgument(argument);
    }
    return line;
}

std::wstring GameExecutablePath(const LauncherSettings& settings) {
    return JoinToFolder(settings.folder, VersionOf(settings.version).gameProgram);
}

std::wstring GameSettingsPath(const LauncherSettings& settings, bool training) {
    return JoinToFolder(JoinToFolder(settings.folder, L"user"), training ? L"treino.ini" : L"jogo.ini");
}

std::vector<std::wstring> GameArguments(const LauncherSettings& settings, bool training) {
    return {
        GameExecutablePath(settings),
        L"--rom",
        settings.romPath,
        L"--cpu",
        L"native",
        L"--sound",
        L"z80",
        L"--theme",
        ThemeOf(settings.theme).value,
        L"--brightness",
        DecimalText(settings.brightness),
        L"--contrast",
        DecimalText(settings.contrast),
        L"--renderer",
        L"sdl",
        L"--scale",
        L"3",
        L"--settings",
        GameSettingsPath(settings, training),
        L"--eeprom",
        JoinToFolder(settings.folder, VersionOf(settings.version).eepromFile),
        L"--features",
        training ? L"infinite_time,refill_health" : L"-infinite_time,-refill_health",
    };
}

}  // namespace launcher
