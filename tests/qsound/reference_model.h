#pragma once
// A slow, literal model of one output frame for differential tests: each step
// in its own pass, 64-bit arithmetic with the 32-bit wrap applied explicitly,
// pan gains computed from the square-root law in floating point.
#include <cmath>
#include <cstdint>

#include "sound/qsound/qsound.h"

namespace qsound_test {

inline int64_t Wrap32(int64_t v) {
    uint64_t u = uint64_t(v) & 0xFFFFFFFFu;
    return u >= 0x80000000u ? int64_t(u) - 0x100000000 : int64_t(u);
}
inline int64_t Trunc16(int64_t v) {
    uint64_t u = uint64_t(v) & 0xFFFFu;
    return u >= 0x8000u ? int64_t(u) - 0x10000 : int64_t(u);
}
inline int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Floor division by a power of two, without relying on the shift of a negative.
inline int64_t FloorShift(int64_t v, int bits) {
    int64_t d = int64_t(1) << bits;
    return v >= 0 ? v / d : -((-v + d - 1) / d);
}

inline int64_t ReferencePanGain(int i) { return int64_t(std::round(16384.0 * std::sqrt((32.0 - i) / 32.0))); }

// The DSP's reset for a program, field by field.
inline void ReferenceReset(quillmar::QSound& q, int flag) {
    for (quillmar::QSoundVoice& voice : q.voices) {
        voice.bank = 0x8000;
        voice.address = voice.phase = voice.rate = 0;
        voice.loop = voice.end = voice.volume = voice.echo = 0;
    }
    for (auto& p : q.pan) p = 0x120;
    q.echoFeedback = 0;
    q.echoDelay = 0;
    q.echoLast = 0;
    for (auto& e : q.echoBuffer) e = 0;
    q.echoPosition = 0;
    q.echoLength = flag ? 1346 : 1370;
    q.programFlag = uint8_t(flag);
    q.status = 0;
    q.silentSamples = 4;
    q.programSelect = 0;
}

// The three ports: two latch bytes, then a commit to the register named by the
// third. Every commit clears the status, whether the register exists or not.
inline void ReferenceWrite(quillmar::QSound& q, int port, uint8_t value) {
    if (port == 0) {
        q.latch = uint16_t((q.latch & 0x00FF) | (value << 8));
        return;
    }
    if (port == 1) {
        q.latch = uint16_t((q.latch & 0xFF00) | value);
        return;
    }
    const uint16_t data = q.latch;
    const int reg = value;
    if (reg < 0x80) {
        const int v = reg >> 3;
        switch (reg & 7) {
            case 0: q.voices[(v + 1) % 16].bank = data; break;
            case 1: q.voices[v].address = data; break;
            case 2: q.voices[v].rate = data; break;
            case 3: q.voices[v].phase = data; break;
            case 4: q.voices[v].loop = int16_t(data); break;
            case 5: q.voices[v].end = int16_t(data); break;
            case 6: q.voices[v].volume = int16_t(data); break;
            default: break;
        }
    } else if (reg < 0x90) {
        q.pan[reg - 0x80] = data;
    } else if (reg == 0x93) {
        q.echoFeedback = int16_t(data);
    } else if (reg >= 0xBA && reg <= 0xC9) {
        q.voices[reg - 0xBA].echo = int16_t(data);
    } else if (reg == 0xD9) {
        q.echoLength = data;
    } else if (reg == 0xE3) {
        q.programSelect = data;
    }
    q.status = 0;
}

inline void ReferenceWriteRegister(quillmar::QSound& q, uint8_t reg, uint16_t data) {
    ReferenceWrite(q, 0, uint8_t(data >> 8));
    ReferenceWrite(q, 1, uint8_t(data & 0xFF));
    ReferenceWrite(q, 2, reg);
}

// Steps the given model's fields in place; callers hand it a copy of the model
// under test so both start from the same state.
inline void ReferenceRender(quillmar::QSound& q, int16_t out[2]) {
    if (q.silentSamples != 0) {
        q.silentSamples--;
        out[0] = out[1] = 0;
        return;
    }
    q.echoDelay = int16_t(Clamp64(int64_t(q.echoLength) - (q.programFlag ? 1340 : 1364), 0, 1024));
    q.status = 0x80;

    int64_t voiceOut[16];
    int64_t echoIn = 0;
    for (int v = 0; v < 16; ++v) {
        quillmar::QSoundVoice& voice = q.voices[v];
        uint64_t index = uint64_t(voice.bank & 0x7FFF) * 65536 + voice.address;
        int64_t byte = index < q.romSize ? int64_t(q.rom[index]) : 0;
        if (byte >= 128) byte -= 256;
        int64_t s = byte * 256;
        voiceOut[v] = Trunc16(FloorShift(int64_t(voice.volume) * s, 14));
        echoIn = Wrap32(echoIn + int64_t(voice.echo) * voiceOut[v]);
        int64_t position = Trunc16(voice.address) * 4096 + (voice.phase / 16) + voice.rate;
        if (FloorShift(position, 12) >= voice.end) position -= int64_t(voice.loop) * 4096;
        position = Clamp64(position, -0x8000000, 0x7FFFFFF);
        voice.address = uint16_t(uint64_t(FloorShift(position, 12)) & 0xFFFF);
        voice.phase = uint16_t((uint64_t(position) * 16) & 0xFFFF);
    }
    echoIn = Wrap32(echoIn * 4);

    int64_t e = 0;
    if (q.echoDelay > 0) {
        int64_t d = q.echoBuffer[q.echoPosition];
        e = FloorShift(int64_t(q.echoLast) + d, 1);
        q.echoLast = int16_t(d);
        int64_t sum = Wrap32(echoIn + Wrap32(4 * int64_t(q.echoFeedback) * e));
        q.echoBuffer[q.echoPosition] = int16_t(Trunc16(FloorShift(sum, 16)));
        q.echoPosition++;
        if (q.echoPosition >= q.echoDelay) q.echoPosition = 0;
    }

    for (int ch = 0; ch < 2; ++ch) {
        int64_t acc = e * 16384;
        for (int v = 0; v < 16; ++v) {
            int p = int(Clamp64(int64_t(q.pan[v]) - 0x110, 0, 32));
            int64_t gain = ReferencePanGain(ch == 0 ? p : 32 - p);
            acc = Wrap32(acc + gain * voiceOut[v]);
        }
        acc = Clamp64(acc, -0x1FFFFFFF, 0x1FFFFFFF);
        out[ch] = int16_t(Clamp64(FloorShift(acc + 0x1000, 13), -32767, 32767));
    }

    if (++q.checkCounter > 5) {
        q.checkCounter = 0;
        if (q.programSelect == 0x288 || q.programSelect == 0x61A) ReferenceReset(q, q.programSelect == 0x61A ? 1 : 0);
    }
}

}  // namespace qsound_test
