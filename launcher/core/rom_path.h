// Where the ROM file of the selected version is: the folder's default ZIP, the
// [roms] key, the older single-version key, and paths relative to the folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/core/launcher_settings.h"

namespace launcher {

// The folder, one backslash, then the relative text unchanged (forward slashes kept).
std::wstring JoinToFolder(std::wstring_view folder, std::wstring_view relative);

// Starts with a drive letter, a colon and a separator, or with another root
// name such as a UNC server prefix. "C:x" and "\x" lack a root name or a
// separator and count as relative.
bool IsAbsolutePath(std::wstring_view path);

// "." and ".." resolved, every separator a backslash; the root is kept.
std::wstring NormaliseLexically(std::wstring_view path);

struct RomPathLookups {
    std::function<bool(const std::wstring& path)> isRegularFile;
    // Reads one key of launcher.ini; nullopt when missing.
    SettingReader read;
};

// The ROM path of settings.version in settings.folder.
std::wstring ResolveRomPathFor(const LauncherSettings& settings, const RomPathLookups& lookups);

}  // namespace launcher
