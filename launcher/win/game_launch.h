// Starting the game program of the selected version, without waiting for it,
// and learning when it ends: a game that ends with an error has its message
// (what it wrote to standard error) shown by the launcher.
#pragma once

#include <windows.h>

namespace launcher {

// The main window's timer that looks whether the game has ended.
constexpr UINT_PTR kGameWatchTimer = 3;

void LaunchGame(HWND owner, bool training);

// Called by the timer: once the game has ended, stops the timer and, when its
// exit code is not 0, shows what it said.
void CheckGameEnded(HWND owner);

// Lets go of a game still watched (the launcher is closing).
void StopWatchingGame(HWND owner);

}  // namespace launcher
