// Starting the game program of the selected version, without waiting for it.
#pragma once

#include <windows.h>

namespace launcher {

void LaunchGame(HWND owner, bool training);

}  // namespace launcher
