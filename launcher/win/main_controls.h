// The main window's controls: their ids and their creation.
#pragma once

#include <windows.h>

#include <string>

namespace launcher {

enum ControlId : int {
    kChooseZip = 1,
    kPlay = 2,
    kTraining = 3,
    kControls = 4,
    kThemeList = 5,
    kResetImage = 6,
    kSoundsBox = 7,
    kPauseButton = 8,
    kVersionList = 9,
    kBrightness = 10,
    kContrast = 11,
    kVolume = 12,
};

std::wstring PercentText(int value);

// Creates every control of the main window, filled from the settings.
void CreateMainControls(HWND window);

}  // namespace launcher
