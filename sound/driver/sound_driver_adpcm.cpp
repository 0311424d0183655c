// The driver's three ADPCM voices: start by priority, count down, restart or stop.
#include <cstring>

#include "sound/driver/sound_driver.h"

namespace quillmar {

namespace {
constexpr uint32_t kVoiceCost = 350;
constexpr uint32_t kVoices = 3;
constexpr uint16_t kStepLength = 64;  // bytes counted off at each ADPCM step
constexpr uint8_t kRepeat = 0x80;

// Each voice owns four consecutive registers, so voice 0 uses 0xCA-0xCD, voice 1 0xCE-0xD1 and
// voice 2 0xD2-0xD5. Key and pan registers are one per voice.
uint8_t StartRegister(uint32_t voice) { return uint8_t(0xCA + 4 * voice); }
uint8_t EndRegister(uint32_t voice) { return uint8_t(0xCB + 4 * voice); }
uint8_t BankRegister(uint32_t voice) { return uint8_t(0xCC + 4 * voice); }
uint8_t VolumeRegister(uint32_t voice) { return uint8_t(0xCD + 4 * voice); }
uint8_t KeyRegister(uint32_t voice) { return uint8_t(0xD6 + voice); }
uint8_t PanRegister(uint32_t voice) { return uint8_t(0x90 + voice); }
}  // namespace

// Fills in the voice named by channelIndex. UpdateAdpcm writes the new sound's registers on its
// next step, because starting is nonzero. Equal priority replaces a playing sound, lower priority
// leaves it untouched.
void SoundDriver::StartAdpcm(uint32_t position, const uint8_t* command) {
    const uint32_t n = channelIndex;
    if (n >= kVoices) return;
    const uint8_t a = RomByte(position);
    startPriority = a;
    AdpcmVoice& voice = state.adpcm[n];
    if ((a & 0x7F) < voice.priority) return;
    std::memset(&voice, 0, sizeof voice);
    voice.repeats = a & kRepeat;
    voice.starting = 0xFF;
    voice.priority = a & 0x7F;
    // The index is doubled modulo 256, so subtracting 64 picks the same word as adding 64: offset
    // 0 gives 192, then 384 & 0xFF = 128, which is word 64.
    const uint16_t g = Scale8(TableWord(known_sound::kVolumes, RomByte(position + 1)),
                              TableWord(known_sound::kExpression, uint8_t(state.effectVolumeOffset - 64)));
    const uint16_t volume = uint16_t(g << 2);
    // A product that reaches bit 15 is capped: g = 0x2000 becomes 0x8000 and is stored as 0x7FF4.
    voice.volume = (volume & 0x8000) ? 0x7FF4 : volume;
    const uint32_t entry = (RomWord(known_sound::kSampleTablePointer) + 8u * RomWordBig(position + 2)) & 0xFFFF;
    voice.bank = RomByte(entry);
    voice.start = RomWord(entry + 2);
    voice.end = RomWord(entry + 4);
    voice.length = uint16_t(voice.end - voice.start);
    voice.left = voice.length;
    if (SetupPan(voice.pan, command)) {
        AdpcmVoice& partner = state.adpcm[(n + 1) % kVoices];
        // The partner is not silenced here. What it was playing sounds on until its four-step
        // delay runs out in UpdateAdpcm.
        if (startPriority >= partner.priority) {
            partner = voice;
            PartnerPan(partner.pan, command);
        }
    }
    StopAdpcm(n);
}

void SoundDriver::UpdateAdpcm() {
    for (uint32_t n = 0; n < kVoices; ++n) {
        channelIndex = uint8_t(n);
        AdpcmVoice& voice = state.adpcm[n];
        if (voice.left == 0) continue;
        pendingCycles += kVoiceCost;
        if (voice.pan.delay != 0) {
            if (--voice.pan.delay == 0) StopAdpcm(n);
            continue;
        }
        const bool starting = voice.starting != 0;
        bool restarted = false;
        if (!starting) {
            const uint16_t before = voice.left;
            voice.left = before < kStepLength ? 0 : uint16_t(before - kStepLength);
            // A length of 130 counts 130, 66, 2 and ends on the third step. A one-shot's left is
            // then 0, which marks the voice idle.
            if (before <= kStepLength) {
                if (!voice.repeats) {
                    voice.priority = 0;
                    StopAdpcm(n);
                    continue;
                }
                voice.left = voice.length;
                restarted = true;
            }
        }
        if (starting || restarted) {
            Emit(StartRegister(n), voice.start);
            Emit(EndRegister(n), voice.end);
            Emit(BankRegister(n), uint16_t(0x8000 | voice.bank));
            // The master fade is sampled only here, so a sounding voice picks up a new level when
            // it repeats.
            const uint16_t volume =
                state.masterFadeState != 0 ? Scale16(voice.volume, state.masterFadeLevel) : voice.volume;
            Emit(VolumeRegister(n), volume);
            Emit(KeyRegister(n), 1);
            voice.starting = 0;
        }
        // The first step writes the starting position without moving it, since StepPan is not
        // called.
        if (starting || StepPan(voice.pan)) WritePanPosition(PanRegister(n), voice.pan);
    }
}

// Only registers change here. StartAdpcm relies on that, as the left it has just set must survive.
void SoundDriver::StopAdpcm(uint32_t voice) {
    Emit(VolumeRegister(voice), 0);
    Emit(KeyRegister(voice), 1);
}

void SoundDriver::StopAllAdpcm() {
    for (uint32_t n = 0; n < kVoices; ++n) {
        if (state.adpcm[n].left != 0) StopAdpcm(n);
    }
    for (AdpcmVoice& voice : state.adpcm) {
        voice.priority = 0;
        voice.left = 0;
    }
}

}  // namespace quillmar
