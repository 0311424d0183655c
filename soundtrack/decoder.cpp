/*
 * Opens a soundtrack file and hands back one decoder interface over four libraries, chosen by the
 * file's first bytes. Each opener wraps its library handle in an object whose destructor closes
 * it, then copies rate, channels and total frames. Vorbis and FLAC also feed their comment tags
 * through one parser that sets the loop points. A loop given as a length is parked in loopEnd as a
 * negative code, so the resolving step must run after the tags have been read.
 */
#include "soundtrack/decoder.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include "stb_vorbis.h"

#include "core/base/files.h"
#include "soundtrack/decoders/decoder_libs.h"

namespace port {
namespace {

class Vorbis final : public Decoder {
public:
    explicit Vorbis(stb_vorbis* v) : v_(v) {}
    ~Vorbis() override { stb_vorbis_close(v_); }
    bool Seek(uint64_t frame) override {
        // The library takes a 32-bit sample number, so a larger frame is refused here instead of
        // wrapping to an earlier position.
        return frame <= UINT32_MAX && stb_vorbis_seek(v_, static_cast<unsigned>(frame)) != 0;
    }
    uint64_t Read(float* out, uint64_t frames) override {
        // The library counts the buffer in floats held in an int, so frames are capped to keep the
        // product within INT_MAX: at 2 channels, 1073741823 frames. A larger request therefore
        // returns short. The division needs channels of at least 1, which OpenDecoder checks.
        if (frames > uint64_t(INT_MAX) / uint64_t(channels)) frames = uint64_t(INT_MAX) / uint64_t(channels);
        int got = stb_vorbis_get_samples_float_interleaved(v_, channels, out, int(frames * uint64_t(channels)));
        return got > 0 ? uint64_t(got) : 0;
    }

private:
    stb_vorbis* v_;
};

class Flac final : public Decoder {
public:
    ~Flac() override {
        // The handle is still null when the open failed and OpenFlac drops the half-built object.
        if (flac_) FlacClose(flac_);
    }
    bool Seek(uint64_t frame) override { return FlacSeek(flac_, frame) != 0; }
    uint64_t Read(float* out, uint64_t frames) override { return FlacRead(flac_, out, frames); }
    void* flac_ = nullptr;
};

class Mp3 final : public Decoder {
public:
    ~Mp3() override {
        if (mp3_) Mp3Close(mp3_);
    }
    bool Seek(uint64_t frame) override { return Mp3Seek(mp3_, frame) != 0; }
    uint64_t Read(float* out, uint64_t frames) override { return Mp3Read(mp3_, out, frames); }
    void* mp3_ = nullptr;
};

class Wav final : public Decoder {
public:
    ~Wav() override {
        if (wav_) WavClose(wav_);
    }
    bool Seek(uint64_t frame) override { return WavSeek(wav_, frame) != 0; }
    uint64_t Read(float* out, uint64_t frames) override { return WavRead(wav_, out, frames); }
    void* wav_ = nullptr;
};

void FlacBlock(void* user, uint32_t type, const void* data, uint32_t size) { OnFlacMetadata(user, type, data, size); }

// The top byte is widened before its shift, because as a promoted int a value of 0x80 or more
// would shift into the sign bit. The caller must have 4 readable bytes at p.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Signed decimal as strtoll reads it; false when it does not fit in 64 bits.
bool ParseTagNumber(const std::string& text, int64_t& value) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t magnitude = 0;
    // The negative range reaches one further, so INT64_MIN itself parses.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        unsigned digit = unsigned(text[i] - '0');
        // Tested before multiplying, so magnitude never passes the limit. With limit
        // 9223372036854775807 and magnitude 922337203685477580, a digit 7 is accepted and an 8 is
        // refused.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    // Negating in unsigned arithmetic avoids signed overflow for INT64_MIN. Text without digits
    // gives 0 and still succeeds, and anything after the digits is ignored.
    value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

}  // namespace

// Takes one KEY=value comment, the key in any letter case; text need not end in a null. LOOPEND
// and LOOPLENGTH both write loopEnd, so the later of the two wins.
void ApplyLoopTag(Decoder& decoder, const char* text, size_t length) {
    std::string comment(text, length);
    size_t eq = comment.find('=');
    if (eq == std::string::npos) return;
    std::string key = comment.substr(0, eq);
    for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
    int64_t value = 0;
    // A figure that does not fit is no loop point at all.
    if (!ParseTagNumber(comment.substr(eq + 1), value)) return;
    if (key == "LOOPSTART") {
        decoder.loopStart = value;
    } else if (key == "LOOPEND") {
        decoder.loopEnd = value;
    } else if (key == "LOOPLENGTH") {
        if (value == INT64_MAX || value == INT64_MIN) return;  // -value - 2 would overflow
        // The start may not be known yet, so a length is stored below -1: 0 becomes -2 and 1000
        // becomes -1002.
        decoder.loopEnd = -value - 2;
    }
}

void ResolveLoopLength(Decoder& decoder) {
    // From -1 up, loopEnd is already final and stays as it is.
    if (decoder.loopEnd >= -1) return;
    // Undoes the code: -1002 gives back 1000, and with loopStart 500 the end becomes 1500. A
    // negative start, or a sum past INT64_MAX, leaves -1 instead.
    const int64_t length = -(decoder.loopEnd + 2);
    if (decoder.loopStart < 0 || decoder.loopStart > INT64_MAX - length)
        decoder.loopEnd = -1;
    else
        decoder.loopEnd = decoder.loopStart + length;
}

void OnFlacMetadata(void* flacDecoder, uint32_t type, const void* data, uint32_t size) {
    if (type != 4) return;  // VORBIS_COMMENT
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const uint8_t* end = p + size;
    if (end - p < 4) return;
    uint32_t vendor = Le32(p);
    p += 4;
    // Summed in 64 bits so a huge vendor length cannot wrap; the extra 4 bytes cover the count
    // read next.
    if (uint64_t(end - p) < uint64_t(vendor) + 4) return;
    p += vendor;
    uint32_t count = Le32(p);
    p += 4;
    // The stated count alone does not bound the walk; it also ends when no whole length field
    // remains. Tags applied before a truncated entry are kept.
    for (uint32_t i = 0; i < count && end - p >= 4; ++i) {
        uint32_t length = Le32(p);
        p += 4;
        if (uint64_t(end - p) < length) return;
        ApplyLoopTag(*static_cast<Decoder*>(flacDecoder), reinterpret_cast<const char*>(p), length);
        p += length;
    }
}

std::unique_ptr<Decoder> OpenFlac(const std::string& path) {
    auto flac = std::make_unique<Flac>();
    unsigned rate = 0, channels = 0;
    uint64_t total = 0;
    // The cast to Decoder* matters: OnFlacMetadata turns the void pointer back into exactly that
    // type.
    flac->flac_ = FlacOpenFile(path.c_str(), FlacBlock, static_cast<Decoder*>(flac.get()), &rate, &channels, &total);
    if (!flac->flac_) return nullptr;
    // A rate too large for int32_t becomes 0, which OpenDecoder then rejects.
    flac->rate = rate > unsigned(INT32_MAX) ? 0 : int32_t(rate);
    flac->channels = int32_t(channels);
    flac->totalFrames = total > uint64_t(INT64_MAX) ? 0 : int64_t(total);
    ResolveLoopLength(*flac);
    return flac;
}

std::unique_ptr<Decoder> OpenMp3(const std::string& path) {
    auto mp3 = std::make_unique<Mp3>();
    unsigned rate = 0, channels = 0;
    uint64_t total = 0;
    // The encoder's delay and padding are left out, so the first frame read is
    // the first frame that was encoded.
    mp3->mp3_ = Mp3OpenFile(path.c_str(), &rate, &channels, &total);
    if (!mp3->mp3_) return nullptr;
    mp3->rate = rate > unsigned(INT32_MAX) ? 0 : int32_t(rate);
    mp3->channels = int32_t(channels);
    mp3->totalFrames = total > uint64_t(INT64_MAX) ? 0 : int64_t(total);
    return mp3;
}

std::unique_ptr<Decoder> OpenWav(const std::string& path) {
    auto wav = std::make_unique<Wav>();
    unsigned rate = 0, channels = 0;
    uint64_t total = 0;
    wav->wav_ = WavOpenFile(path.c_str(), &rate, &channels, &total);
    if (!wav->wav_) return nullptr;
    wav->rate = rate > unsigned(INT32_MAX) ? 0 : int32_t(rate);
    wav->channels = int32_t(channels);
    wav->totalFrames = total > uint64_t(INT64_MAX) ? 0 : int64_t(total);
    return wav;
}

namespace {

std::unique_ptr<Decoder> OpenVorbis(const std::string& path) {
    std::FILE* file = quillmar::OpenFile(path, "rb");
    if (!file) return nullptr;
    int error = 0;
    // Told to close on free, the library closes the file itself when the open
    // fails too, so it is never closed here.
    stb_vorbis* v = stb_vorbis_open_file(file, 1, &error, nullptr);
    if (!v) return nullptr;
    // From here the object owns the handle and closes it on every way out.
    auto vorbis = std::make_unique<Vorbis>(v);
    stb_vorbis_info info = stb_vorbis_get_info(v);
    vorbis->rate = info.sample_rate > unsigned(INT32_MAX) ? 0 : int32_t(info.sample_rate);
    vorbis->channels = info.channels;
    unsigned length = stb_vorbis_stream_length_in_samples(v);
    vorbis->totalFrames = length == 0xFFFFFFFFu ? 0 : int64_t(length);
    stb_vorbis_comment comments = stb_vorbis_get_comment(v);
    for (int i = 0; i < comments.comment_list_length; ++i)
        if (comments.comment_list[i])
            ApplyLoopTag(*vorbis, comments.comment_list[i], std::strlen(comments.comment_list[i]));
    ResolveLoopLength(*vorbis);
    return vorbis;
}

}  // namespace

std::unique_ptr<Decoder> OpenDecoder(const std::string& path) {
    std::FILE* file = quillmar::OpenFile(path, "rb");
    if (!file) return nullptr;
    unsigned char head[12] = {};
    size_t got = std::fread(head, 1, sizeof head, file);
    // Closed before choosing, since each opener opens the path again for itself.
    std::fclose(file);
    // Every marker compared below is 4 bytes long, so a shorter file cannot be identified.
    if (got < 4) return nullptr;
    std::unique_ptr<Decoder> decoder;
    if (std::memcmp(head, "OggS", 4) == 0)
        decoder = OpenVorbis(path);
    else if (std::memcmp(head, "fLaC", 4) == 0)
        decoder = OpenFlac(path);
    else if (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0)
        decoder = OpenWav(path);
    else
        decoder = OpenMp3(path);
    // Resetting runs the destructor, which also closes the library's handle.
    if (decoder && (decoder->rate < 1 || decoder->rate > kMaxDecoderRate || decoder->channels < 1)) decoder.reset();
    return decoder;
}

}  // namespace port
