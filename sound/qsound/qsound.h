#pragma once
// The board's QSound DSP: sixteen voices playing signed 8-bit samples from the
// sample ROM with pitch, loop, volume, pan and a send to one shared echo line,
// mixed into signed 16-bit stereo at 24,038 frames a second.
#include <cstdint>

#include "core/base/state_stream.h"

namespace quillmar {

// One voice's registers. The bank register written through a voice's slot
// serves the next voice (see QSound::Write).
struct QSoundVoice {
    uint16_t bank = 0x8000;  // bits 0-14: 64 KB bank of the sample ROM
    uint16_t address = 0;    // integer part of the position within the bank
    uint16_t phase = 0;      // fraction of the position, top 12 bits
    uint16_t rate = 0;       // step per frame in 1/4096 of a sample
    int16_t loop = 0;        // samples taken off the position when it reaches the end
    int16_t end = 0;         // end address, compared signed
    int16_t volume = 0;      // 0x4000 = 1.0
    int16_t echo = 0;        // send to the echo line
};

// Pan gains: entry i = 16,384 x sqrt((32 - i) / 32), rounded half away from zero.
extern const int16_t QSoundPanTable[33];

constexpr int QSoundVoiceCount = 16;
constexpr int QSoundEchoSize = 1024;
// Frames of silence after a reset, and frames made between program-select checks.
constexpr uint32_t kSilentFramesAfterReset = 4;
constexpr uint32_t kFramesBetweenChecks = 5;

// The voices as a frame reads them: one array a quantity, in the form the frame
// uses, so the per-voice loops run over plain arrays the compiler vectorises.
// Kept by every write that changes a voice; the registers above stay the state.
struct QSoundLanes {
    alignas(16) int32_t position[QSoundVoiceCount];  // address and phase as 16.12 fixed point
    alignas(16) int32_t rate[QSoundVoiceCount];
    alignas(16) int32_t end[QSoundVoiceCount];
    alignas(16) int32_t loopStep[QSoundVoiceCount];   // loop x 4096
    alignas(16) uint32_t bankBase[QSoundVoiceCount];  // (bank & 0x7FFF) << 16
    alignas(16) int16_t volume[QSoundVoiceCount];
    alignas(16) int16_t echo[QSoundVoiceCount];
    alignas(16) int16_t gainLeft[QSoundVoiceCount];
    alignas(16) int16_t gainRight[QSoundVoiceCount];
};

struct QSound {
    const uint8_t* rom = nullptr;  // byte pairs already swapped by the loader; not owned
    uint64_t romSize = 0;
    QSoundVoice voices[QSoundVoiceCount];
    uint16_t pan[QSoundVoiceCount] = {};  // 0x110 full left, 0x120 centre, 0x130 full right
    uint16_t echoLength = 0;
    int16_t echoFeedback = 0;
    int16_t echoDelay = 0;  // recomputed every frame from echoLength
    int16_t echoLast = 0;
    int16_t echoBuffer[QSoundEchoSize] = {};
    int16_t echoPosition = 0;  // always within the delay line
    uint16_t latch = 0;
    uint16_t programSelect = 0;
    uint8_t status = 0;  // 0x80 once a frame was made since the last commit
    uint32_t silentSamples = 0;
    uint32_t checkCounter = 0;
    uint8_t programFlag = 0;  // 1 after a reset for program 0x61A
    QSoundLanes lanes;

    QSound(const uint8_t* sampleRom, uint64_t sampleRomSize);

    // Clears status, latch, program select and check counter, then Reset(0).
    void Init();
    // The DSP's own reset for a program: voices, pans, echo line, four silent frames.
    void Reset(uint8_t flag);
    // Port 0: latch high byte; port 1: latch low byte; port 2: commit the latch to register `value`.
    void Write(uint32_t port, uint8_t value);
    // Makes one output frame: out[0] left, out[1] right.
    void RenderSample(int16_t out[2]);
    // Section QSND, both directions.
    void Serialize(StateStream& s);
    // Brings voice v's lanes up to date with its registers and pan.
    void RefreshLanes(int v);

    static constexpr uint32_t kStateTag = SectionTag("QSND");
};

}  // namespace quillmar
