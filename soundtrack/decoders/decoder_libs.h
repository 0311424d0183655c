#pragma once
// Thin entry points into the bundled decoders. miniaudio declares its dr_*
// functions only inside its implementation section, so the calls that need them
// live in the one C file that holds that implementation.
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Streaming decoders over a UTF-8 path; a null handle is a refused file.
// Reads give interleaved float frames; seeks return non-zero on success.
typedef void (*DecoderBlockFn)(void* user, uint32_t type, const void* data, uint32_t size);
void* FlacOpenFile(const char* path, DecoderBlockFn onBlock, void* user, unsigned* rate, unsigned* channels,
                   uint64_t* total);
void* FlacOpenMemory(const void* data, size_t size, DecoderBlockFn onBlock, void* user, unsigned* rate,
                     unsigned* channels, uint64_t* total);
uint64_t FlacRead(void* flac, float* out, uint64_t frames);
int FlacSeek(void* flac, uint64_t frame);
void FlacClose(void* flac);

// total: the frames of sound the encoder took in, from its tag; 0 when not told.
void* Mp3OpenFile(const char* path, unsigned* rate, unsigned* channels, uint64_t* total);
uint64_t Mp3Read(void* mp3, float* out, uint64_t frames);
int Mp3Seek(void* mp3, uint64_t frame);
void Mp3Close(void* mp3);

void* WavOpenFile(const char* path, unsigned* rate, unsigned* channels, uint64_t* total);
uint64_t WavRead(void* wav, float* out, uint64_t frames);
int WavSeek(void* wav, uint64_t frame);
void WavClose(void* wav);

#ifdef __cplusplus
}
#endif
