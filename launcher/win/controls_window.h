// The controls editor's entry points as the main window sees them.
#pragma once

#include <windows.h>

namespace launcher {

// The open editor window, or null.
HWND ControlsWindow();
void OpenControlsWindow(HWND owner);
// True when a key press was taken by a running key capture.
bool FilterCaptureKey(const MSG& message);

}  // namespace launcher
