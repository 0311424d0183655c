#pragma once
// The synthetic set's sound program image: the Z80 program of our own that
// does a few of the native driver's commands as the driver does them
// (driver_mirror.z80), with the tables both read put in by the sound ROM
// builder. Every song number the set's 68000 program posts finds an entry:
// the two songs the custom soundtrack knows, short notes played by voice
// effects (the set's audible sound), ADPCM voices, and empty entries.
#include <cstdint>
#include <vector>

#include "tests/driver/sound_rom_builder.h"
#include "tests/testset/song_table.h"

namespace quillmar::test {

// The song table's header lies just before its first entry.
inline constexpr uint32_t kTestSetSongHeader = kTestSetSongTable - 5;
inline constexpr uint32_t kTestSetSampleTable = 0x4A00;

// Rates of notes 60-71 for the samples' 64-byte period at the DSP's
// 24,038 samples a second (0x1000 = one sample a sample): A is 440 Hz.
inline constexpr uint16_t kOctaveRates[12] = {2853, 3023, 3203, 3393, 3595, 3808, 4035, 4275, 4529, 4798, 5084, 5386};

// The Z80 program's image (at most 32 KB) grown to 32 KB with 0xFF, its tables in.
inline std::vector<uint8_t> SetSoundImage(std::vector<uint8_t> program) {
    program.resize(0x8000, 0xFF);
    SoundRomBuilder b(std::move(program));
    b.DspList({{0xDA, 0x0000},
               {0xDB, 0x0000},
               {0xDC, 0x0010},
               {0xDD, 0x0010},
               {0xDE, 0x0000},
               {0xDF, 0x0000},
               {0xE0, 0x0000},
               {0xE1, 0x0000},
               {0xE2, 0x0000},
               {0xE3, 0x0000}});

    // Pitch: octave shift and first note of each octave, the rate of each
    // note, and a fine step per 1/256 of a semitone (about 6% of a semitone's
    // rate over the row, before the octave's shift).
    for (uint32_t n = 0; n < 108; ++n) {
        const uint32_t octave = n / 12, rate = kOctaveRates[n % 12];
        b.Byte(known_sound::kNoteShift + n, uint8_t(octave));
        b.Word(known_sound::kNoteRate + 2 * n, uint16_t(octave >= 5 ? rate << (octave - 5) : rate >> (5 - octave)));
    }
    for (uint32_t octave = 0; octave < 9; ++octave)
        b.Byte(known_sound::kOctaveFirstNote + octave, uint8_t(12 * octave));
    for (uint32_t row = 0; row < 12; ++row) {
        for (uint32_t x = 0; x < 256; ++x)
            b.Byte(known_sound::kFineRate + 256 * row + x, uint8_t(kOctaveRates[row] * x / 137680));
    }

    // Volumes: the effect volume offset 64 picks expression word 0, a unit gain.
    b.TableEntry(known_sound::kVolumes, 1, 0x0C00);
    b.TableEntry(known_sound::kVolumes, 2, 0x0800);
    b.TableEntry(known_sound::kVolumes, 3, 0x2000);
    b.TableEntry(known_sound::kExpression, 0, 0x0100);

    // Samples: a sine (bank 0) and a saw (bank 1), each looping over 16
    // periods; two ADPCM stretches of 200 and 64 bytes.
    b.SampleTable(kTestSetSampleTable);
    b.Sample(0, 0x00, 0x0000, 0x0000, 0x0400, 60);
    b.Sample(1, 0x01, 0x0000, 0x0000, 0x0400, 60);
    b.AdpcmSample(8, 0x00, 0x1000, 0x10C8);
    b.AdpcmSample(9, 0x00, 0x2000, 0x2040);

    // The two songs: music channels 0-3 that set the tempo, wait and end.
    const uint32_t title = b.SequenceHeader(
        0x00,
        {{0, {0xC1, 0x01, 0x00, 0x40, 0xC1, 0x01, 0x00, 0x40}}, {1, {0x30, 0xC1, 0x01, 0x00, 0x60}}, {3, {0x7F}}});
    const uint32_t stage = b.SequenceHeader(0x00, {{0, {0xC1, 0x00, 0x80, 0x20, 0xC1, 0x02, 0x00, 0x40}}, {2, {0x50}}});
    // Voice effects on voices 4-15, clear of the songs' channels: a
    // pentatonic run on the sine, then on the saw.
    static const uint8_t kNotes[12] = {60, 62, 64, 67, 69, 72, 74, 76, 79, 81, 84, 86};
    std::vector<uint32_t> notes;
    for (uint32_t v = 0; v < 24; ++v) {
        const uint8_t voice = uint8_t(4 + v % 12), sample = uint8_t(v / 12);
        notes.push_back(b.Place({uint8_t(0x80 + voice), 0x10, 0x00, 24, 0x00, 0x00, uint8_t(1 + v % 2), 0x00, sample,
                                 kNotes[v % 12], uint8_t(v % 3 == 2 ? 0xF0 : 0x00)}));
    }
    const uint32_t adpcm[3] = {b.Place({0x90, 0x05, 0x03, 0x00, 0x08}), b.Place({0x91, 0x05, 0x02, 0x00, 0x09}),
                               b.Place({0x92, 0x03, 0x02, 0x00, 0x08})};

    std::vector<uint32_t> headers(kTestSetSongCount, 0);
    for (uint32_t i = 0; i < kTestSetSongCount; ++i) {
        if (i == kTestSetFirstSong)
            headers[i] = title;
        else if (i == kTestSetSecondSong)
            headers[i] = stage;
        else if (i % 4 == 1 || i % 4 == 2)
            headers[i] = notes[i % 24];
        else if (i % 4 == 3)
            headers[i] = adpcm[i % 3];
    }
    b.SongTable(kTestSetSongHeader, 0, 64, headers);
    return b.rom;
}

}  // namespace quillmar::test
