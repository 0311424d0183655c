/*
 * Reads and writes single launcher.ini values, building the file's path from the settings folder
 * on each call. A sentinel default lets a read tell a missing key from one that is present but
 * empty. The exact store chains these steps: it reads the old value, writes the new one, reads it
 * back and restores the old one on a mismatch.
 */
#include "launcher/win/profile_store.h"

#include <windows.h>

#include <vector>

#include "launcher/core/rom_path.h"
#include "launcher/win/launcher_app.h"

namespace launcher {

namespace {

// Returned for a missing key; no real value is a lone control character.
constexpr const wchar_t* kMissing = L"\x01";
constexpr std::size_t kLongValue = 32768;

}  // namespace

std::wstring LauncherIniPath() { return JoinToFolder(App().settings.folder, L"launcher.ini"); }

std::optional<std::wstring> ReadLauncherSetting(const wchar_t* section, const wchar_t* key, std::size_t bufferChars) {
    std::vector<wchar_t> buffer(bufferChars, L'\0');
    const std::wstring path = LauncherIniPath();
    const DWORD length = GetPrivateProfileStringW(section, key, kMissing, buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), path.c_str());
    // The length leaves out the terminator; a value too long for the buffer comes back cut to
    // bufferChars - 1 characters.
    std::wstring value(buffer.data(), length);
    if (value == kMissing) return std::nullopt;
    return value;
}

bool WriteLauncherSetting(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    const std::wstring path = LauncherIniPath();
    return WritePrivateProfileStringW(section, key, value.c_str(), path.c_str()) != FALSE;
}

StoreResult StoreLauncherSettingExactly(const wchar_t* section, const wchar_t* key, const std::wstring& value) {
    const std::optional<std::wstring> previous = ReadLauncherSetting(section, key, kLongValue);
    if (!WriteLauncherSetting(section, key, value)) return StoreResult::WriteFailed;
    if (ReadLauncherSetting(section, key, kLongValue) == value) return StoreResult::Stored;
    const std::wstring path = LauncherIniPath();
    // A null value deletes the key, so one that was missing before is missing again.
    WritePrivateProfileStringW(section, key, previous ? previous->c_str() : nullptr, path.c_str());
    return StoreResult::NotStoredAsGiven;
}

}  // namespace launcher
