#pragma once
// The custom soundtrack: once per emulated frame, the audio that stands in for
// the board's music, from the user's files. Song mode follows the core's
// MusicState; playlist mode plays the folder's files one after another.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/machine/board_timing.h"
#include "core/machine/music_state.h"
#include "soundtrack/decoder.h"

namespace port {

struct SoundtrackTrack {
    std::string path;  // empty: the song has no file
    double loopStartSeconds = -1.0;
    double loopEndSeconds = -1.0;
    uint8_t once = 0;
    int32_t volume = 100;  // percent, 0..400
};

using DecoderOpener = std::unique_ptr<Decoder> (*)(const std::string& path);

class Soundtrack {
public:
    Soundtrack();
    ~Soundtrack();

    // One frame of output, interleaved stereo float at `rate`; out is cleared first.
    void RenderSongs(const quillmar::MusicState& music, std::vector<float>& out);
    void RenderPlaylist(const quillmar::MusicState& music, std::vector<float>& out);
    void OpenSong(int32_t song);
    int32_t NextPlaylistFile();
    // Fills the tables from a folder; songs replaced, playlist files, or 0.
    uint32_t Load(const std::string& folder, quillmar::MusicState& music, bool shuffle);

    int32_t masterVolume = 100;
    std::vector<SoundtrackTrack> tracks;
    std::unique_ptr<Decoder> decoder;
    int32_t song = -1;
    uint32_t startCount = 0;
    uint64_t songClock = 0;
    uint64_t readPos = 0;
    uint64_t loopStart = 0;
    uint64_t loopEnd = 0;  // 0 until the end is known
    uint8_t once = 0;
    uint8_t ended = 0;
    uint8_t heard = 0;  // the open file gave a sample since it was opened
    float lastGain = 0.0f;
    int32_t rate = 0;
    std::vector<std::string> playlist;
    std::vector<uint64_t> order;
    uint64_t orderPos = 0;
    uint8_t shuffle = 0;
    double carry = 0.0;
    // Per playlist file, 1 once it failed: it is not tried again until the
    // folder is loaded again.
    std::vector<uint8_t> playlistFailed;
    // The files whose failure was said since the folder was loaded: each is said once.
    std::vector<std::string> told;

    // How files are opened; tests put a fake decoder here.
    DecoderOpener openDecoder = OpenDecoder;

private:
    static constexpr int kMaxChannels = 8;
    // A sound file's rate is at least this: below it the file holds no sound
    // anyone could hear, and a frame of the board would hold no sample of it.
    static constexpr int32_t kMinRate = 1000;

    // Says on standard error "soundtrack: <path> <why>", once per file until
    // the folder is loaded again.
    void Tell(const std::string& path, const std::string& why);

    static constexpr uint64_t kChunkFrames = 1024;

    // Opens a file the player can play; null, with the reason said once, when not.
    std::unique_ptr<Decoder> Open(const std::string& path);
    // Why a song's path is no file the player opens: missing, a folder, a pipe.
    void TellNotAFile(const std::string& path);
    // The playlist's file at index failed: it is skipped from now on.
    void MarkFailed(size_t index);

    void SeekLoopStart();
    void Jump(uint64_t target);
    bool LearnEnd();

    std::array<float, kChunkFrames * kMaxChannels> buffer_{};
};

// The board's frame rate: 8,000,000 / (512 x 262).
constexpr double kBoardFrameRate = quillmar::kFramesPerSecond;

// Song lists and the soundtrack folder's helpers.
using IniSections = std::map<std::string, std::map<std::string, std::string>>;
IniSections ReadSoundtrackIni(const std::string& path);
std::string ListSongs(const quillmar::MusicState& music);
std::vector<std::string> SongNameCandidates(uint16_t id);
std::string HexSongId(uint16_t id);
std::string ToLower(std::string text);
std::string Trim(const std::string& text);
double ParseClockTime(const std::string& text);
bool NaturalLess(const std::string& a, const std::string& b);
extern const char kSongsHeader[];

}  // namespace port
