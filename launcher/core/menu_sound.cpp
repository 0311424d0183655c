/*
 * Synthesizes the menu sounds as complete WAV images in memory: a 44-byte header followed by
 * 16-bit mono samples. The kind sets the length and the pitch curve, and the volume scales the
 * amplitude.
 */
#include "launcher/core/menu_sound.h"

#include <algorithm>
#include <cmath>

#include "port/settings/wav_header.h"

namespace launcher {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Progress runs from 0 at the start to just under 1 at the last sample, so Focus glides up from
// 780 towards 1100 Hz.
double Frequency(MenuSoundKind kind, double progress) {
    switch (kind) {
        case MenuSoundKind::Focus: return 780.0 + 320.0 * progress;
        case MenuSoundKind::Click: return progress < 0.45 ? 660.0 : 990.0;
        case MenuSoundKind::Back: return 660.0 - 320.0 * progress;
        case MenuSoundKind::Launch: return progress < 0.3 ? 440.0 : (progress < 0.6 ? 660.0 : 880.0);
    }
    return 0.0;
}

// Low byte first, as WAV data requires: 0x1234 is stored as 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

double MenuSoundDuration(MenuSoundKind kind) {
    switch (kind) {
        case MenuSoundKind::Focus: return 0.045;
        case MenuSoundKind::Click: return 0.12;
        case MenuSoundKind::Back: return 0.09;
        case MenuSoundKind::Launch: return 0.32;
    }
    return 0.0;
}

int MenuSoundSampleCount(MenuSoundKind kind) { return static_cast<int>(MenuSoundDuration(kind) * kMenuSoundRate); }

MenuSound SynthesizeMenuSound(MenuSoundKind kind, int volume) {
    const double d = MenuSoundDuration(kind);
    const std::uint32_t n = static_cast<std::uint32_t>(MenuSoundSampleCount(kind));
    // Volume 100 gives a gain of 0.3. The wave stays within 1.15 * 0.85 = 0.9775, so samples stay
    // below about 9609 and fit 16 bits.
    const double gain = std::clamp(volume, 0, 100) * 0.003;

    MenuSound sound;
    std::vector<std::uint8_t>& out = sound.bytes;
    std::uint8_t header[44];
    port::WavHeader(header, 1, 1, kMenuSoundRate, 16, 2 * n);  // PCM, mono
    out.reserve(sizeof header + 2 * n);
    out.assign(header, header + sizeof header);

    // Summing the phase keeps the wave continuous where the pitch jumps, as in Click at 0.45.
    double phase = 0.0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double t = i / static_cast<double>(kMenuSoundRate);
        const double m = t / d;
        // The phase advances first, so the first sample already holds one step.
        phase += Frequency(kind, m) * kTwoPi / kMenuSoundRate;
        const double wave = (0.15 * std::sin(2.0 * phase) + std::sin(phase)) * 0.85;
        // The last 18 ms fade out and the first 4 ms fade in, which avoids clicks at the ends; the
        // first sample is 0.
        const double release = std::min((d - t) / 0.018, 1.0);
        const double attack = std::min(t / 0.004, 1.0);
        const long sample = std::lround(release * attack * (1.0 - 0.5 * m) * wave * gain * 32767.0);
        Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(sample)));
    }
    return sound;
}

}  // namespace launcher
