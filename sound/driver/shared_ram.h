#pragma once
// The sound program's half of the shared RAM: the command slot and the bytes
// the two processors shake hands with. Offsets are into the 4,096-byte RAM,
// which the Z80 sees from kZ80SharedBase on.
#include <cstdint>

namespace quillmar::shared_ram {

inline constexpr uint16_t kZ80SharedBase = 0xC000;

inline constexpr uint32_t kSlotEnd = 0x00F;          // the command slot's last byte
inline constexpr uint8_t kSlotFree = 0xFF;           // ... once the sound side has taken the command
inline constexpr uint32_t kCommandsOpen = 0xFFD;     // the 68000 lets commands be taken ...
inline constexpr uint8_t kCommandsOpenValue = 0x88;  // ... while it holds this
inline constexpr uint32_t kStereoSwitch = 0xFFE;
inline constexpr uint32_t kHandshake = 0xFFF;  // set by the sound side at its reset ...
inline constexpr uint8_t kHandshakeReset = 0x77;
inline constexpr uint8_t kHandshakeAnswer = 0xFF;  // ... and answered by the 68000

}  // namespace quillmar::shared_ram
