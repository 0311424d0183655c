#pragma once
// The native sound driver: the game's Z80 sound program as native code. It takes
// the same commands from the shared RAM and emits the same QSound register
// writes, each with a modelled cost in Z80 cycles, through a callback.
#include <cstdint>
#include <functional>

#include "core/base/state_stream.h"
#include "sound/driver/sound_driver_state.h"

namespace quillmar {

// (register, data, Z80 cycles since the driver's previous write)
using ChipWriteCallback = std::function<void(uint8_t, uint16_t, uint32_t)>;

// Where the sound program names itself, and how long that text is.
constexpr uint32_t kSoundProgramIdOffset = 0x16;
constexpr uint32_t kSoundProgramIdLength = 29;

// True when the Z80 program is at least 0x8000 bytes and holds the 29-byte
// identification text at 0x16. The text comes from the set profile; null means
// no sound program is known, so no driver.
bool IsKnownSoundProgram(const uint8_t* rom, uint64_t romSize, const char* identification);

class SoundDriver {
public:
    static constexpr uint32_t kStateTag = SectionTag("SDRV");

    uint8_t follower = 0;  // sound check: runs its steps only when told
    const uint8_t* rom = nullptr;
    uint64_t romSize = 0;
    uint8_t* shared = nullptr;  // the Machine's shared RAM, 4,096 bytes
    ChipWriteCallback chipWrite;
    uint32_t pendingCycles = 0;
    SoundDriverState state;
    uint8_t channelIndex = 0;
    uint8_t musicPass = 0;
    uint8_t voiceTaken = 0;
    uint8_t startPriority = 0;

    SoundDriver(const uint8_t* z80Rom, uint64_t z80RomSize, uint8_t* sharedRam, ChipWriteCallback callback);

    // State cleared, start-up countdown 2; unless following, shared byte 0xFFF = 0x77.
    void Reset();

    // The section SDRV: tag and the saved block.
    void Serialize(StateStream& stream);

    // The 250 Hz tick, the lockstep steps of the sound check, the slot intake
    // and the check's channel report.
    void Tick();
    void Step(int32_t kind);
    void TakeSlotCommand();
    void PrintChannel(uint32_t channel);

private:
    void ClearState();
};

}  // namespace quillmar
