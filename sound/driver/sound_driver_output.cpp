// The driver's voice output: the update pass, envelopes, pitch, volume and pan
// writes, the fades, and the programming and silencing of voices.
#include "sound/driver/sound_driver.h"

namespace quillmar {

namespace {
// Each update pass walks the sixteen voices, running the effect on a voice before the music on it,
// and then steps the master and music fades. When a sequence reaches a wait it calls
// UpdateChannel, which moves pan, LFO, glide and envelope and then writes volume and pitch.
// channelIndex, musicPass and voiceTaken tell the shared methods which voice they serve, for which
// bank, and whether an effect holds it. The costs below add up in pendingCycles.
constexpr uint32_t kPairCost = 150;
constexpr uint32_t kOutputCost = 400;
constexpr uint32_t kLfoCost = 720;
constexpr uint32_t kPitchCost = 780;
constexpr uint32_t kPanCost = 450;
constexpr uint32_t kProgramCost = 1000;
constexpr uint16_t kSelfEndingTarget = 0xFFFE;
}  // namespace

void SoundDriver::UpdateChannels() {
    for (uint32_t k = 0; k < 16; ++k) {
        channelIndex = uint8_t(k);
        pendingCycles += kPairCost;
        musicPass = 0;
        voiceTaken = 0;
        SoundChannel& effect = state.effects[k];
        if (effect.state != 0) {
            if (effect.pan.delay != 0) {
                // While the delay counts down, the music keeps the voice. The pass that reaches
                // zero only prepares the voice; the effect first ticks on the next pass.
                if (--effect.pan.delay == 0) {
                    PrepareVoice(k);
                    voiceTaken = 1;
                }
            } else {
                if (effect.state & 0x80)
                    TickSequence(effect, effect.tempo);
                else
                    TickVoiceEffect(effect);
                // Read again after the tick, because an effect that has just ended gives the voice
                // back to the music in this same pass.
                voiceTaken = effect.state != 0;
            }
        }
        SoundChannel& music = state.music[k];
        if (music.state != 0) {
            musicPass = 1;
            // UpdateChannel clears this flag, so it is set again on each pass while the song is
            // shifted.
            if (state.pitchOffset != 0) music.flags |= kFlagWritePitch;
            TickSequence(music, uint16_t(state.tempo + state.tempoOffset));
        }
    }
    musicPass = 0;
    voiceTaken = 0;

    if (state.masterFadeState != 0) {
        if (state.masterFadeState == kFadeIn) {
            // The speed field is signed but a fade-in speed is not, hence the cast: 0xC000 must
            // add 49152, not subtract 16384.
            const uint32_t sum = uint32_t(state.masterFadeLevel) + uint16_t(state.masterFadeSpeed);
            if (sum > 0xFFFF) {
                state.masterFadeState = 0;
                state.masterFadeLevel = 0;
            } else {
                state.masterFadeLevel = uint16_t(sum);
            }
        } else {
            // Fading out stays on at level 0: the sound stays muted until a new
            // fade or a stop.
            const int32_t sum = int32_t(state.masterFadeLevel) + state.masterFadeSpeed;
            state.masterFadeLevel = uint16_t(sum < 0 ? 0 : sum);
        }
    }
    if (state.musicFadeState != 0) {
        bool done;
        uint16_t next;
        if (state.musicFadeState == kFadeIn) {
            const uint32_t sum = uint32_t(state.musicFadeLevel) + uint16_t(state.musicFadeSpeed);
            next = uint16_t(sum);
            done = sum > 0xFFFF || next >= state.musicFadeTarget;
        } else {
            const int32_t sum = int32_t(state.musicFadeLevel) + state.musicFadeSpeed;
            next = uint16_t(sum);
            done = sum < 0 || next < state.musicFadeTarget;
        }
        if (done) {
            state.musicFadeLevel = state.musicFadeTarget;
            // Only this target ends the fade. With another one the state stays set, so WriteVolume
            // goes on holding the music at the target level.
            if (state.musicFadeTarget == kSelfEndingTarget) state.musicFadeState = 0;
        } else {
            state.musicFadeLevel = next;
        }
    }
}

void SoundDriver::UpdateChannel(SoundChannel& channel) {
    const uint32_t k = channelIndex & 15;
    pendingCycles += kOutputCost;
    if (StepPan(channel.pan)) WritePanPosition(uint8_t(0x80 + k), channel.pan);

    pendingCycles += kLfoCost;
    const uint32_t phase = uint32_t(channel.lfoPhase) + channel.lfoSpeed;
    channel.lfoPhase = uint16_t(phase);
    // Adding 0x40 counts in bits 6-7; after the fourth quarter the carry falls off the byte and
    // the lower flags are untouched.
    if (phase > 0xFFFF) channel.flags = uint8_t(channel.flags + kFlagLfoQuarter);  // quarter periods

    StepGlide(channel);
    // StepEnvelope stands first so that it runs even when an effect holds the voice. Covered music
    // thus keeps its envelope in time and comes back at the right level.
    if (!StepEnvelope(channel) || voiceTaken) {
        channel.flags &= uint8_t(~kFlagWritePitch);
        return;
    }
    uint16_t lfo = channel.lfoPhase;
    if (channel.flags & kFlagLfoQuarter) lfo = uint16_t(~lfo);  // a triangle
    WriteVolume(channel, k, lfo);
    const bool pitchMoves = (channel.flags & (kFlagVibrato | kFlagWritePitch)) || channel.glide != 0;
    if (!pitchMoves) return;
    WritePitch(channel, k, lfo);
    channel.flags &= uint8_t(~kFlagWritePitch);
}

void SoundDriver::StepGlide(SoundChannel& channel) {
    // Arrival leaves glide at 1 for one update, so that UpdateChannel still writes the final
    // pitch.
    if (channel.glide == 1) {
        channel.glide = 0;
    } else if (channel.glide == 0xFF) {
        const uint16_t n = uint16_t(channel.pitch + channel.glideSpeed);
        const bool up = channel.glideSpeed >= 0;
        if (n == channel.targetPitch || (up && n >= channel.targetPitch) || (!up && n < channel.targetPitch)) {
            channel.pitch = channel.targetPitch;
            channel.glide = 1;
        } else {
            channel.pitch = n;
        }
    }
}

// Returns false only if the envelope was already off. The step that turns it off returns true, so
// the zero level still reaches the voice.
bool SoundDriver::StepEnvelope(SoundChannel& channel) {
    uint32_t c = channel.envelopeLevel;
    const uint32_t r = channel.envelopeRate;
    switch (channel.envelope) {
        case kEnvelopeAttack:
            if (c + r > 0xFFFF) {
                c = 0xFFFF;
                channel.envelope = kEnvelopeDecay;
                channel.envelopeRate = TableWord(known_sound::kDecayRates, channel.decayIndex);
            } else {
                c += r;
            }
            break;
        case kEnvelopeDecay:
            // r <= c is tested first because c - r is unsigned and would wrap to a huge value.
            if (r <= c && c - r > channel.sustainLevel) {
                c -= r;
            } else {
                c = channel.sustainLevel;
                if (c == 0) {
                    channel.envelope = kEnvelopeOff;
                } else {
                    channel.envelope = kEnvelopeSustain;
                    channel.envelopeRate = TableWord(known_sound::kDecayRates, channel.sustainIndex);
                }
            }
            break;
        case kEnvelopeSustain:
        case kEnvelopeRelease:
            if (r < c) {
                c -= r;
            } else {
                channel.envelope = kEnvelopeOff;
                c = 0;
            }
            break;
        default: return false;  // off: nothing is written
    }
    channel.envelopeLevel = uint16_t(c);
    return true;
}

void SoundDriver::WriteVolume(SoundChannel& channel, uint32_t voice, uint16_t lfo) {
    uint16_t level = channel.envelopeLevel;
    // Bit 7 marks a channel that runs a sequence; other effects skip tremolo and the music fade
    // but still follow the master fade.
    if (channel.state & 0x80) {
        if (channel.flags & kFlagTremolo) level = Scale16(uint16_t(~Scale16(lfo, channel.tremoloDepth)), level);
        if (musicPass && state.musicFadeState != 0) level = Scale16(level, state.musicFadeLevel);
    }
    if (state.masterFadeState != 0) level = Scale16(level, state.masterFadeLevel);
    Emit(uint8_t(8 * voice + 6), Scale16(level, channel.level));
}

void SoundDriver::WritePitch(SoundChannel& channel, uint32_t voice, uint16_t lfo) {
    uint16_t p = channel.pitch;
    if (channel.flags & kFlagVibrato) {
        const uint16_t g = Scale16(lfo, channel.vibratoDepth);
        p = uint16_t(channel.flags & kFlagLfoFalling ? p - g : p + g);
    }
    pendingCycles += kPitchCost;
    // The high byte is the note and the low byte its fraction. Negative offsets work by wrapping
    // at 16 bits: 0x3C00 plus 0xFF00 (-256) gives 0x3B00, one note lower.
    uint32_t n = uint32_t(channel.baseNote << 8) + uint16_t(channel.pitchOffset) + p;
    if (channel.flags & kFlagSongPitch) n += uint16_t(state.pitchOffset);
    n &= 0xFFFF;
    uint32_t h = n >> 8;
    // The result stays within 0-107: 108 becomes 0, 191 becomes 83, 192 becomes 44 and 255 becomes
    // 107.
    if (h >= 108) h -= h >= 192 ? 148 : 108;  // notes past the tables fold back
    const uint32_t s = RomByte(known_sound::kNoteShift + h);
    const uint32_t o = RomByte(known_sound::kOctaveFirstNote + s);
    const uint32_t f = RomByte(known_sound::kFineRate + (((h - o) & 0xFF) << 8) + (n & 0xFF));
    // A shift of 16 or more would leave nothing in the 16-bit rate, and a very large one would be
    // undefined.
    const uint32_t fine = s >= 16 ? 0 : f << s;
    Emit(uint8_t(8 * voice + 2), uint16_t(RomWord(known_sound::kNoteRate + 2 * h) + fine));
}

bool SoundDriver::StepPan(PanMove& pan) {
    if (pan.mode & 0x80) return false;
    const uint32_t sum = uint32_t(pan.position) + uint16_t(pan.speed);
    const uint32_t high = (sum >> 8) & 0xFF;
    const uint32_t carry = sum >> 16;
    // One test serves both directions. Rising has no carry, so target 0x18 is reached once the
    // high byte is 0x19. Falling adds a negative speed as unsigned and carries, so target 0x10 is
    // reached at 0x10, while 0x17 gives a sum of 2 and goes on.
    const bool reached = carry + (pan.target < high ? 1 : 0) == 1;
    const uint16_t fraction = uint16_t(sum & 0xFF);
    if (!reached || pan.mode > 2) {
        pan.position = uint16_t(sum);
        return true;
    }
    const uint8_t oldTarget = pan.target;
    // The bounce swaps ends: at target 0x18 with step -0x10 the next target is 0x08 and the step
    // becomes +0x10, which leads back to 0x18.
    if (pan.mode == 0) {
        pan.target = uint8_t(pan.target + pan.step);
        pan.speed = int16_t(-pan.speed);
        pan.step = int8_t(-pan.step);
        pan.position = uint16_t(oldTarget << 8 | fraction);
    } else if (pan.mode == 2) {
        // The first arrival carries on to the edge in the direction of travel at speed2; arriving
        // at the edge itself stops the move.
        const uint8_t far = pan.speed >= 0 ? 0x20 : 0;
        if (pan.target != far) {
            pan.speed = pan.speed2;
            pan.target = far;
            pan.position = uint16_t(oldTarget << 8 | fraction);
        } else {
            pan.mode = 0xFF;
            pan.position = uint16_t(pan.target << 8 | fraction);
        }
    } else {
        pan.mode = 0xFF;
        pan.position = uint16_t(pan.target << 8 | fraction);
    }
    return true;
}

void SoundDriver::WritePan(uint8_t pan) {
    pendingCycles += kPanCost;
    // Without stereo each pan becomes 0x120, the centre.
    Emit(uint8_t(0x80 + (channelIndex & 15)), uint16_t(0x110 + (state.stereo ? pan : 16)));
}

void SoundDriver::ProgramVoice(SoundChannel& channel, uint16_t sample) {
    const uint32_t k = channelIndex & 15;
    pendingCycles += kProgramCost;
    const uint32_t entry = (RomWord(known_sound::kSampleTablePointer) + 8u * sample) & 0xFFFF;
    // Volume and rate go to zero before the addresses change, so the voice is not heard playing
    // across a half-written sample.
    Emit(uint8_t(8 * k + 6), 0);
    Emit(uint8_t(8 * k + 2), 0);
    channel.sampleStart = RomWord(entry + 1);
    Emit(uint8_t(8 * k + 1), channel.sampleStart);
    const uint16_t end = RomWord(entry + 5);
    Emit(uint8_t(8 * k + 5), end);
    channel.baseNote = uint8_t(60 - RomByte(entry + 7));
    // The DSP takes a loop length, not an address: end 0x5000 with loop start 0x4800 writes
    // 0x0800.
    Emit(uint8_t(8 * k + 4), uint16_t(end - RomWord(entry + 3)));
    // A voice's bank lives in the previous voice's bank register.
    Emit(uint8_t(((k - 1) * 8) & 0x78), uint16_t(0x8000 | RomByte(entry)));
}

void SoundDriver::RestartVoice(SoundChannel& channel) {
    const uint32_t k = channelIndex & 15;
    // The rate is zeroed below, so the next update has to write the pitch or the voice would not
    // advance.
    channel.flags |= kFlagWritePitch;
    Emit(uint8_t(8 * k + 6), 0);
    Emit(uint8_t(8 * k + 2), 0);
    Emit(uint8_t(0xBA + k), channel.echo);
    Emit(uint8_t(8 * k + 1), channel.sampleStart);
    Emit(uint8_t(8 * k + 3), 0x8000);
}

void SoundDriver::SilenceVoice(uint32_t voice) {
    const uint32_t k = voice & 15;
    // Only the first write carries the work still pending; the others follow at fixed gaps.
    EmitAfter(uint8_t(0xBA + k), 0, pendingCycles + 200);
    EmitAfter(uint8_t(8 * k + 6), 0, 100);
    EmitAfter(uint8_t(8 * k + 2), 0, 100);
    EmitAfter(uint8_t(8 * k + 2), 0x1000, 100);
}

}  // namespace quillmar
