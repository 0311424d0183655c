// The launcher's entry, its main window and its message loop.
#pragma once

#include <windows.h>

namespace launcher {

constexpr const wchar_t* kMainWindowClass = L"TOLVEKLocalLauncher";

int LauncherMain(HINSTANCE instance, HINSTANCE previousInstance, const wchar_t* commandLine, int showCommand);

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace launcher
