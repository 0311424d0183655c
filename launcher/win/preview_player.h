// The preview panel's player: animated GIFs of the selected version, picked at
// random, shown with their own frame delays through the picture adjustment the
// game will use. Decoding and drawing go through the GDI+ flat API.
#pragma once

#include <windows.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "launcher/core/preview_timing.h"
#include "port/settings/colour_table.h"

namespace Gdiplus {
class GpImage;
class GpBitmap;
}  // namespace Gdiplus

namespace launcher {

struct PreviewPlayer {
    PreviewPlayer();
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;
    ~PreviewPlayer();

    ULONG_PTR gdiplusToken = 0;
    std::vector<std::wstring> files;
    Gdiplus::GpImage* image = nullptr;
    std::vector<uint32_t> delays;
    std::mt19937 random;
    uint32_t frame = 0;
    uint32_t frameCount = 0;
    std::size_t lastIndex = kNoPreviewIndex;
    uint64_t deadline = 0;
    bool paused = false;
    int brightness = 0;
    int contrast = 100;
    int lutBrightness = 0;
    int lutContrast = 100;
    port::ColourTable lut = port::BuildColourTable(0, 100);  // the table of lutBrightness and lutContrast
    std::vector<uint32_t> rowBuffer;
    Gdiplus::GpBitmap* adjusted = nullptr;
    bool redraw = true;

    bool HasImage() const { return image != nullptr; }
    // Starts GDI+, lists the folder's GIF files and picks the first to play.
    bool ScanPreviews(const std::wstring& folder);
    bool PickNext() { return PickNextAt(GetTickCount64()); }
    bool PickNextAt(uint64_t now);
    // The main window's 20 ms timer.
    void Step(HWND mainWindow);
    void StepAt(uint64_t now);
    void TogglePause(HWND pauseButton);
    void PauseForLaunch(HWND pauseButton);
    void SetAdjustment(int newBrightness, int newContrast);
    // The frame to draw: the image itself, or its adjusted copy.
    Gdiplus::GpImage* CurrentFrame();
    void Paint(HDC dc);
    void Shutdown();
    // The shown frame's delay; 40 ms when there are no delays.
    uint32_t CurrentDelay() const;

private:
    void ReleaseImage();
};

// Loads the previews of the selected version and resets the pause button.
void ReloadPreviews();

}  // namespace launcher
