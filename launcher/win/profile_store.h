// launcher.ini through the system's private-profile functions, so every other
// section and key of the file stays as it is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace launcher {

std::wstring LauncherIniPath();

// nullopt when the key is missing (or the file cannot be read).
std::optional<std::wstring> ReadLauncherSetting(const wchar_t* section, const wchar_t* key, std::size_t bufferChars);

// False when the system refused the write.
bool WriteLauncherSetting(const wchar_t* section, const wchar_t* key, const std::wstring& value);

enum class StoreResult { Stored, WriteFailed, NotStoredAsGiven };

// Writes and reads the value back. A value that the file cannot hold as given
// (a character outside the file's code page would come back as "?") is taken
// out again and the key gets its previous value back.
StoreResult StoreLauncherSettingExactly(const wchar_t* section, const wchar_t* key, const std::wstring& value);

}  // namespace launcher
