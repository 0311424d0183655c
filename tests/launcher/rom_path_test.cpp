/*
 * Checks which ROM path the launcher settles on, without touching the disk or a real ini file.
 * Each table row lists the files that exist and the ini keys that are set; two lambdas answer
 * ResolveRomPathFor from that row. The rows pin the order: the [roms] key of the chosen version,
 * then the default ZIP if it exists, then the old [jogo] key for version 0, else an empty path. A
 * second test pins what IsAbsolutePath accepts.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "launcher/core/rom_path.h"

namespace launcher {
namespace {

constexpr const wchar_t* kFolder = L"C:\\Jogos\\Lan\u00E7ador";

// A key left out of ini counts as not set, which differs from a key set to empty text: the last
// row of the table expects the empty value to win over an existing default.
struct Case {
    const char* name;
    int version;
    std::set<std::wstring> files;
    std::map<std::pair<std::wstring, std::wstring>, std::wstring> ini;
    std::wstring expected;
};

TEST(ResolveRomPath, Table) {
    // The mixed separators are part of the expected result: the default path is returned as
    // joined, not normalised.
    const std::wstring asiaDefault = std::wstring(kFolder) + L"\\user/roms/tolvek.zip";
    const std::wstring brasilDefault = std::wstring(kFolder) + L"\\user/roms/tolvekb.zip";
    // Configured paths are returned even where no such file is listed. Relative ones are joined to
    // kFolder and cleaned up: in ./a/../b//c.zip the dot goes, a is cancelled by the two dots and
    // the double slash collapses, leaving b\c.zip. The folder lies two levels below C:\, so four
    // climbs stop at the root.
    const Case cases[] = {
        {"default Asia ZIP, mixed separators", 0, {asiaDefault}, {}, asiaDefault},
        {"default Brasil ZIP", 1, {brasilDefault}, {}, brasilDefault},
        {"no ZIP, no keys", 0, {}, {}, L""},
        {"legacy key when the Asia default is missing",
         0,
         {},
         {{{L"jogo", L"rom"}, L"E:\\velho.zip"}},
         L"E:\\velho.zip"},
        {"legacy key not read while the default exists",
         0,
         {asiaDefault},
         {{{L"jogo", L"rom"}, L"E:\\velho.zip"}},
         asiaDefault},
        {"legacy key never read for Brasil", 1, {}, {{{L"jogo", L"rom"}, L"E:\\velho.zip"}}, L""},
        {"[roms] wins over the default", 0, {asiaDefault}, {{{L"roms", L"asia"}, L"D:\\a.zip"}}, L"D:\\a.zip"},
        {"[roms] of the other version ignored", 1, {}, {{{L"roms", L"asia"}, L"D:\\a.zip"}}, L""},
        {"relative value normalised in the parent",
         0,
         {},
         {{{L"roms", L"asia"}, L"..\\roms\\x.zip"}},
         L"C:\\Jogos\\roms\\x.zip"},
        {"relative with dots and slashes",
         1,
         {},
         {{{L"roms", L"brasil"}, L"./a/../b//c.zip"}},
         std::wstring(kFolder) + L"\\b\\c.zip"},
        {"UNC path kept", 0, {}, {{{L"roms", L"asia"}, L"\\\\servidor\\roms\\t.zip"}}, L"\\\\servidor\\roms\\t.zip"},
        {"drive path with forward slash kept as is", 0, {}, {{{L"roms", L"asia"}, L"D:/r/./t.zip"}}, L"D:/r/./t.zip"},
        {"drive-relative is relative", 0, {}, {{{L"roms", L"asia"}, L"D:t.zip"}}, std::wstring(kFolder) + L"\\D:t.zip"},
        {"climbing above the drive stops at the root",
         0,
         {},
         {{{L"roms", L"asia"}, L"..\\..\\..\\..\\t.zip"}},
         L"C:\\t.zip"},
        {"empty [roms] value stays empty", 0, {asiaDefault}, {{{L"roms", L"asia"}, L""}}, L""},
    };
    for (const Case& c : cases) {
        LauncherSettings settings;
        settings.folder = kFolder;
        settings.version = c.version;
        RomPathLookups lookups;
        // The match is on exact text, so asking for the default with other separators would miss
        // it.
        lookups.isRegularFile = [&](const std::wstring& path) { return c.files.count(path) > 0; };
        lookups.read = [&](const wchar_t* section, const wchar_t* key) -> std::optional<std::wstring> {
            auto it = c.ini.find({section, key});
            if (it == c.ini.end()) return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(ResolveRomPathFor(settings, lookups), c.expected) << c.name;
    }
}

TEST(ResolveRomPath, AbsolutePaths) {
    // A drive needs a separator after its colon: C:x depends on that drive's current folder, and
    // \x on the current drive. Two backslashes with no server name do not count either.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"C:\\x", true}, {L"c:/x", true},  {L"\\\\srv\\s", true}, {L"\\\\?\\C:\\x", true}, {L"C:x", false},
        {L"\\x", false},  {L"x\\y", false}, {L"", false},          {L"\\\\", false},
    };
    for (const auto& [path, absolute] : cases) EXPECT_EQ(IsAbsolutePath(path), absolute);
}

}  // namespace
}  // namespace launcher
