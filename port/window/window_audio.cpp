/*
 * Queues each frame's 16-bit stereo samples on an SDL stream and passes the same tick on to the
 * soundtrack's output. Open comes first, Frame follows once a tick, and Close ends both streams.
 * Without a board stream, Frame still empties the sample buffer and runs the soundtrack.
 */
#include "port/window/window_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/machine/board_timing.h"
#include "core/machine/machine.h"
#include "port/run/port.h"

namespace port {

namespace {

constexpr double kBytesPerSecond = double(quillmar::kSampleRate) * 4;  // stereo 16-bit frames

}  // namespace

void WindowAudio::Open() {
    // Being set is enough, even to an empty value.
    log_ = std::getenv("QUILLMAR_AUDIO_LOG") != nullptr;
    const SDL_AudioSpec spec{SDL_AUDIO_S16LE, 2, int(quillmar::kSampleRate)};
    board_ = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    if (!board_) {
        std::fprintf(stderr, "Audio: %s\n", SDL_GetError());
        return;
    }
    // SDL opens such a device stream paused, so nothing would sound without this.
    SDL_ResumeAudioStreamDevice(board_);
    if (log_) {
        SDL_AudioSpec device{};
        int frames = 0;
        SDL_GetAudioDeviceFormat(SDL_GetAudioStreamDevice(board_), &device, &frames);
        std::fprintf(stderr, "audio: device %d Hz, %d channels, %d frames a buffer (%s)\n", device.freq,
                     device.channels, frames, SDL_GetCurrentAudioDriver());
    }
}

void WindowAudio::Frame(Port& port, bool ran, int32_t divisor) {
    // Both streams keep playing while silenced, so the queues stay in step.
    const bool silenced = port.menu.muted || log_;
    std::vector<int16_t>& samples = port.machine->samples;
    if (board_) SilenceStream(board_, silenced, boardSilenced_);
    if (board_ && ran && !samples.empty()) {
        // Measured before this frame's samples are added, so the queue length shows what was left
        // over.
        const QueueStep step = ControlQueue(board_, kBytesPerSecond, divisor);
        if (step.cleared) ++thrownAway_;
        leastQueued_ = std::min(leastQueued_, step.queued);
        if (log_ && port.frameCount % 60 == 0) {
            std::fprintf(stderr, "audio: frame %llu, %.0f ms waiting (least %.0f), ratio %.4f, thrown away %d times\n",
                         static_cast<unsigned long long>(port.frameCount), step.queued * 1000, leastQueued_ * 1000,
                         step.ratio, thrownAway_);
            // Starts a new minimum for the next report; a queue longer than one second therefore
            // shows as 1000 ms.
            leastQueued_ = 1.0;
        }
        SDL_PutAudioStreamData(board_, samples.data(), static_cast<int>(samples.size() * 2));
    }
    // Emptied even when nothing was queued, so old samples are not carried into a later tick.
    samples.clear();
    if (ran && port.soundtrackOn)
        soundtrack_.Frame(port.soundtrack, port.machine->music, port.soundtrackChunk, divisor, silenced);
}

// May be called again, as the destructor does, because the pointer is cleared.
void WindowAudio::Close() {
    if (board_) SDL_DestroyAudioStream(board_);
    board_ = nullptr;
    soundtrack_.Close();
}

}  // namespace port
