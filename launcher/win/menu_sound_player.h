// Playing the menu sounds from memory.
#pragma once

#include "launcher/core/menu_sound.h"

namespace launcher {

// Stops any sound, then makes the four clips at the current volume.
void RebuildMenuSounds();
// Plays a clip when sounds are on and the volume is above 0.
void PlayMenuSound(MenuSoundKind kind);
void StopMenuSound();

}  // namespace launcher
