#include "port/run/wav_file.h"

#include <cstdio>
#include <cstring>

#include "core/base/files.h"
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

template <typename Sample>
bool WriteSamples(const std::string& path, const std::vector<Sample>& samples, uint32_t rate) {
    uint8_t header[kFloatWavHeaderBytes];
    const size_t headerBytes = HeaderFor<Sample>(header, rate, uint64_t(samples.size()) * sizeof(Sample));
    quillmar::OutputFile out;
    std::string error;
    if (out.Open(path, &error)) {
        out.Write(header, headerBytes);
        out.Write(samples.data(), samples.size() * sizeof(Sample));
        if (out.Commit(&error)) return true;
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// How many of count samples still fit under the limit, in whole stereo frames;
// at the limit, says once that the dump ends there.
template <typename Sample>
size_t Room(uint64_t heldBytes, uint64_t limitBytes, size_t count, bool& full, const char* name) {
    if (full) return 0;
    const uint64_t room = limitBytes / (2 * sizeof(Sample)) * 2 - heldBytes / sizeof(Sample);
    if (count <= room) return count;
    full = true;
    std::fprintf(stderr, "%s: the WAV file is full (%llu bytes of sound); the rest of the run is left out\n", name,
                 static_cast<unsigned long long>(heldBytes + room * sizeof(Sample)));
    return size_t(room);
}

}  // namespace

template <typename Sample>
void WavDump<Sample>::Append(const Sample* data, size_t count, const char* name) {
    const size_t n = Room<Sample>(uint64_t(samples.size()) * sizeof(Sample), limitBytes, count, full, name);
    samples.insert(samples.end(), data, data + n);
}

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
    if (n == 0) return file_.IsOpen() && !file_.Failed();
    if (!file_.Write(data, n * sizeof(Sample))) return false;
    dataBytes_ += n * sizeof(Sample);
    return true;
}

template <typename Sample>
bool WavStream<Sample>::Finish(uint32_t rate, std::string& error) {
    uint8_t header[kFloatWavHeaderBytes];
    const size_t headerBytes = HeaderFor<Sample>(header, rate, dataBytes_);
    file_.WriteAt(0, header, headerBytes);
    return file_.Commit(&error);
}

template struct WavDump<int16_t>;
template struct WavDump<float>;
template class WavStream<int16_t>;
template class WavStream<float>;

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
    return WriteSamples(path, samples, kBoardSampleRate);
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, uint32_t rate) {
    return WriteSamples(path, samples, rate);
}

}  // namespace port
