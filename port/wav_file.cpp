/*
 * Gathers interleaved stereo samples in memory and writes them out as one WAV file at the end.
 * Append cuts the samples at the dump's byte limit, which keeps the 32-bit sizes in the header
 * valid when WriteWav later passes them to the shared writer.
 */
#include "port/wav_file.h"

#include <cstdio>

#include "core/base/files.h"
#include "port/wav_header.h"

namespace port {

namespace {

template <typename Sample>
bool WriteSamples(const std::string& path, const std::vector<Sample>& samples, uint16_t format, uint32_t rate) {
    // The dump never holds more than the limit, so the size fits in 32 bits.
    const uint64_t dataBytes = uint64_t(samples.size()) * sizeof(Sample);
    uint8_t header[44];
    WavHeader(header, format, 2, rate, uint16_t(8 * sizeof(Sample)), uint32_t(dataBytes));
    std::FILE* f = quillmar::OpenFile(path, "wb");
    bool ok = f != nullptr;
    if (f) {
        ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
        // An empty dump still gives a valid file, with a header and no samples.
        if (ok && !samples.empty()) ok = std::fwrite(samples.data(), sizeof(Sample), samples.size(), f) == samples.size();
        // Buffered bytes may fail only at the close, so its result counts too. The close stands
        // first so that it runs even after a failed write.
        ok = std::fclose(f) == 0 && ok;
    }
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

template <typename Sample>
void WavDump<Sample>::Append(const Sample* data, size_t count, const char* name) {
    if (full) return;
    // Room in single samples, rounded down to whole stereo frames: a limit of 22 bytes holds 22 /
    // 4 * 2 = 10 int16_t samples.
    const uint64_t room = (limitBytes / (2 * sizeof(Sample)) * 2) - samples.size();
    if (count <= room) {
        samples.insert(samples.end(), data, data + count);
        return;
    }
    samples.insert(samples.end(), data, data + room);
    full = true;
    std::fprintf(stderr, "%s: the WAV file is full (%llu bytes of sound); the rest of the run is left out\n", name,
                 static_cast<unsigned long long>(uint64_t(samples.size()) * sizeof(Sample)));
}

// The template's body is in this source file, so each sample type in use needs an instantiation
// here.
template struct WavDump<int16_t>;
template struct WavDump<float>;

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples) {
    return WriteSamples(path, samples, 1, kBoardSampleRate);
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, uint32_t rate) {
    return WriteSamples(path, samples, 3, rate);
}

}  // namespace port
