// What the launcher keeps for the whole run: its settings, its sounds, the
// preview, the drawing resources and the main window's controls. One thread
// owns all of it, so it is one plain record.
#pragma once

#include <windows.h>

#include <array>

#include "launcher/core/launcher_settings.h"
#include "launcher/core/menu_sound.h"
#include "launcher/win/preview_player.h"

namespace launcher {

struct ThemeResources {
    HBRUSH backgroundBrush = nullptr;
    HFONT titleFont = nullptr;
    HFONT largeTitleFont = nullptr;
    HFONT smallFont = nullptr;
    HFONT headingFont = nullptr;
    HFONT controlFont = nullptr;  // made with the main window
};

struct MainControls {
    HWND pathField = nullptr;
    HWND brightnessSlider = nullptr;
    HWND brightnessLabel = nullptr;
    HWND contrastSlider = nullptr;
    HWND contrastLabel = nullptr;
    HWND volumeSlider = nullptr;
    HWND volumeLabel = nullptr;
    HWND pauseButton = nullptr;
};

struct LauncherApp {
    LauncherSettings settings;
    std::array<MenuSound, 4> sounds;
    PreviewPlayer preview;
    ThemeResources theme;
    HWND mainWindow = nullptr;
    MainControls controls;
    HBITMAP cachedBackground = nullptr;
    // A picture-settings write failed during the current slider drag; told once
    // when the drag ends.
    bool imageWriteFailurePending = false;
};

LauncherApp& App();

}  // namespace launcher
