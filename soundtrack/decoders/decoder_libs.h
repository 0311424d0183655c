#pragma once
// Thin entry points into the bundled decoders. miniaudio declares its dr_*
// functions only inside its implementation section, so the calls that need them
// live in the one C file that holds that implementation.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Decodes a whole file held in memory to interleaved float frames; returns the
// frame count (0 on failure) and fills channels and rate. *out is malloc'd.
uint64_t DecodeFlacMemory(const void* data, size_t size, unsigned* channels, unsigned* rate, float** out);
uint64_t DecodeMp3Memory(const void* data, size_t size, unsigned* channels, unsigned* rate, float** out);
uint64_t DecodeWavMemory(const void* data, size_t size, unsigned* channels, unsigned* rate, float** out);
void FreeDecoded(float* samples);

#ifdef __cplusplus
}
#endif
