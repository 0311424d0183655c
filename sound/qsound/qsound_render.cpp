// One output frame: voice stepping, the echo line and the stereo mix.
#include "sound/qsound/qsound.h"

namespace quillmar {
namespace {

// The DSP adds in 32-bit two's complement: loud mixes wrap rather than
// saturate. Sums go through unsigned arithmetic so the wrap is defined.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t WrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

inline int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline int16_t ChannelOut(int32_t acc) {
    acc = Clamp(acc, -0x1FFFFFFF, 0x1FFFFFFF);
    return int16_t(Clamp((acc + 0x1000) >> 13, -32767, 32767));
}

}  // namespace

void QSound::RenderSample(int16_t out[2]) {
    if (silentSamples != 0) {
        --silentSamples;
        out[0] = 0;
        out[1] = 0;
        return;
    }

    echoDelay = int16_t(Clamp(int32_t(echoLength) - (programFlag ? 1340 : 1364), 0, QSoundEchoSize));
    status = 0x80;

    // The echo tap read this frame depends only on the line as it stands, so it
    // can be taken before the voices; it enters both channels at unity gain.
    int32_t e = 0;
    int32_t tap = 0;
    if (echoDelay > 0) {
        tap = echoBuffer[echoPosition];
        e = (int32_t(echoLast) + tap) >> 1;
    }

    int32_t echoIn = 0;
    int32_t left = e * 16384;
    int32_t right = left;
    for (QSoundVoice& v : voices) {
        const uint32_t index = uint32_t(v.bank & 0x7FFF) << 16 | v.address;
        const int32_t s = (index < romSize ? int32_t(int8_t(rom[index])) : 0) * 256;
        const int32_t voiceOut = int16_t((int32_t(v.volume) * s) >> 14);
        echoIn = WrapAdd(echoIn, int32_t(v.echo) * voiceOut);

        const unsigned p = unsigned(Clamp(int32_t(pan[&v - voices]) - 0x110, 0, 32));
        left = WrapAdd(left, QSoundPanTable[p] * voiceOut);
        right = WrapAdd(right, QSoundPanTable[32 - p] * voiceOut);

        int32_t position = int32_t(int16_t(v.address)) * 4096 + (v.phase >> 4) + v.rate;
        if ((position >> 12) >= v.end) position -= int32_t(v.loop) * 4096;
        position = Clamp(position, -0x8000000, 0x7FFFFFF);
        v.address = uint16_t(position >> 12);
        v.phase = uint16_t(uint32_t(position) << 4);
    }
    echoIn = WrapMul(echoIn, 4);

    if (echoDelay > 0) {
        echoLast = int16_t(tap);
        const int32_t feedback = WrapMul(4 * int32_t(echoFeedback), e);
        echoBuffer[echoPosition] = int16_t(WrapAdd(echoIn, feedback) >> 16);
        if (++echoPosition >= echoDelay) echoPosition = 0;
    }

    out[0] = ChannelOut(left);
    out[1] = ChannelOut(right);

    if (++checkCounter > kFramesBetweenChecks) {
        checkCounter = 0;
        if (programSelect == 0x288 || programSelect == 0x61A) Reset(programSelect == 0x61A ? 1 : 0);
    }
}

}  // namespace quillmar
