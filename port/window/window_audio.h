#pragma once
// The window's sound: the board's samples on a stream of their own, its queue
// kept short, and the custom soundtrack's stream beside it. QUILLMAR_AUDIO_LOG
// in the environment silences both and prints how the board's queue fares.
#include <SDL3/SDL.h>

#include <cstdint>

#include "port/window/audio_output.h"

namespace port {

class Port;

class WindowAudio {
public:
    WindowAudio() = default;
    WindowAudio(const WindowAudio&) = delete;
    WindowAudio& operator=(const WindowAudio&) = delete;
    ~WindowAudio() { Close(); }

    // Opens the board's stream on the default device; one that cannot open
    // is said on stderr and the run goes on without it.
    void Open();
    // After a tick (ran: a frame was made): the frame's board samples to
    // their stream, then cleared, and with the soundtrack on its output.
    void Frame(Port& port, bool ran, int32_t divisor);
    void Close();

    bool Logging() const { return log_; }

private:
    SDL_AudioStream* board_ = nullptr;
    bool boardSilenced_ = false;
    SoundtrackOutput soundtrack_;
    bool log_ = false;
    int32_t thrownAway_ = 0;
    double leastQueued_ = 1.0;
};

}  // namespace port
