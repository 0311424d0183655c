#pragma once
// The window's two audio streams, the board's sound and the custom
// soundtrack's: each is kept near the same short queue by nudging its playback
// speed, and is silenced through its gain rather than by dropping its data, so
// that unmuting never finds a stale queue.
#include <SDL3/SDL.h>

#include <cstdint>
#include <vector>

namespace quillmar {
struct MusicState;
}

namespace port {

class Soundtrack;

// Gain 0 or 1, set only when `silenced` differs from what the stream was last given.
void SilenceStream(SDL_AudioStream* stream, bool silenced, bool& given);

struct QueueStep {
    double queued = 0;  // seconds of input waiting, times the speed divisor
    double ratio = 1;   // the frequency ratio the stream now plays at
    bool cleared = false;
};
// Measures the queue, throws it away when it grew past the limit, and sets the
// ratio that steers it back to the target.
QueueStep ControlQueue(SDL_AudioStream* stream, double bytesPerSecond, int32_t divisor);

// The custom soundtrack's stream: 32-bit float stereo at the rate of the file
// playing, opened on the default device when the first output comes.
class SoundtrackOutput {
public:
    SoundtrackOutput() = default;
    SoundtrackOutput(const SoundtrackOutput&) = delete;
    SoundtrackOutput& operator=(const SoundtrackOutput&) = delete;
    ~SoundtrackOutput() { Close(); }

    // After a frame that ran with the soundtrack on: the player's output for it.
    void Frame(Soundtrack& player, const quillmar::MusicState& music, std::vector<float>& chunk, int32_t divisor,
               bool silenced);
    // One frame's output at `rate`. A stream that cannot open drops the output;
    // the next frame with output tries again.
    void Push(const std::vector<float>& out, int32_t rate, int32_t divisor, bool silenced);
    void Close();

    SDL_AudioStream* stream = nullptr;
    int32_t rate = 0;  // the rate the stream was last given
    bool silenced = false;
};

}  // namespace port
