/*
 * Plays the GIF animations of the selected version's folder in a panel of the main window, moving
 * to another file after the last frame. ReloadPreviews starts GDI+ and lists the files, the
 * window's timer calls Step to advance frames against a deadline, and Paint draws the present
 * frame, sent through a colour table when brightness or contrast is not neutral. The redraw flag
 * joins these paths: a new frame or adjustment sets it, and CurrentFrame renews its adjusted copy
 * only then. Images must be released before GDI+ is shut down.
 */
#include "launcher/win/preview_player.h"

#include <gdiplus.h>

#include <cstring>
#include <cwctype>

#include "launcher/win/launcher_app.h"
#include "launcher/win/palette.h"
#include "launcher/win/theme.h"

namespace launcher {

namespace {

using namespace Gdiplus::DllExports;
using Gdiplus::GpBitmap;
using Gdiplus::GpGraphics;
using Gdiplus::GpImage;

// FrameDimensionTime, spelled out so no import library has to provide it.
constexpr GUID kFrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
constexpr PROPID kFrameDelayTag = 0x5100;
constexpr WORD kPropertyTypeLong = 4;
// In client pixels, 288 wide and 404 high. StepAt invalidates just this area, so all that Paint
// draws has to lie inside it.
constexpr RECT kPanel = {602, 190, 890, 594};

const wchar_t kPause[] = L"Pausar pr\u00E9via";
const wchar_t kResume[] = L"Retomar pr\u00E9via";
const wchar_t kNotReady[] = L"Pr\u00E9via n\u00E3o preparada";

// Compares from the last dot, in lower case: "a.b.GIF" passes, "a.gif.bak" and a name without a
// dot do not.
bool IsGifName(const wchar_t* name) {
    const wchar_t* dot = std::wcsrchr(name, L'.');
    if (!dot) return false;
    std::wstring extension;
    for (const wchar_t* c = dot; *c; ++c) extension += static_cast<wchar_t>(std::towlower(*c));
    return extension == L".gif";
}

// The delays property as hundredths of a second; empty when missing, short or
// of another type.
std::vector<uint32_t> ReadDelayProperty(GpImage* image) {
    UINT size = 0;
    // A PropertyItem takes 24 bytes in a 64-bit build, so a smaller block cannot hold one.
    if (GdipGetPropertyItemSize(image, kFrameDelayTag, &size) != Gdiplus::Ok || size <= 23) return {};
    std::vector<uint64_t> storage((size + 7) / 8);  // aligned for the item and its value
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(storage.data());
    if (GdipGetPropertyItem(image, kFrameDelayTag, size, item) != Gdiplus::Ok) return {};
    if (item->type != kPropertyTypeLong || !item->value) return {};
    // The length is in bytes, four for each delay; a length of 10 gives 2 delays and the rest is
    // dropped.
    const std::size_t count = item->length / 4;
    // The value lies inside the buffer GDI+ filled; never read past it.
    const auto* begin = static_cast<const unsigned char*>(item->value);
    const auto* base = reinterpret_cast<const unsigned char*>(storage.data());
    if (begin < base || begin + count * 4 > base + size) return {};
    std::vector<uint32_t> values(count);
    std::memcpy(values.data(), begin, count * 4);
    return values;
}

void DrawCentred(HDC dc, const wchar_t* text, RECT rect, COLORREF colour, HFONT font) {
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, text, -1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(dc, old);
}

}  // namespace

PreviewPlayer::PreviewPlayer() : random(std::random_device{}()) {}

PreviewPlayer::~PreviewPlayer() {
    // GDI+ may be gone at program exit; only what is still held is released.
    if (gdiplusToken) Shutdown();
}

// The adjusted copy goes with its image because it was made at that image's size. Both pointers
// become null, so a second call does nothing.
void PreviewPlayer::ReleaseImage() {
    if (adjusted) GdipDisposeImage(adjusted);
    adjusted = nullptr;
    if (image) GdipDisposeImage(image);
    image = nullptr;
}

// Gives a usable delay even when no image was ever loaded, which ReloadPreviews and TogglePause
// count on when they set the deadline.
uint32_t PreviewPlayer::CurrentDelay() const {
    if (delays.empty()) return kDefaultFrameDelayMs;
    return frame < delays.size() ? delays[frame] : delays.front();
}

// Expects the state Shutdown leaves: the file list is added to, not replaced, and a token still
// held would be overwritten. Returns false when GDI+ does not start or PickNext finds nothing to
// play.
bool PreviewPlayer::ScanPreviews(const std::wstring& folder) {
    Gdiplus::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = FALSE;
    input.SuppressExternalCodecs = FALSE;
    if (Gdiplus::GdiplusStartup(&gdiplusToken, &input, nullptr) != Gdiplus::Ok) {
        gdiplusToken = 0;
        return false;
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // "." and ".." too
            if (IsGifName(found.cFileName)) files.push_back(folder + L"\\" + found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return PickNext();
}

// Starts at the index PickPreviewIndex gives and goes on to the following files, wrapping round,
// until one has more than one frame; each is tried at most once. With 3 files and a first index of
// 2 the order is 2, 0, 1. If none will do, image stays null and the result is false.
bool PreviewPlayer::PickNextAt(uint64_t now) {
    if (files.empty()) return false;
    const std::size_t n = files.size();
    std::size_t index = PickPreviewIndex(random, n, lastIndex);
    ReleaseImage();
    redraw = true;
    frameCount = 0;
    lastIndex = index;
    for (std::size_t tries = 0; tries < n; ++tries) {
        GpImage* loaded = nullptr;
        UINT count = 0;
        if (GdipLoadImageFromFile(files[index].c_str(), &loaded) == Gdiplus::Ok &&
            GdipImageGetFrameCount(loaded, &kFrameDimensionTime, &count) == Gdiplus::Ok && count > 1) {
            image = loaded;
            frameCount = count;
            break;
        }
        // Still images and unreadable files are skipped.
        if (loaded) GdipDisposeImage(loaded);
        index = (lastIndex + 1) % n;
        lastIndex = index;
    }
    if (!image) return false;
    const std::vector<uint32_t> hundredths = ReadDelayProperty(image);
    // A null pointer stands for a file without usable delays. The list must come back with at
    // least one entry, since delays[0] is read below.
    delays = FrameDelays(frameCount, hundredths.empty() ? nullptr : hundredths.data(), hundredths.size());
    frame = 0;
    GdipImageSelectActiveFrame(image, &kFrameDimensionTime, 0);
    deadline = now + delays[0];
    return true;
}

void PreviewPlayer::Step(HWND mainWindow) {
    // A minimized window shows nothing, so the animation stands still; StepAt deals with the
    // missed time after it is restored.
    if (mainWindow && IsIconic(mainWindow)) return;
    StepAt(GetTickCount64());
}

void PreviewPlayer::StepAt(uint64_t now) {
    if (paused || !image || now < deadline) return;
    bool resync = false;
    for (int advance = 0; advance < 4 && now >= deadline; ++advance) {
        ++frame;
        if (frame >= frameCount) {
            if (!PickNextAt(now)) {
                paused = true;  // stops until the next reload; the button is left as it is
                resync = false;
            } else {
                resync = true;
            }
            break;
        }
        GdipImageSelectActiveFrame(image, &kFrameDimensionTime, frame);
        redraw = true;
        // Added to the old deadline, not to the present time, so late ticks do not slow the
        // animation: deadline 1000, now 1015 and a delay of 100 give 1100, not 1115.
        deadline += CurrentDelay();
        // True only at the fourth step. With deadline 1000, delays of 50 and now at 5000, four
        // steps reach 1200 and the line after the loop then makes it 5050.
        resync = advance == 3;
    }
    // Behind by more than four frames: drop behind rather than race.
    if (resync && deadline < now) deadline = now + CurrentDelay();
    if (App().mainWindow) InvalidateRect(App().mainWindow, &kPanel, FALSE);
}

void PreviewPlayer::TogglePause(HWND pauseButton) {
    paused = !paused;
    // Gives the present frame its full time again; on resuming, the old deadline would lie in the
    // past and frames would be skipped.
    deadline = GetTickCount64() + CurrentDelay();
    if (pauseButton) SetWindowTextW(pauseButton, paused ? kResume : kPause);
}

// Sets the pause whatever the state was, where a toggle would resume a preview already paused.
// Without an image the button keeps its text.
void PreviewPlayer::PauseForLaunch(HWND pauseButton) {
    if (!image) return;
    paused = true;
    deadline = GetTickCount64() + CurrentDelay();
    if (pauseButton) SetWindowTextW(pauseButton, kResume);
}

// Clamps before comparing, so two requests beyond the same limit count as no change. Nothing is
// invalidated here: the new look appears at the next paint, even on a paused frame, because redraw
// is set.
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
    redraw = true;
}

// Returns the image itself when the adjustment is neutral or the copy cannot be made or locked,
// otherwise the adjusted copy. Both stay owned by the player, so the caller must not dispose of
// the result.
GpImage* PreviewPlayer::CurrentFrame() {
    if (!image) return nullptr;
    if (brightness == 0 && contrast == 100) return image;
    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(image, &width);
    GdipGetImageHeight(image, &height);
    if (!adjusted) {
        if (GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), 0, PixelFormat32bppARGB,
                                      nullptr, &adjusted) != Gdiplus::Ok) {
            adjusted = nullptr;
            return image;
        }
    }
    if (!redraw) return adjusted;

