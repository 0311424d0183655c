#pragma once
// WAV dumps of a headless run: 16-bit stereo PCM at the board's 24,038 frames
// a second (--audio-dump) and 32-bit float stereo at the soundtrack's rate
// (--soundtrack-dump). A RIFF file counts its size in 32 bits, so a dump stops
// growing at that limit and says so once.
#include <cstdint>
#include <string>

#include "core/base/output_file.h"
#include "core/machine/board_timing.h"

namespace port {

inline constexpr uint32_t kBoardSampleRate = uint32_t(quillmar::kSampleRate);

// Most data bytes a WAV file can hold: the RIFF size (data + 36) must fit in
// 32 bits; kept to whole 8-byte frames so both formats end on a frame.
inline constexpr uint64_t kWavDataLimit = (0xFFFFFFFFull - 36) / 8 * 8;
// The same for float samples, whose header is 14 bytes longer (see wav_header.h).
inline constexpr uint64_t kFloatWavDataLimit = (0xFFFFFFFFull - 50) / 8 * 8;
template <typename Sample>
inline constexpr uint64_t kDataLimit = sizeof(Sample) == 4 ? kFloatWavDataLimit : kWavDataLimit;

// A dump (interleaved stereo) written as the run goes, so a long run holds no
// sound in memory: the header's sizes are filled in when it is finished, and
// the file is put in place only then.
template <typename Sample>
class WavStream {
public:
    uint64_t limitBytes = kDataLimit<Sample>;

    // False with a message when the file cannot be written.
    bool Open(const std::string& path, std::string& error);
    // Appends what still fits (at the limit says once on standard error that
    // the dump ends there; name: the option, for the message); false once the
    // file cannot take it.
    bool Append(const Sample* data, size_t count, const char* name);
    // Appends count zero samples, as Append does.
    bool AppendSilence(uint64_t count, const char* name);
    // The header with the rate and the size, then the file in place; false
    // with a message when it could not be written whole.
    bool Finish(uint32_t rate, std::string& error);

    bool IsOpen() const { return file_.IsOpen(); }
    bool Full() const { return full_; }
    uint64_t DataBytes() const { return dataBytes_; }
    uint64_t Samples() const { return dataBytes_ / sizeof(Sample); }
    std::string Error() const { return file_.Error(); }
    void Abandon() { file_.Abandon(); }

private:
    quillmar::OutputFile file_;
    uint64_t dataBytes_ = 0;
    bool full_ = false;
};

}  // namespace port
