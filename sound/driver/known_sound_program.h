#pragma once
// Everything that belongs to the one Z80 sound program the native driver
// implements: where it names itself, where its tables lie in its ROM, and the
// Z80 RAM places whose writes mark its steps for the sound check. A set whose
// program does not carry the identification text gets no driver, so none of
// these places is read from any other program.
#include <cstdint>

#include "sound/driver/shared_ram.h"

namespace quillmar::known_sound {

// Identification text: 29 bytes at 0x16 (its value comes from the set profile).
inline constexpr uint32_t kIdOffset = 0x16;
inline constexpr uint32_t kIdLength = 29;
inline constexpr uint32_t kMinimumSize = 0x8000;

// DSP start-up list: register numbers, then one data word per register.
inline constexpr uint32_t kDspRegisters = 0x00D5;
inline constexpr uint32_t kDspData = 0x00E1;
inline constexpr uint8_t kDspListEnd = 0xE3;
inline constexpr uint32_t kDspListMax = 12;

// Words naming the song table header, the sample table and the instrument banks.
inline constexpr uint32_t kSongTablePointer = 0x3FE0;
inline constexpr uint32_t kSampleTablePointer = 0x3FE2;
inline constexpr uint32_t kBankTable = 0x3FE4;

// Pitch tables.
inline constexpr uint32_t kNoteShift = 0x2183;
inline constexpr uint32_t kOctaveFirstNote = 0x21EF;
inline constexpr uint32_t kNoteRate = 0x21F8;
inline constexpr uint32_t kFineRate = 0x23A8;

// Word tables.
inline constexpr uint32_t kVolumes = 0x3685;
inline constexpr uint32_t kLevels = 0x3785;
inline constexpr uint32_t kExpression = 0x3885;
inline constexpr uint32_t kAttackRates = 0x3985;
inline constexpr uint32_t kDecayRates = 0x3A05;
inline constexpr uint32_t kLfoSpeeds = 0x3A85;
inline constexpr uint32_t kVibratoDepths = 0x3B85;
inline constexpr uint32_t kTremoloDepths = 0x3C85;
inline constexpr uint32_t kDetunes = 0x3D85;

// Z80 addresses the sound check watches (the program's own RAM use).
inline constexpr uint16_t kCommandSlotEnd =
    shared_ram::kZ80SharedBase + shared_ram::kSlotEnd;  // written 0xFF when taken
inline constexpr uint16_t kMusicStep = 0xF002;          // music updates pending, lowered by one per update
inline constexpr uint16_t kAdpcmStep = 0xF003;          // ADPCM updates pending, the same
inline constexpr uint16_t kStereoFlag = 0xF008;         // the program's copy of the stereo switch
inline constexpr uint16_t kCommandReadIndex = 0xF016;   // written once per command step
inline constexpr uint16_t kCommandRing = 0xF100;
inline constexpr uint16_t kChannelRecords = 0xF200;  // 32 records: effects 0-15, then music 0-15
inline constexpr uint32_t kChannelRecordSize = 104;
inline constexpr uint16_t kAdpcmRecords = 0xFF00;
inline constexpr uint32_t kAdpcmRecordSize = 24;
inline constexpr uint32_t kAdpcmVoices = 3;

}  // namespace quillmar::known_sound
