#pragma once
// The 44-byte header of a PCM or float WAV file: the sound dumps' and the
// launcher's menu sounds'.
#include <cstdint>

namespace port {

// format 1 = integer PCM, 3 = IEEE float.
void WavHeader(uint8_t (&out)[44], uint16_t format, uint16_t channels, uint32_t rate, uint16_t bitsPerSample,
               uint32_t dataBytes);

// 32-bit float samples: a format other than integer PCM carries the size of
// its format chunk's extension (none here) and a fact chunk with the frame
// count, which readers such as sox expect. The samples start at byte 58.
inline constexpr uint32_t kFloatWavHeaderBytes = 58;
void FloatWavHeader(uint8_t (&out)[kFloatWavHeaderBytes], uint16_t channels, uint32_t rate, uint32_t dataBytes);

}  // namespace port
