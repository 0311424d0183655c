#pragma once
// The 44-byte header of a PCM or float WAV file: the sound dumps' and the
// launcher's menu sounds'.
#include <cstdint>

namespace port {

// format 1 = integer PCM, 3 = IEEE float.
void WavHeader(uint8_t (&out)[44], uint16_t format, uint16_t channels, uint32_t rate, uint16_t bitsPerSample,
               uint32_t dataBytes);

}  // namespace port
