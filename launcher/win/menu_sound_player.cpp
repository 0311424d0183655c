/*
 * Makes the menu clips at the set volume and plays them from memory without waiting. Windows reads
 * the bytes in App().sounds while a clip plays, so playing must stop before they are replaced.
 */
#include "launcher/win/menu_sound_player.h"

#include <windows.h>
#include <mmsystem.h>

#include "launcher/win/launcher_app.h"

namespace launcher {

void StopMenuSound() { PlaySoundW(nullptr, nullptr, 0); }

void RebuildMenuSounds() {
    // The clip being played is about to be replaced.
    StopMenuSound();
    LauncherApp& app = App();
    for (int kind = 0; kind < 4; ++kind) {
        app.sounds[kind] = SynthesizeMenuSound(static_cast<MenuSoundKind>(kind), app.settings.volume);
    }
}

void PlayMenuSound(MenuSoundKind kind) {
    LauncherApp& app = App();
    if (!app.settings.soundsOn || app.settings.volume <= 0) return;
    const MenuSound& clip = app.sounds[static_cast<int>(kind)];
    if (clip.bytes.empty()) return;
    // SND_NODEFAULT keeps Windows from playing its own default sound when the clip cannot be
    // played.
    PlaySoundW(reinterpret_cast<LPCWSTR>(clip.bytes.data()), nullptr, SND_MEMORY | SND_NODEFAULT | SND_ASYNC);
}

}  // namespace launcher
