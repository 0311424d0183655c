/*
 * Creates the main window's child controls at fixed client coordinates and fills them from the
 * settings, which must be loaded by then. Handles that later code needs are kept in
 * App().controls; the rest is recognized by control id. Filling a control by message sends no
 * change notification, so nothing is written or played while the window is being built.
 */
#include "launcher/win/main_controls.h"

#include <commctrl.h>

#include "launcher/win/launcher_app.h"
#include "launcher/win/theme.h"

namespace launcher {

namespace {

const wchar_t kHelpText[] =
    L"F8: temas (se livre). F11: tela cheia. Esc: op\u00E7\u00F5es.\r\n"
    L"Brilho e contraste tamb\u00E9m mudam no jogo aberto.\r\n"
    L"Treino: tempo infinito e reposi\u00E7\u00E3o de vida em repouso.";

HWND Slider(HWND parent, int x, int y, int width, int id, int low, int high, int position) {
    HWND slider = CreateChild(parent, TRACKBAR_CLASSW, L"", WS_TABSTOP, x, y, width, 36, id);
    // The range comes before the position, because a trackbar limits the position to its present
    // range, 0 to 100 at first: a contrast of 130 set too early would end as 100.
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    return slider;
}

}  // namespace

// Used at creation and again by OnMainSlider, so the volume label keeps one form.
std::wstring PercentText(int value) { return DecimalText(value) + L" %"; }

void CreateMainControls(HWND window) {
    LauncherApp& app = App();
    MainControls& c = app.controls;
    const LauncherSettings& s = app.settings;

    HWND versions =
        CreateChild(window, L"COMBOBOX", L"", WS_TABSTOP | CBS_DROPDOWNLIST, 638, 122, 250, 120, kVersionList);
    // Entries follow the order of kVersions, so the index of an entry is the version number that
    // OnVersionChange reads back. The theme list works the same way with kThemes.
    for (const VersionInfo& version : kVersions)
        SendMessageW(versions, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(version.listText));
    SendMessageW(versions, CB_SETCURSEL, s.version, 0);

    // Id 0 matches no case in OnMainCommand, so whatever the labels and the path field report is
    // ignored.
    CreateChild(window, L"STATIC", L"SEU JOGO", 0, 24, 184, 550, 24, 0);
    c.pathField =
        CreateChild(window, L"EDIT", s.romPath.c_str(), WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 24, 211, 424, 32, 0);
    CreateChild(window, L"BUTTON", L"Escolher ZIP", WS_TABSTOP | BS_PUSHBUTTON, 460, 211, 114, 32, kChooseZip);

    CreateChild(window, L"STATIC", L"Tema da tela", 0, 24, 270, 160, 26, 0);
    HWND themes = CreateChild(window, L"COMBOBOX", L"", WS_TABSTOP | CBS_DROPDOWNLIST, 200, 264, 374, 160, kThemeList);
    for (const ThemeInfo& theme : kThemes)
        SendMessageW(themes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(theme.listText));
    SendMessageW(themes, CB_SETCURSEL, s.theme, 0);

    CreateChild(window, L"STATIC", L"Brilho da imagem", 0, 24, 316, 160, 26, 0);
    // The opposite of the shift in OnMainSlider: a brightness of -30 puts the slider at 20.
    c.brightnessSlider = Slider(window, 200, 308, 270, kBrightness, 0, 100, s.brightness + 50);
    c.brightnessLabel = CreateChild(window, L"STATIC", L"", 0, 494, 316, 80, 26, 0);
    CreateChild(window, L"STATIC", L"Contraste", 0, 24, 360, 160, 26, 0);
    c.contrastSlider = Slider(window, 200, 352, 270, kContrast, 50, 150, s.contrast);
    c.contrastLabel = CreateChild(window, L"STATIC", L"", 0, 494, 360, 80, 26, 0);
    CreateChild(window, L"BUTTON", L"Restaurar imagem", WS_TABSTOP | BS_PUSHBUTTON, 200, 400, 210, 34, kResetImage);

    CreateChild(window, L"BUTTON", L"JOGAR", WS_TABSTOP | BS_DEFPUSHBUTTON, 24, 466, 174, 52, kPlay);
    CreateChild(window, L"BUTTON", L"Treino", WS_TABSTOP | BS_PUSHBUTTON, 212, 466, 174, 52, kTraining);
    CreateChild(window, L"BUTTON", L"Controles", WS_TABSTOP | BS_PUSHBUTTON, 400, 466, 174, 52, kControls);
    CreateChild(window, L"STATIC", kHelpText, 0, 24, 530, 550, 72, 0);

    HWND sounds =
        CreateChild(window, L"BUTTON", L"Sons do menu", WS_TABSTOP | BS_AUTOCHECKBOX, 24, 623, 190, 30, kSoundsBox);
    SendMessageW(sounds, BM_SETCHECK, s.soundsOn ? BST_CHECKED : BST_UNCHECKED, 0);
    CreateChild(window, L"STATIC", L"Volume", 0, 230, 626, 70, 26, 0);
    c.volumeSlider = Slider(window, 310, 618, 220, kVolume, 0, 100, s.volume);
    c.volumeLabel = CreateChild(window, L"STATIC", PercentText(s.volume).c_str(), 0, 552, 626, 80, 26, 0);
    // Left without text here; ReloadPreviews, which WM_CREATE calls next, sets the caption and
    // disables the button when there is nothing to play.
    c.pauseButton = CreateChild(window, L"BUTTON", L"", WS_TABSTOP | BS_PUSHBUTTON, 620, 552, 252, 34, kPauseButton);
}

}  // namespace launcher
