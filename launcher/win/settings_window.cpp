/*
 * Moves the launcher's settings between launcher.ini, the shared App() state and the main window's
 * controls. Loading sets the version before it resolves the ROM path, because the path is looked
 * up from those same settings. A chosen ROM file goes into the settings first, then to the ini
 * file and the path field. Picture changes reach the preview and sliders first and are written
 * only on request, with a failure told at once or kept in a flag until it is collected.
 */
#include "launcher/win/settings_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "launcher/core/rom_path.h"
#include "launcher/win/launcher_app.h"
#include "launcher/win/profile_store.h"

namespace launcher {

namespace {

constexpr std::size_t kShortValue = 32;
constexpr std::size_t kPathValue = 32768;

void ShowRomPath() {
    if (App().controls.pathField) SetWindowTextW(App().controls.pathField, App().settings.romPath.c_str());
}

void ReportImageFailure() {
    MessageBoxW(App().mainWindow, L"N\u00E3o foi poss\u00EDvel guardar os ajustes nesta pasta.", L"Imagem",
                MB_ICONERROR);
}

}  // namespace

bool IsRegularFile(const wchar_t* path) {
    // A status that cannot be read counts as no file.
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void LoadLauncherSettings() {
    LauncherSettings& settings = App().settings;
    // A missing key counts as "asia". ResolveRomPath below reads this field through
    // App().settings, so it must be set by then.
    settings.version = VersionFromText(ReadLauncherSetting(L"jogo", L"versao", kShortValue).value_or(L"asia"));
    ResolveRomPath();
    ReadPictureAndSoundSettings(
        [](const wchar_t* section, const wchar_t* key) { return ReadLauncherSetting(section, key, kShortValue); },
        settings);
}

// Hands the file test and the ini lookup to ResolveRomPathFor as callbacks. Paths are read with
// the large buffer, since kShortValue would cut them at 31 characters.
void ResolveRomPath() {
    RomPathLookups lookups;
    lookups.isRegularFile = [](const std::wstring& path) { return IsRegularFile(path.c_str()); };
    lookups.read = [](const wchar_t* section, const wchar_t* key) {
        return ReadLauncherSetting(section, key, kPathValue);
    };
    App().settings.romPath = ResolveRomPathFor(App().settings, lookups);
    ShowRomPath();
}

void SaveRomPath(HWND owner) {
    const LauncherSettings& settings = App().settings;
    // Only a path that would come back changed is told; other failed writes are not.
    bool notStored = StoreLauncherSettingExactly(L"roms", VersionOf(settings.version).iniValue, settings.romPath) ==
                     StoreResult::NotStoredAsGiven;
    // Version 0 keeps its path under a second key as well; |= keeps a bad result of the first
    // store when the second succeeds.
    if (settings.version == 0) {
        notStored |= StoreLauncherSettingExactly(L"jogo", L"rom", settings.romPath) == StoreResult::NotStoredAsGiven;
    }
    ShowRomPath();
    if (notStored) {
        MessageBoxW(owner,
                    L"O arquivo vale nesta sess\u00E3o, mas o nome do caminho n\u00E3o p\u00F4de ser guardado "
                    L"como est\u00E1 em launcher.ini.",
                    L"ROM do jogo", MB_ICONWARNING);
    }
}

void ChooseRomFile(HWND owner) {
    std::vector<wchar_t> file(32768, L'\0');
    // Label and pattern pairs, each ended by a null; the literal's own terminator adds the extra
    // null that ends the list.
    static const wchar_t kFilter[] = L"ROM do jogo (*.zip)\0*.zip\0Todos os arquivos\0*.*\0";
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = VersionOf(App().settings.version).romDialogTitle;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    // Cancelling and a dialog error both return zero, and the current path stays as it was.
    if (!GetOpenFileNameW(&dialog)) return;
    App().settings.romPath = file.data();
    SaveRomPath(owner);
}

void ApplyImageSettings(ImageSave save) {
    LauncherApp& app = App();
    const int brightness = port::ClampBrightness(app.settings.brightness);
    const int contrast = port::ClampContrast(app.settings.contrast);
    app.preview.SetAdjustment(brightness, contrast);
    if (app.mainWindow) {
        // The same rectangle that PaintTitleArt fills as the preview panel, so the two must change
        // together.
        const RECT panel = {602, 190, 890, 594};
        InvalidateRect(app.mainWindow, &panel, FALSE);
    }
    const MainControls& controls = app.controls;
    // Slider position is brightness plus 50, so -20 puts the thumb at 30; contrast is used
    // unshifted.
    if (controls.brightnessSlider) SendMessageW(controls.brightnessSlider, TBM_SETPOS, TRUE, brightness + 50);
    if (controls.contrastSlider) SendMessageW(controls.contrastSlider, TBM_SETPOS, TRUE, contrast);
    if (controls.brightnessLabel) SetWindowTextW(controls.brightnessLabel, (DecimalText(brightness) + L" %").c_str());
    if (controls.contrastLabel) SetWindowTextW(controls.contrastLabel, (DecimalText(contrast) + L" %").c_str());
    if (save == ImageSave::None) return;

    // The second write is made even when the first failed.
    const bool brightnessOk = WriteLauncherSetting(L"video", L"brightness", DecimalText(app.settings.brightness));
    const bool contrastOk = WriteLauncherSetting(L"video", L"contrast", DecimalText(app.settings.contrast));
    if (brightnessOk && contrastOk) return;
    if (save == ImageSave::Report) {
        ReportImageFailure();
    } else {
        app.imageWriteFailurePending = true;
    }
}

void ReportCollectedImageFailure() {
    if (!App().imageWriteFailurePending) return;
    // Cleared before the box opens, because MessageBoxW runs its own message loop and a call
    // arriving during it would tell the failure again.
    App().imageWriteFailurePending = false;
    ReportImageFailure();
}

}  // namespace launcher
