/*
 * Turns the music state of one board frame into interleaved stereo samples at the playing file's
 * own rate, from either a song chosen by id or a playlist. RenderSongs is the entry: it empties
 * the output, then hands over to RenderPlaylist when a playlist is loaded. Otherwise it reopens on
 * a new song or start count, and either reads on to where the song should be by now or jumps
 * there. Both ways share the decoder, its rate and the read buffer, and both get their files
 * through Open, which refuses unusable ones and reports them.
 */
#include "soundtrack/soundtrack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

namespace port {
namespace {

constexpr char kNotReadable[] = "is not a sound file this reads (Ogg Vorbis, FLAC, MP3, WAV)";
// Marks that no order has been drawn yet. NextPlaylistFile tests for it before incrementing, since
// adding one to it would wrap to 0.
constexpr uint64_t kNoOrder = ~uint64_t(0);

// The program's one shuffle engine, seeded once per run on first use.
std::mt19937& ShuffleEngine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

// Seconds of the ini loop as a sample frame; false when it does not fit.
bool SecondsToFrame(double seconds, int32_t rate, uint64_t& frame) {
    double product = seconds * double(rate);
    // The upper bound is 2^64: converting a double that large to uint64_t is undefined. Fractions
    // are cut off, so 1.5 seconds at 44100 gives 66150.
    if (!std::isfinite(product) || product < 0.0 || product >= 18446744073709551616.0) return false;
    frame = uint64_t(product);
    return true;
}

}  // namespace

Soundtrack::Soundtrack() = default;
Soundtrack::~Soundtrack() = default;

// Reports a path once per object; a later, different reason for the same path is dropped, which
// keeps per-frame callers from flooding stderr.
void Soundtrack::Tell(const std::string& path, const std::string& why) {
    if (std::find(told.begin(), told.end(), path) != told.end()) return;
    told.push_back(path);
    std::fprintf(stderr, "soundtrack: %s %s\n", path.c_str(), why.c_str());
}

std::unique_ptr<Decoder> Soundtrack::Open(const std::string& path) {
    std::unique_ptr<Decoder> opened = openDecoder(path);
    if (!opened) {
        Tell(path, kNotReadable);
    } else if (opened->channels > kMaxChannels) {
        Tell(path, "has " + std::to_string(opened->channels) + " channels; the soundtrack plays files of 1 to " +
                       std::to_string(kMaxChannels));
        opened.reset();
    } else if (opened->rate < kMinRate) {
        Tell(path, "gives " + std::to_string(opened->rate) + " samples a second; the soundtrack plays files of " +
                       std::to_string(kMinRate) + " or more");
        opened.reset();
    }
    // Cleared for each file opened and set by its first frames read, so "gives no sound" is judged
    // per opening.
    heard = 0;
    return opened;
}

void Soundtrack::OpenSong(int32_t id) {
    // Recorded even when the open fails, so RenderSongs does not try the same bad song again on
    // every frame.
    song = id;
    decoder.reset();
    readPos = 0;
    songClock = 0;
    ended = 0;
    lastGain = 0.0f;
    if (id < 0 || uint64_t(id) >= tracks.size() || tracks[size_t(id)].path.empty()) return;
    const SoundtrackTrack& track = tracks[size_t(id)];
    decoder = Open(track.path);
    if (!decoder) return;
    rate = decoder->rate;
    once = track.once;
    loopStart = loopEnd = 0;
    uint64_t iniStart = 0, iniEnd = 0;
    // The ini loop wins over the file's tags only when both its ends are usable. A loopEnd of 0
    // from here on means that the end is not known yet.
    if (track.loopStartSeconds >= 0.0 && track.loopEndSeconds > track.loopStartSeconds &&
        SecondsToFrame(track.loopStartSeconds, rate, iniStart) && SecondsToFrame(track.loopEndSeconds, rate, iniEnd)) {
        loopStart = iniStart;
        loopEnd = iniEnd;
    } else if (decoder->loopStart >= 0) {
        loopStart = uint64_t(decoder->loopStart);
        loopEnd = decoder->loopEnd > decoder->loopStart ? uint64_t(decoder->loopEnd) : 0;
    }
    const uint64_t total = decoder->totalFrames > 0 ? uint64_t(decoder->totalFrames) : 0;
    // With a total of 1000, an unknown end or one of 1200 becomes 1000; a start of 1500 then falls
    // back to 0.
    if (total != 0 && (loopEnd == 0 || loopEnd > total)) loopEnd = total;
    if (loopEnd != 0 && loopStart >= loopEnd) loopStart = 0;
}

void Soundtrack::SeekLoopStart() {
    readPos = loopStart;
    ended = !decoder->Seek(loopStart);
}

// The file's length by reading it through once; for a file that does not tell
// it, when a jump lands past its end.
bool Soundtrack::LearnEnd() {
    // Leaves the decoder at the end of the file, so the caller must seek before reading on.
    if (!decoder->Seek(0)) return false;
    uint64_t length = 0;
    for (;;) {
        uint64_t got = decoder->Read(buffer_.data(), kChunkFrames);
        length += got;
        if (got < kChunkFrames) break;
    }
    if (length == 0) return false;
    loopEnd = length;
    if (loopStart >= loopEnd) loopStart = 0;
    return true;
}

// Moves to a song time without making any sound. songClock keeps the unwrapped time, while readPos
// is the place in the file.
void Soundtrack::Jump(uint64_t target) {
    songClock = target;
    readPos = target;
    if (!once && loopEnd != 0 && target >= loopEnd) {
        if (loopEnd > loopStart) {
            // With a loop from 100 to 400, target 1050 gives 100 + 950 % 300 = 150.
            readPos = loopStart + (target - loopStart) % (loopEnd - loopStart);
            ended = !decoder->Seek(readPos);
        } else {
            ended = 1;
        }
    } else if (once && loopEnd != 0 && target >= loopEnd) {
        ended = 1;
    } else {
        ended = !decoder->Seek(target);
        // A looping song that does not tell its length: a seek past its end
        // fails; learn the end and wrap instead of falling silent.
        if (ended && !once && loopEnd == 0 && LearnEnd() && loopEnd > loopStart && target >= loopEnd) {
            readPos = loopStart + (target - loopStart) % (loopEnd - loopStart);
            ended = !decoder->Seek(readPos);
        }
    }
    // The next rendered frame fades in from silence, which avoids a click at the new place.
    lastGain = 0.0f;
}

void Soundtrack::RenderSongs(const quillmar::MusicState& music, std::vector<float>& out) {
    out.clear();
    if (!playlist.empty()) {
        RenderPlaylist(music, out);
        return;
    }
    if (music.song != song || music.startCount != startCount) {
        startCount = music.startCount;
        OpenSong(music.song);
    }
    if (!decoder) return;
    // Computed from the start each time, so rounding never adds up: at 735.5 samples a frame the
    // targets are 735, 1471, 2206.
    const uint64_t target = uint64_t(double(rate) / kBoardFrameRate * double(music.framesSinceStart));
    // A step back or one of more than a quarter second (11025 frames at 44100) is a jump. The
    // first test also keeps the unsigned subtraction from wrapping.
    if (target < songClock || target - songClock > uint64_t(rate / 4)) {
        Jump(target);
        return;
    }
    const uint64_t n = target - songClock;
    songClock = target;
    const double volume = tracks[size_t(song)].volume;
    // Both volumes are percentages and both gains count 65536 as full: volume 80, master volume
    // 50, and gains 32768 and 65536 give 0.2.
    const float g1 =
        float(volume * (masterVolume / 100.0) / 100.0 * (music.musicGain / 65536.0) * (music.masterGain / 65536.0));
    const float g0 = lastGain;
    const int channels = decoder->channels;
    out.reserve(2 * n);
    uint64_t remaining = n;
    while (remaining > 0 && !ended) {
        uint64_t want = std::min<uint64_t>(remaining, kChunkFrames);
        // Stops the read at the loop end: at 950 with the end at 1000, a want of 200 becomes 50,
        // and the other 150 come from the loop start.
        if (!once && loopEnd != 0 && readPos < loopEnd) want = std::min(want, loopEnd - readPos);
        uint64_t got = std::min(want, decoder->Read(buffer_.data(), want));
        const float* frame = buffer_.data();
        for (uint64_t i = 0; i < got; ++i, frame += channels) {
            // Counted from the whole output, so the ramp runs on across chunks and loop jumps.
            // From 0 to 0.8 over 4 frames it gives 0.2, 0.4, 0.6, 0.8.
            const float k = float(out.size() / 2 + 1);
            const float gain = (k * (g1 - g0)) / float(n) + g0;
            out.push_back(gain * frame[0]);
            // Mono goes to both sides; channels past the second are not heard.
            out.push_back(gain * frame[channels > 1 ? 1 : 0]);
        }
        if (got != 0) heard = 1;
        if (got == 0 && !heard && readPos == 0) Tell(tracks[size_t(song)].path, "gives no sound");
        readPos += got;
        if (got < want) {
            // The file ended (or failed): its real end is the loop end.
            if (loopEnd == 0 || loopEnd > readPos) loopEnd = readPos;
            // Nothing read right at the loop start means another seek there would bring nothing
            // either, and the loop would never finish.
            if (once || loopEnd <= loopStart || (got == 0 && readPos == loopStart)) {
                ended = 1;
                break;
            }
            SeekLoopStart();
        } else if (!once && loopEnd != 0 && readPos >= loopEnd) {
            SeekLoopStart();
        }
        remaining -= got;
    }
    lastGain = g1;
}

// Plays files one after another with no clock, seek or loop; the song id and the music gain play
// no part.
void Soundtrack::RenderPlaylist(const quillmar::MusicState& music, std::vector<float>& out) {
    if (!decoder) NextPlaylistFile();
    if (!decoder) return;
    rate = decoder->rate;
    const double x = double(rate) / kBoardFrameRate + carry;
    uint64_t n = uint64_t(x);
    // The fraction waits for the next frame: 735.5 samples a frame gives 735, then 736.
    carry = x - double(n);
    const float gain = float(music.masterGain / 65536.0 * masterVolume / 100.0);
    const int channels = decoder->channels;
    out.reserve(2 * n);
    if (n == 0) return;
    for (;;) {
        const uint64_t want = std::min<uint64_t>(n, kChunkFrames);
        const uint64_t got = std::min(want, decoder->Read(buffer_.data(), want));
        const float* frame = buffer_.data();
        for (uint64_t i = 0; i < got; ++i, frame += channels) {
            out.push_back(gain * frame[0]);
            out.push_back(gain * frame[channels > 1 ? 1 : 0]);
        }
        // A short read is not taken as the end; only an empty one is, so a file's last frames are
        // still played.
        if (got == 0) {
            // A file that gives nothing from its start is not opened again.
            if (!heard) {
                // orderPos still names the file that just ended, as only NextPlaylistFile moves
                // it.
                const size_t index = size_t(order[size_t(orderPos)]);
                Tell(playlist[index], "gives no sound");
                MarkFailed(index);
            }
            // What this frame made stays at the rate it was made at; the next
            // file's rate takes over with the next frame.
            const int32_t renderedRate = rate;
            NextPlaylistFile();
            if (!out.empty()) rate = renderedRate;
            return;
        }
        heard = 1;
        n -= got;
        if (n == 0) return;
    }
}

void Soundtrack::MarkFailed(size_t index) {
    // Sized on the first failure, and indexed by place in the playlist, so the marks outlast a
    // reshuffle.
    if (playlistFailed.size() != playlist.size()) playlistFailed.assign(playlist.size(), 0);
    playlistFailed[index] = 1;
}

int32_t Soundtrack::NextPlaylistFile() {
    decoder.reset();
    // Once every file has failed, nothing is tried until the folder is loaded again.
    const bool allFailed = playlistFailed.size() == playlist.size() &&
                           std::find(playlistFailed.begin(), playlistFailed.end(), 0) == playlistFailed.end();
    if (playlist.empty() || allFailed) return rate;
    // One try per file at most, skipped ones included, so a call always ends. If none opens,
    // decoder stays null and the next RenderPlaylist call tries again.
    for (size_t tries = 0; tries < playlist.size() && !decoder; ++tries) {
        const bool none = orderPos == kNoOrder;
        if (!none) ++orderPos;
        // A new round starts here, with a fresh shuffle if that is on.
        if (none || orderPos >= order.size()) {
            order.resize(playlist.size());
            std::iota(order.begin(), order.end(), uint64_t(0));
            if (shuffle) std::shuffle(order.begin(), order.end(), ShuffleEngine());
            orderPos = 0;
        }
        const size_t index = size_t(order[size_t(orderPos)]);
        if (index < playlistFailed.size() && playlistFailed[index]) continue;
        decoder = Open(playlist[index]);
        if (!decoder) MarkFailed(index);
    }
    if (decoder) rate = decoder->rate;
    return rate;
}

}  // namespace port
