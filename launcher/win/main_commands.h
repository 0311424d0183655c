// What the main window's controls do.
#pragma once

#include <windows.h>

namespace launcher {

// The cached title art is painted again at the next paint.
void DropCachedBackground();
// WM_HSCROLL from one of the sliders.
void OnMainSlider(HWND slider, int code);
// WM_COMMAND by control id and notification code.
void OnMainCommand(HWND window, int id, int code, HWND control);

}  // namespace launcher
