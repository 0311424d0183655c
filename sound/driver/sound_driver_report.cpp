// The driver's side of the sound check's report.
#include <cstdio>

#include "sound/driver/sound_driver.h"

namespace quillmar {

// Prints the three ADPCM voices to stderr, whatever the argument, and then the effect and music
// channels that share the given voice number. It only reads the state block, so it can be called
// between passes without changing playback.
void SoundDriver::PrintChannel(uint32_t channel) {
    for (uint32_t k = 0; k < 3; ++k) {
        const AdpcmVoice& v = state.adpcm[k];
        // Signed steps and speeds are cast to unsigned first; otherwise a step of -1 would print
        // as FFFFFFFF instead of FF.
        std::fprintf(stderr,
                     "  driver ADPCM %d: starting %02X repeats %02X priority %02X left %04X length %04X volume %04X "
                     "bank %02X start %04X end %04X pan mode %02X at %04X step %02X target %02X speed %04X %04X "
                     "delay %u\n",
                     int(k), v.starting, v.repeats, v.priority, v.left, v.length, v.volume, v.bank, v.start, v.end,
                     v.pan.mode, v.pan.position, uint8_t(v.pan.step), v.pan.target, uint16_t(v.pan.speed),
                     uint16_t(v.pan.speed2), unsigned(v.pan.delay));
    }
    // Numbers past 15 wrap, so 18 reports voice 2 and the arrays are not overrun.
    const uint32_t n = channel & 15;
    for (int music = 0; music < 2; ++music) {
        const SoundChannel& c = music ? state.music[n] : state.effects[n];
        std::fprintf(stderr,
                     "  driver %s %u: state %02X priority %02X time %08X gate %08X place %06X flags %02X pan mode %02X "
                     "at %04X step %02X target %02X speed %04X %04X delay %u envelope %u level %04X volume %04X "
                     "stereo %02X\n",
                     music ? "music" : "effect", n, c.state, c.priority, c.time, c.gate, c.place, c.flags, c.pan.mode,
                     c.pan.position, uint8_t(c.pan.step), c.pan.target, uint16_t(c.pan.speed), uint16_t(c.pan.speed2),
                     unsigned(c.pan.delay), unsigned(c.envelope), c.level, c.volume, state.stereo);
    }
}

}  // namespace quillmar
