// One output frame: voice stepping, the echo line and the stereo mix.
#include "sound/qsound/qsound.h"

namespace quillmar {
namespace {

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

    // Each voice's sample byte at its current address.
    alignas(16) int16_t sample[QSoundVoiceCount];
    const int8_t* const bytes = reinterpret_cast<const int8_t*>(rom);
    const uint64_t size = romSize;
#pragma GCC unroll 16
    for (int v = 0; v < QSoundVoiceCount; ++v) {
        const uint32_t index = lanes.bankBase[v] | voices[v].address;
        sample[v] = index < size ? bytes[index] : 0;
    }

    // The DSP adds in 32-bit two's complement: loud mixes wrap rather than
    // saturate, so the sums are unsigned. A voice's output is volume x sample x
    // 256 / 16384 cut to 16 bits; every product of two 16-bit values fits.
    uint32_t echoIn = 0;
    uint32_t left = uint32_t(e * 16384);
    uint32_t right = left;
    for (int v = 0; v < QSoundVoiceCount; ++v) {
        const int32_t voiceOut = int16_t((int32_t(lanes.volume[v]) * sample[v]) >> 6);
        echoIn += uint32_t(int32_t(lanes.echo[v]) * voiceOut);
        left += uint32_t(int32_t(lanes.gainLeft[v]) * voiceOut);
        right += uint32_t(int32_t(lanes.gainRight[v]) * voiceOut);
    }
    echoIn *= 4;

    // Written without branches so that the loop runs four voices a step.
    for (int v = 0; v < QSoundVoiceCount; ++v) {
        int32_t position = lanes.position[v] + lanes.rate[v];
        const int32_t atEnd = -int32_t((position >> 12) >= lanes.end[v]);
        position -= atEnd & lanes.loopStep[v];
        lanes.position[v] = Clamp(position, -0x8000000, 0x7FFFFFF);
    }
    for (int v = 0; v < QSoundVoiceCount; ++v) {
        voices[v].address = uint16_t(lanes.position[v] >> 12);
        voices[v].phase = uint16_t(uint32_t(lanes.position[v]) << 4);
    }

    if (echoDelay > 0) {
        echoLast = int16_t(tap);
        const uint32_t feedback = uint32_t(4 * int32_t(echoFeedback)) * uint32_t(e);
        echoBuffer[echoPosition] = int16_t(int32_t(echoIn + feedback) >> 16);
        if (++echoPosition >= echoDelay) echoPosition = 0;
    }

    out[0] = ChannelOut(int32_t(left));
    out[1] = ChannelOut(int32_t(right));

    if (++checkCounter > kFramesBetweenChecks) {
        checkCounter = 0;
        if (programSelect == 0x288 || programSelect == 0x61A) Reset(programSelect == 0x61A ? 1 : 0);
    }
}

}  // namespace quillmar
