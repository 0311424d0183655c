/* The one translation unit that holds miniaudio's decoders (dr_flac, dr_mp3, dr_wav). */
#include <stdlib.h>

#define MA_NO_DEVICE_IO
#define MA_NO_THREADING
#define MA_NO_ENGINE
#define MA_NO_NODE_GRAPH
#define MA_NO_RESOURCE_MANAGER
#define MA_NO_GENERATION
#define MA_NO_ENCODING
#define MINIAUDIO_IMPLEMENTATION
#include "miniaudio.h"

#include "soundtrack/decoders/decoder_libs.h"

uint64_t DecodeFlacMemory(const void* data, size_t size, unsigned* channels, unsigned* rate, float** out) {
    ma_uint64 frames = 0;
    *out = ma_dr_flac_open_memory_and_read_pcm_frames_f32(data, size, channels, rate, &frames, NULL);
    return *out ? frames : 0;
}

uint64_t DecodeMp3Memory(const void* data, size_t size, unsigned* channels, unsigned* rate, float** out) {
    ma_dr_mp3_config config;
    ma_uint64 frames = 0;
    *out = ma_dr_mp3_open_memory_and_read_pcm_frames_f32(data, size, &config, &frames, NULL);
    if (!*out) return 0;
    *channels = config.channels;
    *rate = config.sampleRate;
    return frames;
}

uint64_t DecodeWavMemory(const void* data, size_t size, unsigned* channels, unsigned* rate, float** out) {
    ma_uint64 frames = 0;
    *out = ma_dr_wav_open_memory_and_read_pcm_frames_f32(data, size, channels, rate, &frames, NULL);
    return *out ? frames : 0;
}

void FreeDecoded(float* samples) { ma_dr_wav_free(samples, NULL); }
