#pragma once
// Follows the sound commands the game's 68000 program hands to the sound side:
// which song a file plays in place of the board's, since when, and how loud the
// game wants its music. The custom soundtrack reads this record each frame.
#include <cstdint>
#include <vector>

#include "core/base/state_stream.h"

namespace quillmar {

struct MusicState {
    // The first eight fields (32 bytes) are the section SONG.
    int32_t song = -1;  // song played from a file; -1 none
    uint32_t startCount = 0;
    uint32_t framesSinceStart = 0;
    uint32_t musicGain = 0x10000;  // 16.16
    int32_t musicFadeStep = 0;
    uint32_t musicFadeTarget = 0x10000;
    uint32_t masterGain = 0x10000;  // 16.16
    int32_t masterFadeStep = 0;

    // These describe the sound program and the player's choice; resets and
    // state loads leave them alone.
    std::vector<bool> validSongs;     // one bit per song-table entry
    std::vector<bool> replacedSongs;  // one bit per song number: a file replaces it
    std::vector<uint16_t> songList;   // the valid song numbers in table order

    // Song -1, counters 0, unit gains, no fades.
    void ResetScalars();

    // The game completed the 16-byte command slot; a replaced song's command is
    // rewritten into the board's stop-music command.
    void OnSoundCommand(uint8_t* command, uint64_t frame);

    // Once a frame, after its last line: counts the song's frames, runs the fades.
    void Advance();

    // Reads the sound program's song table: 4-byte entries whose first three
    // bytes are a big-endian offset of a sequence that starts with a 0 byte.
    void BuildSongTable(const uint8_t* rom, uint64_t romSize, uint32_t tableOffset, uint32_t count);

    // The section SONG: tag, then the eight scalars.
    void Serialize(StateStream& stream);

    bool IsValidSong(uint32_t n) const { return n < validSongs.size() && validSongs[n]; }
    bool IsReplaced(uint32_t n) const { return n < replacedSongs.size() && replacedSongs[n]; }
};

}  // namespace quillmar
