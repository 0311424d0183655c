// The dark look shared by the launcher's windows: fonts, child controls,
// owner-drawn buttons, flat sliders and the dark title bar.
#pragma once

#include <windows.h>

namespace launcher {

// The background brush and the four fonts made at start.
void CreateThemeResources();
HFONT CreateControlFont();
// Deletes the brush and every font, the control font included.
void DeleteThemeResources();

HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int x, int y, int width,
                 int height, int id);

LRESULT CALLBACK FocusSoundProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR subclassId,
                                DWORD_PTR referenceData);

// True when the message was handled; the window procedure then returns result.
bool HandleThemeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

void DrawButton(const DRAWITEMSTRUCT& item);

// The rectangle filled with one colour.
void FillSolid(HDC dc, const RECT& rect, COLORREF colour);

void SetDarkCaption(HWND window);

}  // namespace launcher
