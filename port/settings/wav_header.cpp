/*
 * Lays out WAV headers field by field in a caller's array, with one helper writing the numbers low
 * byte first whatever the machine's own byte order. The headers only describe the samples: the
 * caller must know the data size beforehand and write the samples straight after.
 */
#include "port/settings/wav_header.h"

#include <cstring>

namespace port {

namespace {

// Takes the lowest byte first and drops what lies above `bytes`: 24038 (0x5DE6) in two bytes
// becomes E6 5D.
void PutLe(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

void FloatWavHeader(uint8_t (&out)[kFloatWavHeaderBytes], uint16_t channels, uint32_t rate, uint32_t dataBytes) {
    const uint16_t frameBytes = uint16_t(channels * 4);
    std::memcpy(out, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, so 800 data bytes give 850.
    PutLe(out + 4, dataBytes + kFloatWavHeaderBytes - 8, 4);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    PutLe(out + 16, 18, 4);
    PutLe(out + 20, 3, 2);
    PutLe(out + 22, channels, 2);
    PutLe(out + 24, rate, 4);
    PutLe(out + 28, rate * frameBytes, 4);
    PutLe(out + 32, frameBytes, 2);
    PutLe(out + 34, 32, 2);
    PutLe(out + 36, 0, 2);  // no extension
    std::memcpy(out + 38, "fact", 4);
    PutLe(out + 42, 4, 4);
    // Counts frames, not single samples: 800 bytes of stereo are 800 / 8 = 100. `channels` must
    // not be 0.
    PutLe(out + 46, dataBytes / frameBytes, 4);
    std::memcpy(out + 50, "data", 4);
    PutLe(out + 54, dataBytes, 4);
}

void WavHeader(uint8_t (&out)[44], uint16_t format, uint16_t channels, uint32_t rate, uint16_t bitsPerSample,
               uint32_t dataBytes) {
    const uint16_t frameBytes = uint16_t(channels * bitsPerSample / 8);
    std::memcpy(out, "RIFF", 4);
    PutLe(out + 4, dataBytes + 36, 4);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    PutLe(out + 16, 16, 4);
    PutLe(out + 20, format, 2);
    PutLe(out + 22, channels, 2);
    PutLe(out + 24, rate, 4);
    PutLe(out + 28, rate * frameBytes, 4);
    PutLe(out + 32, frameBytes, 2);
    PutLe(out + 34, bitsPerSample, 2);
    std::memcpy(out + 36, "data", 4);
    PutLe(out + 40, dataBytes, 4);
}

}  // namespace port
