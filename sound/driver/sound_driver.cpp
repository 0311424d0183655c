#include "sound/driver/sound_driver.h"

#include <cstring>
#include <utility>

#include "sound/driver/shared_ram.h"

namespace quillmar {

namespace {
using namespace shared_ram;
constexpr uint8_t kStartPhases = 2;  // phases of four ticks before the start-up runs
}  // namespace

bool IsKnownSoundProgram(const uint8_t* rom, uint64_t romSize, const char* identification) {
    using namespace known_sound;
    if (!rom || !identification || romSize < kMinimumSize) return false;
    if (strnlen(identification, kIdLength + 1) != kIdLength) return false;
    return std::memcmp(rom + kIdOffset, identification, kIdLength) == 0;
}

SoundDriver::SoundDriver(const uint8_t* z80Rom, uint64_t z80RomSize, uint8_t* sharedRam, ChipWriteCallback callback)
    : rom(z80Rom), romSize(z80RomSize), shared(sharedRam), chipWrite(std::move(callback)) {
    Reset();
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

void SoundDriver::CopySlotToRing() {
    for (uint32_t i = 0; i < 16; ++i) state.commandRing[(state.ringWrite + i) & 0xFF] = shared[i];
    state.ringWrite = uint8_t(state.ringWrite + 16);
}

void SoundDriver::Tick() {
    if (state.tickSkip != 0) {
        --state.tickSkip;
        return;
    }
    ++state.tickCount;
    switch (state.tickCount & 3) {
        case 0: ++state.musicSteps; break;
        case 2: ++state.adpcmSteps; break;
        default: ++state.commandSteps; break;  // commands at twice the rate of either update
    }
    if (!follower && shared[kCommandsOpen] == kCommandsOpenValue) {
        if (shared[kSlotEnd] != kSlotFree) {
            CopySlotToRing();
            shared[kSlotEnd] = kSlotFree;
        }
        state.stereo = shared[kStereoSwitch];
    }
    if (state.startCountdown != 0) {
        if ((state.tickCount & 3) == 0 && --state.startCountdown == 0) Start();
        return;
    }
    if (follower) return;
    if (!state.started) {
        if (shared[kHandshake] != kHandshakeAnswer) return;
        state.started = 1;
    }
    while (state.commandSteps != 0 || state.adpcmSteps != 0 || state.musicSteps != 0) {
        pendingCycles = 0;
        if (state.commandSteps != 0) {
            --state.commandSteps;
            TakeCommand();
        }
        if (state.adpcmSteps != 0) {
            --state.adpcmSteps;
            UpdateAdpcm();
        }
        if (state.musicSteps != 0) {
            --state.musicSteps;
            UpdateChannels();
        }
    }
}

void SoundDriver::Step(int32_t kind) {
    if (state.startCountdown != 0) return;
    pendingCycles = 0;
    switch (kind) {
        case 1: TakeCommand(); break;
        case 2: UpdateChannels(); break;
        case 3: UpdateAdpcm(); break;
        default: break;
    }
}

void SoundDriver::TakeSlotCommand() {
    CopySlotToRing();
    if (!follower) shared[kSlotEnd] = kSlotFree;
}

namespace {
// The Z80 program multiplies by shift and add: 17 cycles for each set bit of
// the first operand on top of a fixed 660.
uint32_t MultiplyCost(uint16_t a) {
    uint32_t bits = 0;
    for (uint32_t v = a; v != 0; v &= v - 1) ++bits;
    return 660 + 17 * bits;
}
}  // namespace

uint16_t SoundDriver::Scale8(uint16_t a, uint16_t b) {
    pendingCycles += MultiplyCost(a);
    return uint16_t((uint32_t(a) * b) >> 8);
}

uint16_t SoundDriver::Scale16(uint16_t a, uint16_t b) {
    pendingCycles += MultiplyCost(a);
    return uint16_t((uint32_t(a) * b) >> 16);
}

}  // namespace quillmar
