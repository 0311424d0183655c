#pragma once
// The native sound driver's saved block, laid out byte for byte as the SDRV
// state section stores it (little-endian, padding kept and saved as it is).
#include <cstddef>
#include <cstdint>

namespace quillmar {

// SoundChannel::envelope: the stage the volume envelope is in.
enum SoundEnvelope : uint8_t {
    kEnvelopeAttack = 0,
    kEnvelopeDecay = 1,
    kEnvelopeSustain = 3,  // decaying from the sustain level at the sustain rate
    kEnvelopeRelease = 4,
    kEnvelopeOff = 5,
};

// SoundChannel::flags, bit by bit.
enum ChannelFlag : uint8_t {
    kFlagWritePitch = 0x01,  // the pitch must be written at the next update
    kFlagSongPitch = 0x02,   // the instrument's sample word had bit 15: the song's pitch offset applies
    kFlagVibrato = 0x04,
    kFlagTremolo = 0x08,
    kFlagTie = 0x10,         // the next note does not restart the sample
    kFlagLfoRestart = 0x20,  // the LFO restarts at every note
    kFlagLfoQuarter = 0x40,  // bits 6-7 count the LFO's quarter periods
    kFlagLfoFalling = 0x80,
    kFlagLfoQuarters = 0xC0,
};

// The master and music fade states: 0 when no fade runs.
inline constexpr uint8_t kFadeIn = 1;
inline constexpr uint8_t kFadeOut = 0xFF;

#pragma pack(push, 1)

struct PanMove {
    uint8_t mode;  // 0 bounce, 1 stop at the target, 2 go on to the far end, 0xFF still
    uint8_t padding;
    uint16_t position;  // pan 0-0x20 in the high byte, fraction in the low byte
    int8_t step;
    uint8_t target;
    int16_t speed;
    int16_t speed2;
    uint8_t delay;
};
static_assert(sizeof(PanMove) == 11);

struct SoundChannel {
    uint8_t state;
    uint8_t priority;
    uint8_t padding0[2];
    uint32_t time;
    uint32_t gate;
    uint32_t place;
    uint32_t start;
    uint8_t loopCount[4];
    uint32_t loopPoint[4];
    int16_t pitchOffset;
    int8_t transposeA;
    int8_t transposeB;
    int16_t detune;
    uint8_t baseNote;
    uint8_t fineTune;
    uint8_t flags;
    uint8_t glide;
    int16_t glideSpeed;
    uint16_t pitch;
    uint16_t targetPitch;
    uint16_t volume;
    uint8_t expression;
    int8_t volumeOffsetA;
    int8_t volumeOffsetB;
    uint8_t padding1;
    uint16_t level;
    uint16_t bank;
    uint8_t envelope;
    uint8_t padding2;
    uint16_t envelopeRate;
    uint16_t envelopeLevel;
    uint8_t attackIndex;
    uint8_t decayIndex;
    uint8_t sustainIndex;
    uint8_t releaseIndex;
    uint16_t sustainLevel;
    uint16_t keyScale;
    uint16_t sample;
    uint16_t sampleStart;
    uint16_t echo;
    uint16_t tempo;
    uint8_t keyOn;
    uint8_t hold;
    PanMove pan;
    uint8_t padding3;
    uint16_t lfoSpeed;
    uint16_t lfoPhase;
    uint16_t vibratoDepth;
    uint16_t tremoloDepth;
    uint8_t padding4[2];
};
static_assert(sizeof(SoundChannel) == 112);
static_assert(offsetof(SoundChannel, pitchOffset) == 40);
static_assert(offsetof(SoundChannel, level) == 62);
static_assert(offsetof(SoundChannel, pan) == 90);
static_assert(offsetof(SoundChannel, lfoSpeed) == 102);

struct AdpcmVoice {
    uint8_t starting;
    uint8_t repeats;
    uint8_t priority;
    uint8_t padding0;
    uint16_t left;
    uint16_t length;
    uint16_t volume;
    uint8_t bank;
    uint8_t padding1;
    uint16_t start;
    uint16_t end;
    PanMove pan;
    uint8_t padding2;
};
static_assert(sizeof(AdpcmVoice) == 28);

struct SoundDriverState {
    uint8_t startCountdown;
    uint8_t tickSkip;
    uint8_t started;
    uint8_t tickCount;
    uint8_t commandSteps;
    uint8_t musicSteps;
    uint8_t adpcmSteps;
    uint8_t commandRing[256];
    uint8_t ringWrite;
    uint8_t ringRead;
    uint8_t stereo;
    uint8_t effectVolumeOffset;
    uint8_t musicVolumeOffset;
    uint16_t songCount;
    uint8_t padding0[2];
    uint32_t songTable;
    uint32_t sequenceBase;
    int16_t tempo;
    int16_t tempoOffset;
    int16_t pitchOffset;
    uint8_t masterFadeState;
    uint8_t padding1;
    int16_t masterFadeSpeed;
    uint16_t masterFadeLevel;
    uint8_t musicFadeState;
    uint8_t padding2;
    int16_t musicFadeSpeed;
    uint16_t musicFadeLevel;
    uint16_t musicFadeTarget;
    uint16_t echoLength;
    uint8_t padding3[2];
    SoundChannel effects[16];
    SoundChannel music[16];
    AdpcmVoice adpcm[3];
};
static_assert(sizeof(SoundDriverState) == 3972);
static_assert(offsetof(SoundDriverState, ringWrite) == 263);
static_assert(offsetof(SoundDriverState, songTable) == 272);
static_assert(offsetof(SoundDriverState, masterFadeSpeed) == 288);
static_assert(offsetof(SoundDriverState, echoLength) == 300);
static_assert(offsetof(SoundDriverState, effects) == 304);
static_assert(offsetof(SoundDriverState, music) == 2096);
static_assert(offsetof(SoundDriverState, adpcm) == 3888);

#pragma pack(pop)

}  // namespace quillmar
