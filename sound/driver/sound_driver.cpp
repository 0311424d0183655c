#include "sound/driver/sound_driver.h"

#include <cstring>
#include <utility>

namespace quillmar {

namespace {
constexpr uint32_t kHandshake = 0xFFF;   // shared byte the driver sets to 0x77 at its reset
constexpr uint8_t kHandshakeReset = 0x77;
constexpr uint8_t kStartPhases = 2;      // phases of four ticks before the start-up runs
}  // namespace

bool IsKnownSoundProgram(const uint8_t* rom, uint64_t romSize, const char* identification) {
    if (!rom || !identification || romSize < 0x8000) return false;
    return std::memcmp(rom + kSoundProgramIdOffset, identification, kSoundProgramIdLength) == 0;
}

SoundDriver::SoundDriver(const uint8_t* z80Rom, uint64_t z80RomSize, uint8_t* sharedRam, ChipWriteCallback callback)
    : rom(z80Rom), romSize(z80RomSize), shared(sharedRam), chipWrite(std::move(callback)) {
    ClearState();
    state.startCountdown = kStartPhases;
    shared[kHandshake] = kHandshakeReset;
}

void SoundDriver::ClearState() { std::memset(&state, 0, sizeof state); }

void SoundDriver::Reset() {
    ClearState();
    state.startCountdown = kStartPhases;
    if (!follower) shared[kHandshake] = kHandshakeReset;
}

void SoundDriver::Serialize(StateStream& stream) {
    stream.Tag(kStateTag);
    if (stream.writing) {
        stream.Transfer(&state, sizeof state);
        return;
    }
    // Commands are taken 16 bytes at a time from the 256-byte ring, so a ring
    // index that is not a multiple of 16 would read past it: such a block is
    // refused, as is any block from a stream that has already failed.
    SoundDriverState loaded;
    stream.Transfer(&loaded, sizeof loaded);
    if (stream.ok && (loaded.ringWrite % 16 != 0 || loaded.ringRead % 16 != 0)) stream.ok = 0;
    if (stream.ok) state = loaded;
}

}  // namespace quillmar
