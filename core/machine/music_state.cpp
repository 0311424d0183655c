/*
 * Turns each sound command into a small record of playback state: a song number, a frame count and
 * two gains with their fades. BuildSongTable has to run first, since OnSoundCommand ignores song
 * numbers the table has not marked valid. OnSoundCommand sets gains and signed fade steps but
 * moves nothing over time; Advance applies the steps, so its call rate sets the fade speed. In
 * both fades a step of 0 means that none is running.
 */
#include "core/machine/music_state.h"

#include <cstdio>

#include "core/base/env.h"

namespace quillmar {

namespace {

constexpr uint32_t kSongTag = SectionTag("SONG");
constexpr uint32_t kUnitGain = 0x10000;

enum : uint8_t {
    kStopAll = 0x00,
    kStopMusic = 0x05,
    kMusicFadeIn = 0x06,
    kMusicFadeOut = 0x07,
    kMasterFadeIn = 0x0C,
    kMasterFadeOut = 0x0D,
};

bool SoundtrackLogOn() {
    // The static is set on the first call, so later changes to the environment have no effect.
    static const bool on = EnvValue("QUILLMAR_SOUNDTRACK_LOG") != nullptr;
    return on;
}

// The sound program's fade speed scaled by 1.048 (its updates run a little
// faster than our frames), truncated; exact in integers.
int32_t FadeStep(const uint8_t* command) {
    const uint32_t speed = (uint32_t(command[3]) << 8) | command[4];
    // Speed 0x0100 gives 256 * 1048 / 1000 = 268; even 0xFFFF stays within 32 bits before the
    // division.
    const int32_t step = int32_t(speed * 1048u / 1000u);
    // At least 1, because a step of 0 would read as no fade.
    return step < 1 ? 1 : step;
}

void Trace(uint64_t frame, const char* word, const uint8_t* command) {
    std::fprintf(stderr, "soundtrack: frame %llu %s %02X%02X %02X%02X%02X\n", (unsigned long long)frame, word,
                 command[0], command[1], command[2], command[3], command[4]);
}

}  // namespace

void MusicState::ResetScalars() {
    song = -1;
    startCount = 0;
    framesSinceStart = 0;
    musicGain = kUnitGain;
    musicFadeStep = 0;
    musicFadeTarget = kUnitGain;
    masterGain = kUnitGain;
    masterFadeStep = 0;
}

void MusicState::OnSoundCommand(uint8_t* command, uint64_t frame) {
    if (command[0] == 0xFF) {
        if (SoundtrackLogOn()) Trace(frame, "command", command);
        switch (command[1]) {
            case kStopAll:
                masterGain = kUnitGain;
                masterFadeStep = 0;
                song = -1;
                break;
            case kStopMusic: song = -1; break;
            case kMusicFadeIn:
            case kMusicFadeOut: {
                const bool in = command[1] == kMusicFadeIn;
                // A fade that interrupts another carries on from the present gain; only a fresh
                // one starts at silence or full gain.
                if (musicFadeStep == 0) musicGain = in ? 0 : kUnitGain;
                // 0x81 drops its low bit and gives 0x80 * 256 = 0x8000, half gain; 0xFE and 0xFF
                // both mean full gain.
                musicFadeTarget = command[2] >= 0xFE ? kUnitGain : uint32_t(command[2] & 0xFE) * 256;
                musicFadeStep = in ? FadeStep(command) : -FadeStep(command);
                break;
            }
            case kMasterFadeIn:
            case kMasterFadeOut: {
                const bool in = command[1] == kMasterFadeIn;
                if (masterFadeStep == 0) masterGain = in ? 0 : kUnitGain;
                masterFadeStep = in ? FadeStep(command) : -FadeStep(command);
                break;
            }
            default: break;
        }
        return;
    }

    const uint32_t n = (uint32_t(command[0]) << 8) | command[1];
    if (!IsValidSong(n)) return;
    const bool replaced = IsReplaced(n);
    // Traced before the rewrite below, so the log shows the game's own bytes.
    if (SoundtrackLogOn()) Trace(frame, replaced ? "music (file)" : "music", command);
    if (!replaced) {
        song = -1;  // the board plays it itself
        return;
    }
    // Counts a repeat of the same song too, which the song number alone would not show.
    startCount += 1;
    song = int32_t(n);
    framesSinceStart = 0;
    musicGain = kUnitGain;
    musicFadeStep = 0;
    musicFadeTarget = kUnitGain;
    // The board stops its own music instead; byte 15 keeps the game's value so
    // the sound side still sees a completed command.
    command[0] = 0xFF;
    command[1] = kStopMusic;
    for (int i = 2; i <= 14; ++i) command[i] = 0;
}

void MusicState::Advance() {
    if (song >= 0) framesSinceStart += 1;
    if (musicFadeStep != 0) {
        // Signed 64-bit, so a step below zero compares correctly with the target instead of
        // wrapping.
        const int64_t g = int64_t(musicGain) + musicFadeStep;
        const int64_t target = musicFadeTarget;
        if ((musicFadeStep < 0 && g <= target) || (musicFadeStep > 0 && g >= target)) {
            musicGain = musicFadeTarget;
            musicFadeStep = 0;
        } else {
            musicGain = uint32_t(g);
        }
    }
    if (masterFadeStep != 0) {
        int64_t g = int64_t(masterGain) + masterFadeStep;
        if (g < 0) g = 0;
        if (g > kUnitGain) g = kUnitGain;
        masterGain = uint32_t(g);
        // Only full gain ends this fade. At 0 the negative step stays set, so another fade-out
        // command continues from silence instead of jumping back to full gain.
        if (masterGain == kUnitGain) masterFadeStep = 0;
    }
}

void MusicState::BuildSongTable(const uint8_t* rom, uint64_t romSize, uint32_t tableOffset, uint32_t count) {
    validSongs.assign(count, false);
    songList.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t p = uint64_t(tableOffset) + 4ull * i;
        // Only three bytes of an entry are read, so the last one may lack its fourth. Entries
        // after the cut stay invalid.
        if (p + 3 > romSize) break;  // the table is cut at the region's end
        const uint32_t s = (uint32_t(rom[p]) << 16) | (uint32_t(rom[p + 1]) << 8) | rom[p + 2];
        // The range check must come before rom[s] is read; offset 0 counts as an empty entry.
        if (s != 0 && s < romSize && rom[s] == 0) {
            validSongs[i] = true;
            songList.push_back(uint16_t(i));
        }
    }
}

void MusicState::Serialize(StateStream& stream) {
    // The order of these calls is the section's layout, so reordering them breaks states already
    // saved.
    stream.Tag(kSongTag);
    stream.Value(song);
    stream.Value(startCount);
    stream.Value(framesSinceStart);
    stream.Value(musicGain);
    stream.Value(musicFadeStep);
    stream.Value(musicFadeTarget);
    stream.Value(masterGain);
    stream.Value(masterFadeStep);
}

}  // namespace quillmar
