/*
 * Streams stereo sound into a WAV file whose size is unknown until the run ends. Opening writes a
 * header with zero sizes to hold its place, and appending adds samples up to the limit while
 * counting their bytes. Finishing overwrites that header with the counted size, then commits the
 * file.
 */
#include "port/run/wav_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "port/settings/wav_header.h"

namespace port {

namespace {

// The dump's header into header; returns its size. A dump never holds more
// than its limit, so the size fits in 32 bits.
template <typename Sample>
size_t HeaderFor(uint8_t (&header)[kFloatWavHeaderBytes], uint32_t rate, uint64_t dataBytes) {
    if constexpr (sizeof(Sample) == 4) {
        FloatWavHeader(header, 2, rate, uint32_t(dataBytes));
        return kFloatWavHeaderBytes;
    } else {
        uint8_t pcm[44];
        WavHeader(pcm, 1, 2, rate, 16, uint32_t(dataBytes));
        std::memcpy(header, pcm, sizeof pcm);
        return sizeof pcm;
    }
}

// How many of count samples still fit under the limit, in whole stereo frames;
// at the limit, says once that the dump ends there.
template <typename Sample>
size_t Room(uint64_t heldBytes, uint64_t limitBytes, size_t count, bool& full, const char* name) {
    if (full) return 0;
    // Rounds the limit down to whole frames, then takes off the samples held: with 16-bit samples,
    // a 10-byte limit and 4 bytes held, 10 / 4 * 2 - 2 leaves 2.
    const uint64_t room = limitBytes / (2 * sizeof(Sample)) * 2 - heldBytes / sizeof(Sample);
    if (count <= room) return count;
    full = true;
    std::fprintf(stderr, "%s: the WAV file is full (%llu bytes of sound); the rest of the run is left out\n", name,
                 static_cast<unsigned long long>(heldBytes + room * sizeof(Sample)));
    return size_t(room);
}

}  // namespace

template <typename Sample>
bool WavStream<Sample>::Open(const std::string& path, std::string& error) {
    dataBytes_ = 0;
    full_ = false;
    uint8_t header[kFloatWavHeaderBytes];
    const size_t headerBytes = HeaderFor<Sample>(header, 0, 0);
    if (!file_.Open(path, &error)) return false;
    return file_.Write(header, headerBytes);
}

template <typename Sample>
bool WavStream<Sample>::Append(const Sample* data, size_t count, const char* name) {
    const size_t n = Room<Sample>(dataBytes_, limitBytes, count, full_, name);
    // A full dump is no failure: dropped samples still give true while the file is good.
    if (n == 0) return file_.IsOpen() && !file_.Failed();
    if (!file_.Write(data, n * sizeof(Sample))) return false;
    dataBytes_ += n * sizeof(Sample);
    return true;
}

template <typename Sample>
bool WavStream<Sample>::AppendSilence(uint64_t count, const char* name) {
    static constexpr Sample kZeros[512] = {};
    while (count != 0) {
        const size_t n = size_t(std::min<uint64_t>(count, std::size(kZeros)));
        if (!Append(kZeros, n, name)) return false;
        // Without this, a full dump would keep looping over the silence that is left.
        if (full_) return true;
        count -= n;
    }
    return true;
}

template <typename Sample>
bool WavStream<Sample>::Finish(uint32_t rate, std::string& error) {
    uint8_t header[kFloatWavHeaderBytes];
    const size_t headerBytes = HeaderFor<Sample>(header, rate, dataBytes_);
    file_.WriteAt(0, header, headerBytes);
    return file_.Commit(&error);
}

// The member bodies are only in this file, so another sample type needs its own line here.
template class WavStream<int16_t>;
template class WavStream<float>;

}  // namespace port
