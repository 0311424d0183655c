/*
 * Turns notifications of the main window's controls into changes of the shared settings, and
 * applies them to the sounds, the preview, the title art and the stored settings. Sliders come in
 * through OnMainSlider and are told apart by window handle; buttons, the box and the lists come in
 * through OnMainCommand, by id and notification code. The value in memory changes before it is
 * written, so a failed write leaves the choice in force for this run.
 */
#include "launcher/win/main_commands.h"

#include <commctrl.h>

#include "launcher/win/controls_window.h"
#include "launcher/win/game_launch.h"
#include "launcher/win/launcher_app.h"
#include "launcher/win/main_controls.h"
#include "launcher/win/menu_sound_player.h"
#include "launcher/win/profile_store.h"
#include "launcher/win/settings_window.h"

namespace launcher {

namespace {

void OnThemeChange(HWND window, HWND list) {
    LauncherApp& app = App();
    int selection = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
    PlayMenuSound(MenuSoundKind::Click);
    // CB_GETCURSEL gives -1 when nothing is selected. That, or an index above 3, becomes 0, so
    // ThemeOf gets an index from 0 to 3.
    if (selection < 0 || selection > 3) selection = 0;
    app.settings.theme = selection;
    if (!WriteLauncherSetting(L"video", L"theme", ThemeOf(selection).value)) {
        MessageBoxW(window,
                    L"O tema vale nesta sess\u00E3o, mas n\u00E3o foi poss\u00EDvel guardar a escolha nesta pasta.",
                    L"Tema da tela", MB_ICONWARNING);
    }
}

void OnVersionChange(HWND window, HWND list) {
    LauncherApp& app = App();
    int selection = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
    // Anything but entry 1, a missing selection (-1) included, becomes version 0. This is set
    // first because ReloadPreviews picks its folder by it and the title art its label.
    app.settings.version = (selection == 1) ? 1 : 0;
    ResolveRomPath();
    ReloadPreviews();
    WriteLauncherSetting(L"jogo", L"versao", VersionOf(app.settings.version).iniValue);
    // The cached art carries the old version's label; invalidating alone would only copy it to the
    // screen again.
    DropCachedBackground();
    InvalidateRect(window, nullptr, FALSE);
    PlayMenuSound(MenuSoundKind::Click);
}

}  // namespace

void DropCachedBackground() {
    if (App().cachedBackground) DeleteObject(App().cachedBackground);
    App().cachedBackground = nullptr;
}

void OnMainSlider(HWND slider, int code) {
    LauncherApp& app = App();
    const MainControls& c = app.controls;
    const bool endOfDrag = code == TB_ENDTRACK;
    const int position = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    if (slider == c.volumeSlider) {
        // A drag can report the same position more than once, at its end for example; the clips
        // are made again only for a new value.
        if (position != app.settings.volume) {
            app.settings.volume = position;
            RebuildMenuSounds();
            SetWindowTextW(c.volumeLabel, PercentText(position).c_str());
            // Unlike the theme and the picture, a failed write of the volume, the
            // version or the sounds box is not told: the choice holds for this run.
            WriteLauncherSetting(L"interface", L"volume", DecimalText(position));
        }
    } else if (slider == c.brightnessSlider || slider == c.contrastSlider) {
        if (slider == c.brightnessSlider) {
            // The slider runs from 0 to 100 and brightness from -50 to 50: position 50 is 0,
            // position 20 is -30.
            app.settings.brightness = position - 50;
        } else {
            app.settings.contrast = position;
        }
        // Every notification is written, so a running game follows the drag; a
        // failure is told once, when the drag ends.
        ApplyImageSettings(ImageSave::Collect);
        if (endOfDrag) ReportCollectedImageFailure();
    } else {
        return;
    }
    // This comes after RebuildMenuSounds, so the click that ends a volume drag is heard at the new
    // volume.
    if (endOfDrag) PlayMenuSound(MenuSoundKind::Click);
}

void OnMainCommand(HWND window, int id, int code, HWND control) {
    LauncherApp& app = App();
    // Buttons act on a click only: an owner-drawn button reports the second click
    // of a double click as BN_DOUBLECLICKED, which must not start a second game.
    const bool clicked = code == BN_CLICKED;
    switch (id) {
        case kChooseZip:
            if (!clicked) return;
            PlayMenuSound(MenuSoundKind::Click);
            ChooseRomFile(window);
            return;
        case kPlay:
        case kTraining:
            if (clicked) LaunchGame(window, id == kTraining);
            return;
        case kControls:
            if (!clicked) return;
            PlayMenuSound(MenuSoundKind::Click);
            OpenControlsWindow(window);
            return;
        case kThemeList:
            if (code == CBN_SELCHANGE) OnThemeChange(window, control);
            return;
        case kResetImage:
            if (!clicked) return;
            app.settings.brightness = 0;
            app.settings.contrast = 100;
            ApplyImageSettings(ImageSave::Report);
            PlayMenuSound(MenuSoundKind::Back);
            return;
        case kSoundsBox:
            if (!clicked) return;
            // An automatic check box has already changed its mark when BN_CLICKED arrives, so this
            // reads the new state.
            app.settings.soundsOn = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
            WriteLauncherSetting(L"interface", L"sounds", app.settings.soundsOn ? L"1" : L"0");
            if (app.settings.soundsOn) {
                PlayMenuSound(MenuSoundKind::Click);
            } else {
                StopMenuSound();
            }
            return;
        case kPauseButton:
            if (!clicked) return;
            app.preview.TogglePause(app.controls.pauseButton);
            PlayMenuSound(MenuSoundKind::Click);
            // The caption under the preview also tells whether it is paused, and it is painted by
            // the window, not by the button.
            InvalidateRect(window, nullptr, FALSE);
            return;
        case kVersionList:
            if (code == CBN_SELCHANGE) OnVersionChange(window, control);
            return;
        default: return;
    }
}

}  // namespace launcher
