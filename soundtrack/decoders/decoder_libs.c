/* The one translation unit that holds miniaudio's decoders (dr_flac, dr_mp3, dr_wav). */
#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#endif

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

/* Streaming decoders for the custom soundtrack. The library states are opaque
   to C++, so each lives on the heap behind a handle. */

#ifdef _WIN32
/* The libraries open wide-character paths on Windows; false when the UTF-8 path
   does not convert or does not fit. */
enum { kWidePathChars = 4096 };
static int WidePath(const char* path, wchar_t* wide) {
    return MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, kWidePathChars) != 0;
}
#endif

struct FlacHooks {
    DecoderBlockFn onBlock;
    void* user;
};

static void OnFlacBlock(void* user, ma_dr_flac_metadata* block) {
    struct FlacHooks* hooks = (struct FlacHooks*)user;
    if (block->pRawData) hooks->onBlock(hooks->user, block->type, block->pRawData, block->rawDataSize);
}

static void* FinishFlac(ma_dr_flac* flac, unsigned* rate, unsigned* channels, uint64_t* total) {
    if (!flac) return NULL;
    *rate = flac->sampleRate;
    *channels = flac->channels;
    *total = flac->totalPCMFrameCount;
    return flac;
}

void* FlacOpenFile(const char* path, DecoderBlockFn onBlock, void* user, unsigned* rate, unsigned* channels,
                   uint64_t* total) {
    struct FlacHooks hooks = {onBlock, user};
#ifdef _WIN32
    wchar_t wide[kWidePathChars];
    if (!WidePath(path, wide)) return NULL;
    return FinishFlac(ma_dr_flac_open_file_with_metadata_w(wide, OnFlacBlock, &hooks, NULL), rate, channels, total);
#else
    return FinishFlac(ma_dr_flac_open_file_with_metadata(path, OnFlacBlock, &hooks, NULL), rate, channels, total);
#endif
}

void* FlacOpenMemory(const void* data, size_t size, DecoderBlockFn onBlock, void* user, unsigned* rate,
                     unsigned* channels, uint64_t* total) {
    struct FlacHooks hooks = {onBlock, user};
    return FinishFlac(ma_dr_flac_open_memory_with_metadata(data, size, OnFlacBlock, &hooks, NULL), rate, channels,
                      total);
}

uint64_t FlacRead(void* flac, float* out, uint64_t frames) {
    return ma_dr_flac_read_pcm_frames_f32((ma_dr_flac*)flac, frames, out);
}
int FlacSeek(void* flac, uint64_t frame) { return ma_dr_flac_seek_to_pcm_frame((ma_dr_flac*)flac, frame) != 0; }
void FlacClose(void* flac) { ma_dr_flac_close((ma_dr_flac*)flac); }

/* No seek table: dr_mp3's table seeks land one MP3 frame away from where a
   linear read puts the same sample (the stream's info frame is counted on one
   side only), so seeks decode forward from the nearest earlier position. */
struct Mp3Handle {
    ma_dr_mp3 mp3;
};

void* Mp3OpenFile(const char* path, unsigned* rate, unsigned* channels) {
    struct Mp3Handle* h = (struct Mp3Handle*)calloc(1, sizeof(struct Mp3Handle));
    ma_bool32 ok;
    if (!h) return NULL;
#ifdef _WIN32
    {
        wchar_t wide[kWidePathChars];
        ok = WidePath(path, wide) && ma_dr_mp3_init_file_w(&h->mp3, wide, NULL);
    }
#else
    ok = ma_dr_mp3_init_file(&h->mp3, path, NULL);
#endif
    if (!ok) {
        free(h);
        return NULL;
    }
    *rate = h->mp3.sampleRate;
    *channels = h->mp3.channels;
    return h;
}

uint64_t Mp3Read(void* h, float* out, uint64_t frames) {
    return ma_dr_mp3_read_pcm_frames_f32(&((struct Mp3Handle*)h)->mp3, frames, out);
}
int Mp3Seek(void* h, uint64_t frame) { return ma_dr_mp3_seek_to_pcm_frame(&((struct Mp3Handle*)h)->mp3, frame) != 0; }
void Mp3Close(void* h) {
    ma_dr_mp3_uninit(&((struct Mp3Handle*)h)->mp3);
    free(h);
}

void* WavOpenFile(const char* path, unsigned* rate, unsigned* channels, uint64_t* total) {
    ma_dr_wav* wav = (ma_dr_wav*)calloc(1, sizeof(ma_dr_wav));
    ma_bool32 ok;
    if (!wav) return NULL;
#ifdef _WIN32
    {
        wchar_t wide[kWidePathChars];
        ok = WidePath(path, wide) && ma_dr_wav_init_file_w(wav, wide, NULL);
    }
#else
    ok = ma_dr_wav_init_file(wav, path, NULL);
#endif
    if (!ok) {
        free(wav);
        return NULL;
    }
    *rate = wav->sampleRate;
    *channels = wav->channels;
    *total = wav->totalPCMFrameCount;
    return wav;
}

uint64_t WavRead(void* wav, float* out, uint64_t frames) {
    return ma_dr_wav_read_pcm_frames_f32((ma_dr_wav*)wav, frames, out);
}
int WavSeek(void* wav, uint64_t frame) { return ma_dr_wav_seek_to_pcm_frame((ma_dr_wav*)wav, frame) != 0; }
void WavClose(void* wav) {
    ma_dr_wav_uninit((ma_dr_wav*)wav);
    free(wav);
}
