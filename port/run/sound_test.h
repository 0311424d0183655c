#pragma once
// Two headless tests of the board's sound side that need no help from the
// game. The sound test fills the sound program's song table with made-up
// music, effects, voices and ADPCM sounds and posts a command every N frames;
// the music test plays each song of the song list for a while and says how
// long it made a sound. Both post into the command slot of the shared RAM
// directly, where the 68000 program would.
#include <cstdint>
#include <vector>

#include "core/machine/machine.h"

namespace port {

// The made-up data's generator: Knuth's MMIX linear congruential step; each
// draw is the top 31 bits of the new state.
struct TestDraws {
    uint64_t state = 0;
    uint32_t Next() {
        state = state * 0x5851F42D4C957F2Dull + 0x14057B7EF767814Full;
        return uint32_t(state >> 33);
    }
};

// After every frame while the seed is not 0. z80Rom is the loaded set's sound
// program, which the board reads in place. state 0 means the test has not
// started yet. When a table the test needs lies outside the image it says so
// in one line and switches itself off by setting seed to 0.
void SoundTestStep(quillmar::Machine& machine, std::vector<uint8_t>& z80Rom, uint64_t& seed, int32_t period,
                   uint64_t& state, uint16_t& count);

// After every frame while frames is not 0: prints "music %02X: sound for ..."
// on standard output when a song has had its frames, and sets quit once every
// song of the list has been started and heard. index: songs of the list
// started so far; start: board frame at which the current song began (0
// none); lastSound: the last board frame in which it was loud.
void MusicTestStep(quillmar::Machine& machine, int32_t frames, uint64_t& index, uint64_t& start, uint64_t& lastSound,
                   uint8_t& quit);

}  // namespace port
