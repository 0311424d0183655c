#pragma once
// One small interface over the four sound file libraries the custom soundtrack
// reads: learn a file's rate, channels, length and loop points, read float
// sample frames, seek to a sample frame.
#include <cstdint>
#include <memory>
#include <string>

namespace port {

class Decoder {
public:
    virtual ~Decoder() = default;
    // The next read starts at that sample frame; false when the library refuses.
    virtual bool Seek(uint64_t frame) = 0;
    // Up to frames interleaved sample frames; fewer means the end or a failure.
    virtual uint64_t Read(float* out, uint64_t frames) = 0;

    int32_t rate = 0;
    int32_t channels = 0;
    int64_t totalFrames = 0;  // 0: the file does not tell
    int64_t loopStart = -1;   // from the tags; -1 none
    // From the tags; -1 none. While tags are read a LOOPLENGTH of L waits here as -L-2.
    int64_t loopEnd = -1;
};

// Rates above this are no sound file anyone makes; refusing them keeps every
// product of a rate and a time far from overflow.
constexpr int32_t kMaxDecoderRate = 768000;

// Chooses the decoder from the file's first bytes, never from its name.
std::unique_ptr<Decoder> OpenDecoder(const std::string& path);
std::unique_ptr<Decoder> OpenFlac(const std::string& path);
std::unique_ptr<Decoder> OpenMp3(const std::string& path);
std::unique_ptr<Decoder> OpenWav(const std::string& path);

// Applies one KEY=value comment to the decoder's loop fields.
void ApplyLoopTag(Decoder& decoder, const char* text, size_t length);
// After all comments: a pending LOOPLENGTH becomes an end after the start.
void ResolveLoopLength(Decoder& decoder);
// The dr_flac metadata callback: the comments of a VORBIS_COMMENT block.
void OnFlacMetadata(void* flacDecoder, uint32_t type, const void* data, uint32_t size);

}  // namespace port
