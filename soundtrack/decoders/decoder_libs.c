/* The one translation unit that holds miniaudio's decoders (dr_flac, dr_mp3, dr_wav). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

/* Where each MP3 frame starts in the file and in the decoded output, learned
   at open from the frame headers alone (no decoding: about 2 ms for three
   minutes). A jump then starts a few frames early and decodes forward.
   dr_mp3's own seek table is not used: after its seek it parses the lead-in
   frames without decoding them, so the bit reservoir stays empty, the next
   frame fails and its output lands one or two MP3 frames late. The frame
   stepping calls are dr_mp3's own internal ones, reachable because its
   implementation is compiled in this file (the version is pinned). */
struct Mp3Frame {
    uint64_t byte;
    uint64_t pcm;
};

/* The file as the library reads it: up to `end`, which leaves out an ID3v1 tag
   at the file's end (the library would take its bytes for a damaged frame and
   drop the last real one with it). */
struct Mp3Source {
    FILE* file;
    uint64_t pos;
    uint64_t end;
};

struct Mp3Handle {
    ma_dr_mp3 mp3;
    struct Mp3Source source;
    struct Mp3Frame* frames; /* NULL: seeks decode from the start */
    size_t count;
    uint64_t total; /* output frames of the whole stream */
    /* From the encoder's tag: the decoded frames before the first sample of
       the sound that was encoded, and that sound's length (0: not known). */
    uint64_t skip;
    uint64_t length;
};

/* Bytes of the earlier frames read before the frame a seek decodes from: the
   bit reservoir reaches back at most 511 bytes of main data. */
enum { kMp3ReservoirBytes = 1024, kMp3WarmFrames = 2 };

static void Mp3BuildIndex(struct Mp3Handle* h) {
    ma_dr_mp3* m = &h->mp3;
    size_t capacity = 0;
    uint64_t pcm = 0;
    if (m->memory.pData != NULL || !ma_dr_mp3_seek_to_start_of_stream(m)) return;
    for (;;) {
        const uint64_t byte = m->streamCursor - m->dataSize;
        ma_uint32 n = ma_dr_mp3_decode_next_frame_ex(m, NULL);
        if (n == 0) break;
        /* A stream whose frames change rate is resampled by the library; its
           output positions are not whole frames, so it keeps the slow seek. */
        if (m->mp3FrameSampleRate != m->sampleRate || m->mp3FrameChannels != m->channels) {
            h->count = 0;
            break;
        }
        if (h->count == capacity) {
            size_t grown = capacity ? capacity * 2 : 4096;
            struct Mp3Frame* frames = (struct Mp3Frame*)realloc(h->frames, grown * sizeof *frames);
            if (!frames) {
                h->count = 0;
                break;
            }
            h->frames = frames;
            capacity = grown;
        }
        h->frames[h->count].byte = byte;
        h->frames[h->count].pcm = pcm;
        ++h->count;
        pcm += n;
    }
    h->total = pcm;
    if (h->count == 0) {
        free(h->frames);
        h->frames = NULL;
    }
    /* Back to the start, as the first frame is decoded again. */
    if (!ma_dr_mp3_seek_to_start_of_stream(m)) {
        free(h->frames);
        h->frames = NULL;
        h->count = 0;
    }
}

/* The last frame starting at or before `value` in the field `pcm` (byte = 0)
   or `byte` (byte = 1). */
static size_t Mp3FindFrame(const struct Mp3Handle* h, uint64_t value, int byte) {
    size_t low = 0, high = h->count;
    while (high - low > 1) {
        size_t mid = low + (high - low) / 2;
        if ((byte ? h->frames[mid].byte : h->frames[mid].pcm) <= value)
            low = mid;
        else
            high = mid;
    }
    return low;
}

static int Mp3SeekIndexed(struct Mp3Handle* h, uint64_t frame) {
    ma_dr_mp3* m = &h->mp3;
    const size_t target = Mp3FindFrame(h, frame, 0);
    /* Start early enough that the reservoir is full and two frames have been
       decoded before the target's, so the filters' history is a linear read's. */
    size_t first = target > kMp3WarmFrames ? target - kMp3WarmFrames : 0;
    while (first > 0 && h->frames[target].byte - h->frames[first].byte < kMp3ReservoirBytes) --first;
    if (!ma_dr_mp3__on_seek_64(m, h->frames[first].byte, ma_dr_mp3_seek_origin_start)) return 0;
    ma_dr_mp3_reset(m);
    for (;;) {
        ma_uint32 n = ma_dr_mp3_decode_next_frame(m);
        size_t decoded;
        if (n == 0) return 0;
        /* The frame that gave this output ends where the stream now stands. */
        decoded = Mp3FindFrame(h, m->streamCursor - m->dataSize - 1, 1);
        if (decoded < target) continue;
        if (decoded > target) return 0;
        m->currentPCMFrame = h->frames[target].pcm;
        return ma_dr_mp3_seek_forward_by_pcm_frames__brute_force(m, frame - h->frames[target].pcm);
    }
}

