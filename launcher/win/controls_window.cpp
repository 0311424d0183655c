#include "controls_window.h"

namespace launcher {

// The editor is not part of this build yet: it never opens and captures nothing.
HWND ControlsWindow() { return nullptr; }

void OpenControlsWindow(HWND) {}

bool FilterCaptureKey(const MSG&) { return false; }

}  // namespace launcher
