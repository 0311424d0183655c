/*
 * Feeds SDL audio streams while holding their queues short. For the soundtrack, Frame renders the
 * player's output and Push opens or retunes the stream, sets its gain, steers its queue and only
 * then adds the new samples. The stream, its rate and its gain state belong together and are reset
 * together by Close.
 */
#include "port/window/audio_output.h"

#include <cstdio>

#include "port/window/picture_geometry.h"
#include "soundtrack/soundtrack.h"

namespace port {

void SilenceStream(SDL_AudioStream* stream, bool silenced, bool& given) {
    if (silenced == given) return;
    SDL_SetAudioStreamGain(stream, silenced ? 0.0f : 1.0f);
    given = silenced;
}

QueueStep ControlQueue(SDL_AudioStream* stream, double bytesPerSecond, int32_t divisor) {
    QueueStep step;
    // Bytes become seconds, scaled by the divisor: 19200 bytes at 384000 a second with divisor 2
    // count as 0.1.
    step.queued = SDL_GetAudioStreamQueued(stream) / bytesPerSecond * divisor;
    if (step.queued > kQueueLimit) {
        SDL_ClearAudioStream(stream);
        step.cleared = true;
        step.queued = 0;
    }
    // After a clear the queue counts as 0, so the ratio drops to 0.986 / divisor and the queue can
    // refill.
    step.ratio = QueueRatio(step.queued, divisor);
    SDL_SetAudioStreamFrequencyRatio(stream, static_cast<float>(step.ratio));
    return step;
}

void SoundtrackOutput::Frame(Soundtrack& player, const quillmar::MusicState& music, std::vector<float>& chunk,
                             int32_t divisor, bool silenced) {
    if (player.tracks.empty() && player.playlist.empty()) return;
    player.RenderSongs(music, chunk);
    if (!chunk.empty()) Push(chunk, player.rate, divisor, silenced);
}

void SoundtrackOutput::Push(const std::vector<float>& out, int32_t outRate, int32_t divisor, bool silence) {
    if (outRate <= 0) return;
    const SDL_AudioSpec spec{SDL_AUDIO_F32LE, 2, outRate};
    if (!stream) {
        stream = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
        if (!stream) {
            std::fprintf(stderr, "Audio (soundtrack): %s\n", SDL_GetError());
            return;
        }
        // SDL opens a device stream paused, so nothing would sound without this.
        SDL_ResumeAudioStreamDevice(stream);
        rate = outRate;
        // A new stream starts at gain 1, and SilenceStream compares against this value.
        silenced = false;
    } else if (rate != outRate) {
        // Samples already queued keep their old rate; the new one holds for what is put in next.
        SDL_SetAudioStreamFormat(stream, &spec, nullptr);
        rate = outRate;
    }
    SilenceStream(stream, silence, silenced);
    // Unlike the board's stream, a flush here is not counted: the log reports the board's.
    ControlQueue(stream, rate * 8.0, divisor);
    SDL_PutAudioStreamData(stream, out.data(), static_cast<int>(out.size() * sizeof(float)));
}

void SoundtrackOutput::Close() {
    // Destroying a stream opened together with its device closes the device as well.
    if (stream) SDL_DestroyAudioStream(stream);
    stream = nullptr;
    rate = 0;
    silenced = false;
}

}  // namespace port