/* A seek in the decoder's own output, the encoder's lead-in included. */
static int Mp3SeekDecoded(struct Mp3Handle* h, uint64_t frame) {
    ma_dr_mp3* m = &h->mp3;
    /* Within the frame being read, or from the start: the library's own way. */
    if (h->frames && frame > h->total) return 0;
    if (!h->frames || frame == 0 ||
        (frame >= m->currentPCMFrame && frame - m->currentPCMFrame <= m->pcmFramesRemainingInMP3Frame))
        return ma_dr_mp3_seek_to_pcm_frame(m, frame) != 0;
    if (Mp3SeekIndexed(h, frame)) return 1;
    /* A frame that would not decode where a linear read decodes it. */
    return ma_dr_mp3_seek_to_start_of_stream(m) && ma_dr_mp3_seek_to_pcm_frame(m, frame) != 0;
}

static uint32_t Be32(const uint8_t* p) {
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

/* The decoder's own delay: a layer III decoder's output lags what was
   encoded by 528 frames plus one. */
enum { kMp3DecoderDelay = 529, kMp3TagWindow = 4096 };

/* The first frame of a LAME-made stream (an ID3v2 tag may come before it)
   holds no sound but a Xing or Info tag, and in its LAME part the frames the
   encoder put before the sound (delay) and after it (padding). Sets skip and
   length from them; leaves both 0 when the stream has no such tag. */
static void Mp3ReadEncoderTag(struct Mp3Handle* h) {
    ma_dr_mp3* m = &h->mp3;
    uint8_t b[kMp3TagWindow];
    uint64_t start = 0;
    size_t got, at;
    if (!ma_dr_mp3__on_seek_64(m, 0, ma_dr_mp3_seek_origin_start)) return;
    got = ma_dr_mp3__on_read(m, b, 10);
    if (got == 10 && memcmp(b, "ID3", 3) == 0) {
        start = 10 + (((uint64_t)(b[6] & 0x7F) << 21) | ((uint64_t)(b[7] & 0x7F) << 14) |
                      ((uint64_t)(b[8] & 0x7F) << 7) | (uint64_t)(b[9] & 0x7F));
        if (b[5] & 0x10) start += 10; /* a footer */
    }
    if (!ma_dr_mp3__on_seek_64(m, start, ma_dr_mp3_seek_origin_start)) return;
    got = ma_dr_mp3__on_read(m, b, sizeof b);
    for (at = 0; at + 4 <= got; ++at) {
        const uint8_t* f = b + at;
        int mpeg1, mono, sideInfo, frameSamples;
        size_t tag, lame;
        uint32_t flags;
        uint64_t delay, padding, audio;
        /* The first header that can be layer III's: sync, a version, layer III,
           a bit rate and a sample rate that exist. */
        if (f[0] != 0xFF || (f[1] & 0xE0) != 0xE0 || ((f[1] >> 3) & 3) == 1 || ((f[1] >> 1) & 3) != 1 ||
            (f[2] >> 4) == 0xF || ((f[2] >> 2) & 3) == 3)
            continue;
        mpeg1 = ((f[1] >> 3) & 3) == 3;
        mono = (f[3] >> 6) == 3;
        sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
        frameSamples = mpeg1 ? 1152 : 576;
        tag = at + 4 + ((f[1] & 1) ? 0 : 2) + (size_t)sideInfo;
        if (tag + 8 > got || (memcmp(b + tag, "Xing", 4) != 0 && memcmp(b + tag, "Info", 4) != 0)) return;
        flags = Be32(b + tag + 4);
        lame =
            tag + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
        if (lame + 24 > got ||
            (memcmp(b + lame, "LAME", 4) != 0 && memcmp(b + lame, "Lavc", 4) != 0 && memcmp(b + lame, "Lavf", 4) != 0))
            return;
        delay = ((uint64_t)b[lame + 21] << 4) | (b[lame + 22] >> 4);
        padding = ((uint64_t)(b[lame + 22] & 0x0F) << 8) | b[lame + 23];
        /* The tag's own frame decodes to silence ahead of the sound. */
        h->skip = (uint64_t)frameSamples + delay + kMp3DecoderDelay;
        /* The tag counts the frames after its own: delay, sound and padding. */
        audio = (flags & 1) ? (uint64_t)Be32(b + tag + 8) * (uint64_t)frameSamples : 0;
        if (audio > delay + padding) h->length = audio - delay - padding;
        return;
    }
}

static int SeekFile(FILE* file, uint64_t offset) {
#ifdef _WIN32
    return offset <= INT64_MAX && _fseeki64(file, (__int64)offset, SEEK_SET) == 0;
#else
    return offset <= (uint64_t)INT64_MAX && fseeko(file, (off_t)offset, SEEK_SET) == 0;
#endif
}

static size_t Mp3SourceRead(void* user, void* out, size_t bytes) {
    struct Mp3Source* s = (struct Mp3Source*)user;
    size_t got;
    if (s->pos >= s->end) return 0;
    if (bytes > s->end - s->pos) bytes = (size_t)(s->end - s->pos);
    got = fread(out, 1, bytes, s->file);
    s->pos += got;
    return got;
}

static ma_bool32 Mp3SourceSeek(void* user, int offset, ma_dr_mp3_seek_origin origin) {
    struct Mp3Source* s = (struct Mp3Source*)user;
    const uint64_t base = origin == ma_dr_mp3_seek_origin_current ? s->pos : 0;
    if (offset < 0 && (uint64_t)(-(int64_t)offset) > base) return MA_FALSE;
    if (!SeekFile(s->file, base + (uint64_t)(int64_t)offset)) return MA_FALSE;
    s->pos = base + (uint64_t)(int64_t)offset;
    return MA_TRUE;
}

/* Opens the file and finds where the library's reading ends. */
static int Mp3SourceOpen(struct Mp3Source* s, const char* path) {
    unsigned char tag[3];
    int64_t size;
#ifdef _WIN32
    wchar_t wide[kWidePathChars];
    if (!WidePath(path, wide)) return 0;
    s->file = _wfopen(wide, L"rb");
    if (!s->file) return 0;
    size = _fseeki64(s->file, 0, SEEK_END) == 0 ? _ftelli64(s->file) : -1;
#else
    s->file = fopen(path, "rb");
    if (!s->file) return 0;
    size = fseeko(s->file, 0, SEEK_END) == 0 ? (int64_t)ftello(s->file) : -1;
#endif
    if (size < 0) return 0;
    s->end = (uint64_t)size;
    if (s->end >= 128 && SeekFile(s->file, s->end - 128) && fread(tag, 1, 3, s->file) == 3 &&
        memcmp(tag, "TAG", 3) == 0)
        s->end -= 128;
    s->pos = 0;
    return SeekFile(s->file, 0);
}

void* Mp3OpenFile(const char* path, unsigned* rate, unsigned* channels, uint64_t* total) {
    struct Mp3Handle* h = (struct Mp3Handle*)calloc(1, sizeof(struct Mp3Handle));
    if (!h) return NULL;
    if (!Mp3SourceOpen(&h->source, path) || !ma_dr_mp3_init(&h->mp3, Mp3SourceRead, Mp3SourceSeek, &h->source, NULL)) {
        if (h->source.file) fclose(h->source.file);
        free(h);
        return NULL;
    }
    Mp3BuildIndex(h);
    Mp3ReadEncoderTag(h);
    /* The first read gives the first frame of the sound. */
    if (!ma_dr_mp3_seek_to_start_of_stream(&h->mp3) || (h->skip != 0 && !Mp3SeekDecoded(h, h->skip))) {
        Mp3Close(h);
        return NULL;
    }
    *rate = h->mp3.sampleRate;
    *channels = h->mp3.channels;
    *total = h->length;
    return h;
}

uint64_t Mp3Read(void* p, float* out, uint64_t frames) {
    struct Mp3Handle* h = (struct Mp3Handle*)p;
    if (h->length != 0) {
        const uint64_t at = h->mp3.currentPCMFrame - h->skip;
        if (frames > h->length - at) frames = at < h->length ? h->length - at : 0;
    }
    return ma_dr_mp3_read_pcm_frames_f32(&h->mp3, frames, out);
}
int Mp3Seek(void* p, uint64_t frame) {
    struct Mp3Handle* h = (struct Mp3Handle*)p;
    if (h->length != 0 && frame > h->length) return 0;
    return Mp3SeekDecoded(h, frame + h->skip);
}
void Mp3Close(void* p) {
    struct Mp3Handle* h = (struct Mp3Handle*)p;
    ma_dr_mp3_uninit(&h->mp3);
    fclose(h->source.file);
    free(h->frames);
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
