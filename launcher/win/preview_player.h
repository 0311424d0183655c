// The preview panel's player. This build has no previews to load yet: the
// panel shows the title art's fight card and the pause button says so, while
// the picture adjustment is kept for the moment previews arrive.
#pragma once

#include <windows.h>

#include "port/colour_table.h"

namespace launcher {

struct PreviewPlayer {
  int brightness = 0;
  int contrast = 100;
  int lutBrightness = 0;
  int lutContrast = 100;
  port::ColourTable lut = port::BuildColourTable(0, 100);  // the table of lutBrightness and lutContrast
  bool paused = false;

  bool HasImage() const { return false; }
  void SetAdjustment(int newBrightness, int newContrast);
  void TogglePause(HWND pauseButton);
  void PauseForLaunch(HWND pauseButton);
  void Step() {}
  void Paint(HDC) {}
  void Shutdown() {}
};

// Loads the previews of the selected version and resets the pause button.
void ReloadPreviews();

}  // namespace launcher
