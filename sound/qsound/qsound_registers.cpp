// Construction, resets and the three-port register interface.
#include <cstdio>

#include "core/base/env.h"
#include "sound/qsound/qsound.h"

namespace quillmar {

QSound::QSound(const uint8_t* sampleRom, uint64_t sampleRomSize) : rom(sampleRom), romSize(sampleRomSize) {
    Init();
}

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
    status = 0;
    if (reg < 0x80) {
        QSoundVoice& v = voices[reg >> 3];
        switch (reg & 7) {
            case 0: voices[((reg >> 3) + 1) & 15].bank = data; break;
            case 1: v.address = data; break;
            case 2: v.rate = data; break;
            case 3: v.phase = data; break;
            case 4: v.loop = int16_t(data); break;
            case 5: v.end = int16_t(data); break;
            case 6: v.volume = int16_t(data); break;
            default: break;
        }
    } else if (reg < 0x90) {
        pan[reg - 0x80] = data;
    } else if (reg == 0x93) {
        echoFeedback = int16_t(data);
    } else if (reg >= 0xBA && reg <= 0xC9) {
        voices[reg - 0xBA].echo = int16_t(data);
    } else if (reg == 0xD9) {
        echoLength = data;
    } else if (reg == 0xE3) {
        programSelect = data;
    }
}

}  // namespace quillmar
