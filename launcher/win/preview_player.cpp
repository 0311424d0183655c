#include "preview_player.h"

#include "launcher_app.h"

namespace launcher {

void PreviewPlayer::SetAdjustment(int newBrightness, int newContrast) {
  const int b = port::ClampBrightness(newBrightness);
  const int c = port::ClampContrast(newContrast);
  if (b == brightness && c == contrast) return;
  brightness = b;
  contrast = c;
  if (b != lutBrightness || c != lutContrast) {
    lutBrightness = b;
    lutContrast = c;
    lut = port::BuildColourTable(b, c);
  }
}

void PreviewPlayer::TogglePause(HWND) {
  // Nothing plays, so there is nothing to pause.
}

void PreviewPlayer::PauseForLaunch(HWND) {}

void ReloadPreviews() {
  HWND button = App().controls.pauseButton;
  if (!button) return;
  SetWindowTextW(button, L"Pr\u00E9via n\u00E3o preparada");
  EnableWindow(button, FALSE);
}

}  // namespace launcher