    GpGraphics* graphics = nullptr;
    if (GdipGetImageGraphicsContext(adjusted, &graphics) == Gdiplus::Ok) {
        // Replaces the pixels, alpha included; with blending, the previous frame would show
        // through the transparent parts of the new one.
        GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceCopy);
        GdipDrawImageRectI(graphics, image, 0, 0, static_cast<INT>(width), static_cast<INT>(height));
        GdipDeleteGraphics(graphics);
    }
    const Gdiplus::Rect whole(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData data = {};
    if (GdipBitmapLockBits(adjusted, &whole, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite,
                           PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
        return image;  // the redraw flag stays set
    }
    if (lutBrightness != 0 || lutContrast != 100) {
        rowBuffer.resize(width);
        for (UINT y = 0; y < height; ++y) {
            // Stride is the distance between rows in bytes and can be negative for a bottom-up
            // bitmap, hence the signed arithmetic.
            auto* row = static_cast<unsigned char*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
            std::memcpy(rowBuffer.data(), row, width * 4);
            for (uint32_t& pixel : rowBuffer) {
                // The pixel is 0xAARRGGBB; alpha is kept and each colour goes through the table.
                // If lut[16] is 32, 0xFF101010 becomes 0xFF202020.
                pixel = (pixel & 0xFF000000u) | (static_cast<uint32_t>(lut[(pixel >> 16) & 0xFF]) << 16) |
                        (static_cast<uint32_t>(lut[(pixel >> 8) & 0xFF]) << 8) | lut[pixel & 0xFF];
            }
            std::memcpy(row, rowBuffer.data(), width * 4);
        }
    }
    GdipBitmapUnlockBits(adjusted, &data);
    // Cleared only once the copy is complete, so a failed lock is tried again at the next paint.
    redraw = false;
    return adjusted;
}

void PreviewPlayer::Paint(HDC dc) {
    if (!image) return;
    const ThemeResources& theme = App().theme;
    FillSolid(dc, kPanel, palette::kPanel);
    DrawCentred(dc, L"PR\u00C9VIA DO JOGO", RECT{616, 204, 876, 236}, palette::kAmber, theme.smallFont);
    FillSolid(dc, RECT{614, 246, 878, 445}, palette::kBlack);
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(dc, &graphics) == Gdiplus::Ok) {
        GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeHighQualityBilinear);
        // 260 by 195 is a 4:3 picture, with a margin of 2 pixels on each side inside the black box
        // of 264 by 199.
        if (GpImage* shown = CurrentFrame()) GdipDrawImageRectI(graphics, shown, 616, 248, 260, 195);
        GdipDeleteGraphics(graphics);
    }
    DrawCentred(dc, paused ? L"PR\u00C9VIA PAUSADA" : L"EM DEMONSTRA\u00C7\u00C3O", RECT{616, 460, 876, 488},
                palette::kText, theme.smallFont);
    DrawCentred(dc, L"Cenas aleat\u00F3rias \u00B7 sem som", RECT{616, 495, 876, 524}, palette::kMuted,
                theme.smallFont);
}

// The images go first, because they cannot be disposed of once GDI+ has ended. The token is set to
// 0, so a repeated call, or the destructor after OnDestroy, does not end GDI+ twice.
void PreviewPlayer::Shutdown() {
    ReleaseImage();
    files.clear();
    if (gdiplusToken) Gdiplus::GdiplusShutdown(gdiplusToken);
    gdiplusToken = 0;
}

void ReloadPreviews() {
    LauncherApp& app = App();
    PreviewPlayer& player = app.preview;
    player.Shutdown();
    const wchar_t* folder = app.settings.version == 1 ? L"user/previews-brasil" : L"user/previews";
    const bool ok = player.ScanPreviews(app.settings.folder + L"\\" + folder);
    // A reload always starts playing: this clears the user's pause as well as the one StepAt sets
    // when no further file can be played.
    player.paused = false;
    player.deadline = GetTickCount64() + player.CurrentDelay();
    HWND button = app.controls.pauseButton;
    if (!button) return;
    SetWindowTextW(button, ok ? kPause : kNotReady);
    EnableWindow(button, ok ? TRUE : FALSE);
}

}  // namespace launcher
