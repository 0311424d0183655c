// Construction, resets and the three-port register interface.
#include <algorithm>
#include <cstdio>

#include "core/base/env.h"
#include "sound/qsound/qsound.h"

namespace quillmar {

QSound::QSound(const uint8_t* sampleRom, uint64_t sampleRomSize) : rom(sampleRom), romSize(sampleRomSize) { Init(); }

// Zeroes what Reset leaves alone, the latch and the check counter, since RenderSample also calls
// Reset while running.
void QSound::Init() {
    status = 0;
    latch = 0;
    programSelect = 0;
    checkCounter = 0;
    Reset(0);
}

void QSound::Reset(uint8_t flag) {
    for (QSoundVoice& v : voices) v = QSoundVoice{};
    for (uint16_t& p : pan) p = 0x120;
    echoFeedback = 0;
    echoDelay = 0;
    echoLast = 0;
    for (int16_t& e : echoBuffer) e = 0;
    echoPosition = 0;
    // Either length gives an effective delay of 6 frames for its program.
    echoLength = flag ? 1346 : 1370;
    programFlag = flag;
    status = 0;
    silentSamples = kSilentFramesAfterReset;
    // Cleared so that a selected program resets the DSP only once.
    programSelect = 0;
    // Comes last because the lanes are derived from the voices and pans set above.
    for (int v = 0; v < QSoundVoiceCount; ++v) RefreshLanes(v);
}

// RenderSample takes rates, volumes and gains from these copies, so a change to a voice or its pan
// must be followed by this call.
void QSound::RefreshLanes(int v) {
    const QSoundVoice& voice = voices[v];
    // Signed fixed point with 12 fraction bits: address 2 and phase 0x8000 give 8192 + 2048 =
    // 10240, or 2.5 samples. The phase's low four bits are dropped.
    lanes.position[v] = int32_t(int16_t(voice.address)) * 4096 + (voice.phase >> 4);
    lanes.rate[v] = voice.rate;
    lanes.end[v] = voice.end;
    lanes.loopStep[v] = int32_t(voice.loop) * 4096;
    lanes.bankBase[v] = uint32_t(voice.bank & 0x7FFF) << 16;
    lanes.volume[v] = voice.volume;
    lanes.echo[v] = voice.echo;
    // Pan 0x120 gives 16, the middle, so both sides read the same gain; values outside
    // 0x110..0x130 stick at the ends.
    const int p = std::clamp(int(pan[v]) - 0x110, 0, 32);
    lanes.gainLeft[v] = QSoundPanTable[p];
    lanes.gainRight[v] = QSoundPanTable[32 - p];
}

void QSound::Write(uint32_t port, uint8_t value) {
    if (port == 0) {
        latch = uint16_t((latch & 0x00FF) | (value << 8));
        return;
    }
    if (port == 1) {
        latch = uint16_t((latch & 0xFF00) | value);
        return;
    }
    if (port != 2) return;

    static const bool log = EnvFlag("QUILLMAR_QSOUND_LOG");
    if (log) std::fprintf(stderr, "qs %02X %04X\n", unsigned(value), unsigned(latch));

    const uint16_t data = latch;
    const unsigned reg = value;
    // Even a write to an unhandled register clears the status, until RenderSample next runs a
    // frame that is not silent.
    status = 0;
    if (reg < 0x80) {
        const int slot = int(reg >> 3);
        QSoundVoice& v = voices[slot];
        int changed = slot;
        switch (reg & 7) {
            case 0:
                // The bank goes to the following voice, wrapping at 16: register 0x78 is slot 15
                // and sets voice 0.
                changed = (slot + 1) & 15;
                voices[changed].bank = data;
                break;
            case 1: v.address = data; break;
            case 2: v.rate = data; break;
            case 3: v.phase = data; break;
            case 4: v.loop = int16_t(data); break;
            case 5: v.end = int16_t(data); break;
            case 6: v.volume = int16_t(data); break;
            default: return;
        }
        RefreshLanes(changed);
    } else if (reg < 0x90) {
        pan[reg - 0x80] = data;
        RefreshLanes(int(reg - 0x80));
    } else if (reg == 0x93) {
        echoFeedback = int16_t(data);
    } else if (reg >= 0xBA && reg <= 0xC9) {
        voices[reg - 0xBA].echo = int16_t(data);
        RefreshLanes(int(reg - 0xBA));
    } else if (reg == 0xD9) {
        echoLength = data;
    } else if (reg == 0xE3) {
        // Only stored here: RenderSample acts on it at its periodic check, calling Reset for 0x288
        // or 0x61A.
        programSelect = data;
    }
}

}  // namespace quillmar
