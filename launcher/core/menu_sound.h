// The launcher's four short feedback sounds, made in memory as complete WAV
// files with the volume baked into the samples.
#pragma once

#include <cstdint>
#include <vector>

namespace launcher {

enum class MenuSoundKind : int { Focus = 0, Click = 1, Back = 2, Launch = 3 };

constexpr int kMenuSoundRate = 22050;

// The bytes of one complete mono 16-bit WAV file.
struct MenuSound {
    std::vector<std::uint8_t> bytes;
};

double MenuSoundDuration(MenuSoundKind kind);
int MenuSoundSampleCount(MenuSoundKind kind);

MenuSound SynthesizeMenuSound(MenuSoundKind kind, int volume);

}  // namespace launcher
