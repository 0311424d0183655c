// The main window's painted background: banner, title, version label, rule,
// the preview panel with its fight card, separator and disclaimer.
#pragma once

#include <windows.h>

namespace launcher {

constexpr int kClientWidth = 920;
constexpr int kClientHeight = 710;

void PaintTitleArt(HDC dc, const wchar_t* versionLabel);

}  // namespace launcher
