#pragma once
// Builds Z80 sound program images for the native driver: the identification
// text, the DSP start-up list, the song table, sample table, instrument banks,
// the word tables and sequence data, each at the place the driver reads it.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "sound/driver/known_sound_program.h"

namespace quillmar::test {

inline constexpr char kTestSoundId[] = "DRIVER TEST PROGRAM 1997-03-1";  // 29 bytes

struct SoundRomBuilder {
    std::vector<uint8_t> rom;
    uint32_t cursor = 0x5000;  // where Place() puts the next block of data

    explicit SoundRomBuilder(uint32_t size = 0x8000, const char* id = kTestSoundId) : rom(size, 0) {
        std::memcpy(&rom[known_sound::kIdOffset], id, known_sound::kIdLength);
    }
    // An image that already holds a program: the tables go into it.
    explicit SoundRomBuilder(std::vector<uint8_t> image) : rom(std::move(image)) {}

    void Byte(uint32_t at, uint8_t v) { rom.at(at) = v; }
    void Word(uint32_t at, uint16_t v) { Byte(at, uint8_t(v)), Byte(at + 1, uint8_t(v >> 8)); }
    void BigWord(uint32_t at, uint16_t v) { Byte(at, uint8_t(v >> 8)), Byte(at + 1, uint8_t(v)); }
    void Bytes(uint32_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) Byte(at++, b);
    }
    void Bytes(uint32_t at, const std::vector<uint8_t>& bytes) {
        for (uint8_t b : bytes) Byte(at++, b);
    }
    // Data placed at the cursor; returns its offset.
    uint32_t Place(const std::vector<uint8_t>& bytes) {
        const uint32_t at = cursor;
        Bytes(at, bytes);
        cursor += uint32_t(bytes.size());
        return at;
    }

    // (register, data) pairs; the list's end marker is the caller's.
    void DspList(std::initializer_list<std::pair<uint8_t, uint16_t>> entries) {
        uint32_t i = 0;
        for (auto [reg, data] : entries) {
            Byte(known_sound::kDspRegisters + i, reg);
            Word(known_sound::kDspData + 2 * i, data);
            ++i;
        }
    }
    // Header at `at`: count, volume offsets, then one entry per sound header.
    void SongTable(uint32_t at, uint8_t musicVolumeOffset, uint8_t effectVolumeOffset,
                   const std::vector<uint32_t>& headers) {
        Word(known_sound::kSongTablePointer, uint16_t(at));
        BigWord(at, uint16_t(headers.size()));
        Byte(at + 2, musicVolumeOffset);
        Byte(at + 3, effectVolumeOffset);
        for (size_t i = 0; i < headers.size(); ++i) {
            const uint32_t e = at + 5 + 4 * uint32_t(i);
            Bytes(e, {uint8_t(headers[i] >> 16), uint8_t(headers[i] >> 8), uint8_t(headers[i])});
        }
    }
    // A music or sequence effect header: type, then 16 relative channel starts
    // (0: unused); the sequences follow it, each closed by an 0xFF so that a
    // final wait ends there. Returns the header's offset.
    uint32_t SequenceHeader(uint8_t type, const std::vector<std::pair<int, std::vector<uint8_t>>>& channels) {
        const uint32_t h = cursor;
        std::vector<uint8_t> block(33, 0);
        block[0] = type;
        for (const auto& [k, data] : channels) {
            const uint32_t rel = uint32_t(block.size());
            block[1 + 2 * k] = uint8_t(rel >> 8);
            block[2 + 2 * k] = uint8_t(rel);
            block.insert(block.end(), data.begin(), data.end());
            block.push_back(0xFF);
        }
        Place(block);
        return h;
    }
    void SampleTable(uint32_t at) { Word(known_sound::kSampleTablePointer, uint16_t(at)); }
    // Entry n of the sample table as the sample voices read it.
    void Sample(uint32_t n, uint8_t bank, uint16_t start, uint16_t loop, uint16_t end, uint8_t key) {
        const uint32_t e = (TableAt(known_sound::kSampleTablePointer) + 8 * n) & 0xFFFF;
        Byte(e, bank), Word(e + 1, start), Word(e + 3, loop), Word(e + 5, end), Byte(e + 7, key);
    }
    // Entry n of the sample table as the ADPCM voices read it.
    void AdpcmSample(uint32_t n, uint8_t bank, uint16_t start, uint16_t end) {
        const uint32_t e = (TableAt(known_sound::kSampleTablePointer) + 8 * n) & 0xFFFF;
        Byte(e, bank), Word(e + 2, start), Word(e + 4, end);
    }
    void Bank(uint32_t index, uint32_t at) { Word(known_sound::kBankTable + 2 * index, uint16_t(at)); }
    void Instrument(uint32_t bank, uint32_t n, uint16_t sampleWord, uint8_t fineTune, uint8_t attack, uint8_t decay,
                    uint8_t sustainLevel, uint8_t sustainDecay, uint8_t release) {
        const uint32_t e = TableAt(known_sound::kBankTable + 2 * bank) + 8 * n;
        Word(e, sampleWord);
        Bytes(e + 2, {fineTune, attack, decay, sustainLevel, sustainDecay, release});
    }
    // Word index i of a word table.
    void TableEntry(uint32_t table, uint32_t index, uint16_t v) { Word(table + 2 * index, v); }
    uint32_t TableAt(uint32_t pointer) const { return uint32_t(rom.at(pointer) | rom.at(pointer + 1) << 8); }
};

}  // namespace quillmar::test
