// The launcher's settings as the windows use them: read at start, the ROM file
// chosen and stored, the picture settings shown and stored.
#pragma once

#include <windows.h>

namespace launcher {

// Version, ROM path, theme, brightness, contrast, sounds and volume from launcher.ini.
void LoadLauncherSettings();

void ResolveRomPath();
void SaveRomPath(HWND owner);
void ChooseRomFile(HWND owner);

bool IsRegularFile(const wchar_t* path);

// How ApplyImageSettings treats a failed write.
enum class ImageSave {
    None,     // show only, write nothing
    Report,   // write; a failure is told at once
    Collect,  // write; a failure is remembered and told when the slider drag ends
};

void ApplyImageSettings(ImageSave save);
// Tells a failure remembered during a drag, once.
void ReportCollectedImageFailure();

}  // namespace launcher
