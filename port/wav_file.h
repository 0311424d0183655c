#pragma once
// WAV dumps of a headless run: 16-bit stereo PCM at the board's 24,038 frames
// a second (--audio-dump) and 32-bit float stereo at the soundtrack's rate
// (--soundtrack-dump). A RIFF file counts its size in 32 bits, so a dump stops
// growing at that limit and says so once.
#include <cstdint>
#include <string>
#include <vector>

namespace port {

inline constexpr uint32_t kBoardSampleRate = 24038;

// Most data bytes a WAV file can hold: the RIFF size (data + 36) must fit in
// 32 bits; kept to whole 8-byte frames so both formats end on a frame.
inline constexpr uint64_t kWavDataLimit = (0xFFFFFFFFull - 36) / 8 * 8;

// Samples gathered for one dump (interleaved stereo), up to the size limit.
template <typename Sample>
struct WavDump {
    std::vector<Sample> samples;
    uint64_t limitBytes = kWavDataLimit;
    bool full = false;

    // Appends what still fits; at the limit says once on standard error that
    // the dump ends there (name: the option, for the message).
    void Append(const Sample* data, size_t count, const char* name);
};

// Writes the header and the samples; "cannot write <path>" on standard error
// and false when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples);
bool WriteWav(const std::string& path, const std::vector<float>& samples, uint32_t rate);

}  // namespace port
