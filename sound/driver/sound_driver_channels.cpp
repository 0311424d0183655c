// How the driver's channels start, tick and end, and how their volume is computed.
#include <algorithm>
#include <cstring>

#include "sound/driver/sound_driver.h"

namespace quillmar {

namespace {
constexpr uint32_t kMusicStartCost = 3200;
constexpr uint32_t kEffectStartCost = 3350;
constexpr uint32_t kVoiceEffectStartCost = 3200;
constexpr uint32_t kSlotCost = 150;
constexpr uint32_t kTickCost = 350;
constexpr uint32_t kVolumeCost = 250;
// Passed to EmitAfter as part of the whole delay, so the 100 cycles that Emit adds are not
// included.
constexpr uint32_t kCentrePanDelay = 700;

uint16_t BigWord(const uint8_t* bytes) { return uint16_t(bytes[0] << 8 | bytes[1]); }

// A partial sum of volume offsets leaving -64..63 ends the sum at its bound.
bool ClampedAdd(int32_t& sum, int32_t term) {
    sum += term;
    if (sum > 63)
        sum = 63;
    else if (sum < -64)
        sum = -64;
    else
        return false;
    return true;
}
}  // namespace

// The cleared time makes TickSequence run the sequence on the channel's first tick. State 0xFF
// means active and not yet repeating.
void SoundDriver::FreshChannel(SoundChannel& channel, uint8_t priority, uint32_t start) {
    std::memset(&channel, 0, sizeof channel);
    channel.state = 0xFF;
    channel.priority = priority;
    channel.place = start;
    channel.start = start;
    channel.flags = kFlagLfoRestart;
    channel.targetPitch = 0xFF00;
    channel.expression = 0x60;
    channel.envelope = kEnvelopeOff;
    channel.bank = RomWord(known_sound::kBankTable);
    // No 15-bit sample number can equal this, so the first instrument code is sure to see a change
    // of sample.
    channel.sample = 0xFF00;
    channel.pan.mode = 0xFF;
    channel.pan.position = 0x1000;
}

void SoundDriver::StartMusic(uint32_t position) {
    // Table entries are big-endian offsets from the byte before the table, and 0 means an unused
    // channel. With position 0x10001 an entry of 0x0123 starts at 0x10123.
    const uint32_t h = position - 1;
    for (uint32_t k = 0; k < 16; ++k) {
        channelIndex = uint8_t(k);
        SoundChannel& music = state.music[k];
        const bool wasActive = music.state != 0;
        music.state = 0;
        const uint16_t entry = RomWordBig(position + 2 * k);
        if (entry != 0) {
            FreshChannel(music, 0, (h + entry) & 0xFFFFFF);
            pendingCycles += kMusicStartCost;
        }
        const uint32_t before = pendingCycles;
        pendingCycles += kSlotCost;
        // A voice held by an effect is left alone, and EndEffect hands it to the music later.
        // Otherwise the write of 0x120 centres the pan (0x110 + 16), and since EmitAfter clears
        // pendingCycles, kSlotCost counts only when the effect keeps the voice.
        if (state.effects[k].state == 0) {
            EmitAfter(uint8_t(0x80 + k), 0x120, before + kCentrePanDelay);
            if (wasActive) SilenceVoice(k);
        }
    }
    state.tempo = 0;
    state.tempoOffset = 0;
    state.pitchOffset = 0;
    state.musicFadeState = 0;
}

// Priority is tested per channel, so an effect may win some of its channels and lose others. Equal
// priority replaces what is playing.
void SoundDriver::StartEffect(uint32_t position, uint8_t priority, const uint8_t* command) {
    const uint32_t h = position - 1;
    startPriority = priority;
    for (uint32_t k = 0; k < 16; ++k) {
        channelIndex = uint8_t(k);
        const uint16_t entry = RomWordBig(position + 2 * k);
        if (entry != 0 && priority >= state.effects[k].priority) {
            pendingCycles += kEffectStartCost;
            FreshChannel(state.effects[k], priority, (h + entry) & 0xFFFFFF);
            // For a stereo pair this may copy the channel into k + 1. If the effect has an entry
            // for that channel too, the next turn of the loop replaces the copy.
            StartPan(k, command);
        } else {
            pendingCycles += kSlotCost;
        }
    }
}

// Starts an effect that has no sequence, from a ten-byte record: hold bit and priority, time,
// gate, volume, sample, pitch and a signed pitch offset. Here keyOn is only set; TickVoiceEffect
// programs the voice on its first tick.
void SoundDriver::StartVoiceEffect(uint32_t position, const uint8_t* command) {
    const uint32_t n = channelIndex & 15;
    const uint8_t a = RomByte(position);
    startPriority = a;
    SoundChannel& channel = state.effects[n];
    if ((a & 0x7F) < channel.priority) return;
    std::memset(&channel, 0, sizeof channel);
    channel.time = RomWordBig(position + 1);
    pendingCycles += kVoiceEffectStartCost;
    channel.gate = RomWordBig(position + 3);
    channel.level = Scale8(TableWord(known_sound::kVolumes, RomByte(position + 5)),
                           TableWord(known_sound::kExpression, uint8_t(state.effectVolumeOffset - 64)));
    channel.sample = RomWordBig(position + 6);
    channel.pitch = uint16_t(RomByte(position + 8) << 8);
    channel.pitchOffset = int8_t(RomByte(position + 9));
    channel.state = 1;
    channel.keyOn = 1;
    channel.priority = a & 0x7F;
    // Bit 7 is the hold flag, so it is removed before StartPan compares priorities for the
    // partner.
    startPriority = a & 0x7F;
    channel.hold = a >> 7;
    StartPan(n, command);
}

// Reads the command's bytes 6 to 12: mode, position, width and two big-endian speeds. Positions
// run from 0 to 32 and sit in the high byte of pan.position. Returns true only for mode 7, which
// tells the caller to set up a partner voice.
bool SoundDriver::SetupPan(PanMove& pan, const uint8_t* command) {
    const uint8_t mode = command[6];
    const uint8_t pos = std::min<uint8_t>(command[7], 32);
    const uint8_t width = std::min<uint8_t>(command[8], 32);
    const int16_t speed = int16_t(BigWord(command + 9));
    const int16_t speed2 = int16_t(BigWord(command + 11));
    // Both ends are held within 0..32: position 10 with width 14 gives 0 and 24, position 30 with
    // width 10 gives 20 and 32.
    const uint8_t low = width < pos ? uint8_t(pos - width) : 0;
    const uint8_t high = std::min<uint8_t>(uint8_t(pos + width), 32);
    // These modes give a fixed pan, marked by mode 0xFF as in a fresh channel.
    if (mode == 0 || mode >= 8) {
        pan.position = uint16_t(pos << 8 | (pan.position & 0xFF));
        pan.mode = 0xFF;
        return false;
    }
    pan.position = uint16_t(pos << 8);
    switch (mode) {
        case 1:
            pan.mode = 0;
            // The first move goes to the farther edge: position 20 heads for 0 with the speed
            // negated, position 10 heads for 32.
            if (pos > 16) {
                pan.step = 32, pan.target = 0, pan.speed = int16_t(-speed);
            } else {
                pan.step = -32, pan.target = 32, pan.speed = speed;
            }
            break;
        case 2:
            pan.mode = 0;
            if (pos <= 16) {
                pan.step = int8_t(-width), pan.target = high, pan.speed = speed;
            } else {
                pan.step = int8_t(width), pan.target = low, pan.speed = int16_t(-speed);
            }
            break;
        case 3:
        case 7: pan.mode = 1, pan.target = high, pan.speed = speed; break;
        case 4: pan.mode = 1, pan.target = low, pan.speed = int16_t(-speed); break;
        case 5: pan.mode = 2, pan.target = high, pan.speed = speed, pan.speed2 = speed2; break;
        default:  // 6
            pan.mode = 2, pan.target = low, pan.speed = int16_t(-speed), pan.speed2 = int16_t(-speed2);
            break;
    }
    return mode == 7;
}

// Must run on a copy whose pan SetupPan has already filled, since it reads that position. Position
// 20 with width 8 gives target 12, and a target below 0 becomes 0.
void SoundDriver::PartnerPan(PanMove& pan, const uint8_t* command) {
    const int32_t target = int32_t(pan.position >> 8) - std::min<int32_t>(command[8], 32);
    pan.target = uint8_t(target > 0 ? target : 0);
    pan.delay = 4;
    pan.speed = int16_t(-BigWord(command + 9));
}

void SoundDriver::StartPan(uint32_t channel, const uint8_t* command) {
    SoundChannel& source = state.effects[channel];
    if (SetupPan(source.pan, command)) {
        SoundChannel& partner = state.effects[(channel + 1) & 15];
        if (startPriority >= partner.priority) {
            // Copied after SetupPan, so the partner inherits the sound, its priority and the pan
            // fields that PartnerPan leaves as they are.
            partner = source;
            PartnerPan(partner.pan, command);
        }
    }
    PrepareVoice(channel);
}

void SoundDriver::WritePanPosition(uint8_t reg, const PanMove& pan) {
    // Without stereo the centre, 16, is sent and the stored position is kept. A follower must not
    // touch the shared RAM, so it skips the copy into byte 5.
    const uint8_t b = state.stereo ? uint8_t(pan.position >> 8) : 16;
    if (!follower) shared[5] = b;
    Emit(reg, uint16_t(0x110 + b));
}

void SoundDriver::PrepareVoice(uint32_t channel) {
    channel &= 15;
    channelIndex = uint8_t(channel);
    WritePanPosition(uint8_t(0x80 + channel), state.effects[channel].pan);
    SilenceVoice(channel);
}

// Time and gate count down by the tempo rather than by one. With time 100 and tempo 40 the ticks
// leave 60, then 20, then -20 as a wrapped unsigned value, and that third tick runs the sequence
// with the overshoot still in time.
void SoundDriver::TickSequence(SoundChannel& channel, uint16_t tempo) {
    pendingCycles += kTickCost;
    const int32_t t = tempo;
    const int32_t time = int32_t(channel.time);
    if (time != 0) {
        const int32_t gate = int32_t(channel.gate);
        if (gate != 0) {
            // The release happens once, because a gate of 0 means that no release is pending.
            if (t < gate) {
                channel.gate = uint32_t(gate - t);
            } else {
                ReleaseNote(channel);
                channel.gate = 0;
            }
        }
        channel.time = channel.time - uint32_t(t);
        if (t < time) {
            UpdateChannel(channel);
            return;
        }
    }
    RunSequence(channel);
}

void SoundDriver::TickVoiceEffect(SoundChannel& channel) {
    pendingCycles += kTickCost;
    if (channel.keyOn) {
        channel.keyOn = 0;
        const uint16_t w = channel.sample;
        uint16_t sample = w;
        // Bit 15 selects an instrument: the high byte names the bank and the low byte the entry.
        // TableWord's modulo drops that bit, so 0x8312 reads bank 3, entry 0x12, at 0x90 bytes
        // into the bank.
        if (w & 0x8000) {
            const uint32_t bank = TableWord(known_sound::kBankTable, w >> 8);
            const uint32_t entry = bank + 8u * (w & 0xFF);
            sample = RomWord(entry) & 0x7FFF;
            channel.pitchOffset = int16_t(channel.pitchOffset + int8_t(RomByte(entry + 2)));
            channel.attackIndex = RomByte(entry + 3);
            channel.envelopeRate = TableWord(known_sound::kAttackRates, channel.attackIndex);
            channel.decayIndex = RomByte(entry + 4);
            channel.sustainLevel = TableWord(known_sound::kLevels, RomByte(entry + 5));
            channel.sustainIndex = RomByte(entry + 6);
            channel.releaseIndex = RomByte(entry + 7);
            channel.envelopeLevel = 0;
        } else {
            channel.envelopeLevel = 0xFFFF;
        }
        channel.envelope = kEnvelopeAttack;
        ProgramVoice(channel, sample);
        RestartVoice(channel);
        UpdateChannel(channel);
        if (!(w & 0x8000)) {
            // A plain sample keeps the volume that first update wrote.
            channel.envelope = kEnvelopeOff;
            channel.gate = 0;
        }
        return;
    }
    // A held effect counts neither gate nor time, so this method does not end it.
    if (!channel.hold) {
        const int32_t gate = int32_t(channel.gate);
        if (gate > 1) {
            channel.gate = uint32_t(gate - 1);
        } else if (gate == 1 && channel.envelope != kEnvelopeOff) {
            ReleaseNote(channel);
            channel.gate = 0;
        }
        // Only the low 16 bits count, so a time of 0 wraps to 65,535 and lasts 65,536 counted
        // ticks.
        const uint16_t left = uint16_t(channel.time - 1);
        channel.time = (channel.time & 0xFFFF0000u) | left;
        if (left == 0) {
            EndEffect();
            return;
        }
    }
    UpdateChannel(channel);
}

void SoundDriver::ReleaseNote(SoundChannel& channel) {
    if (channel.envelope == kEnvelopeOff) return;
    channel.envelope = kEnvelopeRelease;
    channel.envelopeRate = TableWord(known_sound::kDecayRates, channel.releaseIndex);
}

// Acts on channelIndex, which must name the ending effect's channel. Clearing the priority lets
// any later effect take it.
void SoundDriver::EndEffect() {
    const uint32_t k = channelIndex & 15;
    state.effects[k].state = 0;
    state.effects[k].priority = 0;
    SilenceVoice(k);
    SoundChannel& music = state.music[k];
    if (music.state == 0) return;
    // The voice goes back to the music channel of the same number.
    ProgramVoice(music, music.sample);
    WritePan(uint8_t(music.pan.position >> 8));
    if (music.flags & kFlagSongPitch) {
        RestartVoice(music);
    } else {
        music.envelope = kEnvelopeOff;
    }
}

void SoundDriver::ChannelVolume(SoundChannel& channel) {
    pendingCycles += kVolumeCost;
    // The doubling is modulo 256, so expressions 0 and 0x80 both give silence.
    const uint8_t e = uint8_t(2 * channel.expression);
    if (e == 0) {
        channel.level = 0;
        return;
    }
    const uint16_t c = Scale8(channel.volume, RomWord(known_sound::kExpression + e));
    int32_t d = 0;
    // Once a partial sum is clamped the later offsets are ignored: A + B = 70 gives 63, and a
    // music offset of -20 then changes nothing. Music takes both global offsets, effects only
    // their own.
    bool ended = ClampedAdd(d, int32_t(channel.volumeOffsetA) + channel.volumeOffsetB);
    if (!ended && musicPass) ended = ClampedAdd(d, int8_t(state.musicVolumeOffset));
    if (!ended) ClampedAdd(d, int8_t(state.effectVolumeOffset));
    // Maps -64..63 to 0..127. The lowest bound is silence, and no offset at all reads word 64.
    const uint32_t v = uint32_t(d + 64);
    if (v == 0) {
        channel.level = 0;
        return;
    }
    const uint16_t scaled = Scale8(Scale8(c, RomWord(known_sound::kExpression + 2 * v)), channel.keyScale);
    channel.level = std::min<uint16_t>(scaled, 0x3FFF);
}

}  // namespace quillmar
