// The game program's command line as the launcher builds it: 23 arguments, each
// quoted so that the Windows start-up code splits them back exactly.
#pragma once

#include <string>
#include <vector>

#include "launcher/core/launcher_settings.h"

namespace launcher {

// The argument wrapped in double quotes; backslashes doubled only before a
// quote (inner or closing), an inner quote escaped with one more backslash.
std::wstring QuoteArgument(const std::wstring& argument);

// Every argument quoted, one blank between them.
std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments);

std::wstring GameExecutablePath(const LauncherSettings& settings);
std::wstring GameSettingsPath(const LauncherSettings& settings, bool training);

// The 23 arguments, the executable first.
std::vector<std::wstring> GameArguments(const LauncherSettings& settings, bool training);

}  // namespace launcher
