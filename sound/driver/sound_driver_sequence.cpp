// The sequence language: waits, notes and codes read from the Z80 ROM image.
#include "sound/driver/sound_driver.h"

namespace quillmar {

namespace {
constexpr uint32_t kItemLimit = 100000;  // a sequence that never waits ends here
constexpr uint32_t kWaitCost = 250;
constexpr uint32_t kNoteCost = 700;
constexpr uint32_t kCodeCost = 250;
constexpr uint32_t kNumberMask = 0x7FFFFF;  // waits and gates keep 23 bits

int8_t Clamp(int32_t sum) { return int8_t(sum > 63 ? 63 : sum < -64 ? -64 : sum); }

uint32_t Jump(uint32_t codePlace, uint8_t p1, uint8_t p2) {
    return (codePlace + 3 + uint32_t(int32_t(int16_t(p1 << 8 | p2)))) & 0xFFFFFF;
}
}  // namespace

void SoundDriver::RefreshPitchOffset(SoundChannel& channel) {
    const int32_t semitones = Clamp(int32_t(channel.transposeA) + channel.transposeB);
    channel.pitchOffset = int16_t(semitones * 256 + int8_t(channel.fineTune) + channel.detune);
}

void SoundDriver::UpdateLfoFlags(SoundChannel& channel) {
    channel.flags &= uint8_t(~0x0C);
    if (channel.lfoSpeed == 0) return;
    if (channel.vibratoDepth != 0) channel.flags |= 0x04;
    if (channel.tremoloDepth != 0) channel.flags |= 0x08;
}

void SoundDriver::EndChannel(SoundChannel& channel) {
    if (musicPass) {
        channel.state = 0;
        if (!voiceTaken) SilenceVoice(channelIndex & 15);
    } else {
        EndEffect();
    }
}

void SoundDriver::RunSequence(SoundChannel& channel) {
    const bool music = musicPass != 0;
    uint32_t place = channel.place;
    for (uint32_t items = 0; items < kItemLimit; ++items) {
        if (place >= romSize) break;
        const uint8_t b = RomByte(place);
        if (b < 0x80) {
            // A wait: seven bits a byte, most significant first.
            pendingCycles += kWaitCost;
            uint32_t value = 0;
            while (place < romSize && RomByte(place) < 0x80) value = ((value << 7) | RomByte(place++)) & kNumberMask;
            channel.time += value * 256;
            channel.place = place;
            UpdateChannel(channel);
            return;
        }
        if (b < 0xC0) {
            pendingCycles += kNoteCost;
            const uint32_t k = b & 0x3F;
            const uint8_t v = RomByte(place + 1);
            place += 2;
            const uint16_t p = uint16_t((v & 0x7F) << 8);
            channel.glide = 0;
            const uint16_t q = channel.targetPitch;
            if ((channel.glideSpeed & 0xFF) != 0 && q < 0xFF00 && q != p) {
                const uint8_t high = uint8_t(uint16_t(channel.glideSpeed) >> 8);
                if ((p > q && high == 0xFF) || (p < q && high == 0x00)) channel.glideSpeed = int16_t(-channel.glideSpeed);
                channel.pitch = q;
                channel.glide = 0xFF;
            } else {
                channel.pitch = p;
            }
            channel.targetPitch = p;
            if (!(channel.flags & 0x10)) {
                if (channel.flags & 0x20) {
                    channel.lfoPhase = 0;
                    channel.flags &= 0x3F;
                }
                if (!voiceTaken) RestartVoice(channel);
                channel.envelope = kEnvelopeAttack;
                channel.envelopeLevel = 0;
                channel.envelopeRate =
                    Scale16(RomWord(known_sound::kLevels + 4 * k), TableWord(known_sound::kAttackRates, channel.attackIndex));
            }
            channel.keyScale = RomWord(known_sound::kExpression + 4 * k);
            // The gate length: bytes with bit 7 set continue it; it ends at the
            // image's end at the latest.
            uint32_t gate = 0;
            while (place < romSize) {
                const uint8_t g = RomByte(place++);
                gate = ((gate << 7) | (g & 0x7F)) & kNumberMask;
                if (!(g & 0x80)) break;
            }
            channel.gate = gate * 256;
            channel.flags = uint8_t((channel.flags & ~0x10) | 0x01);
            if (v & 0x80) {
                channel.gate = 0;
                channel.flags |= 0x11;
            }
            ChannelVolume(channel);
            continue;
        }
        if (b == 0xFF) break;
        pendingCycles += kCodeCost;
        const uint32_t codePlace = place;
        const uint8_t p1 = RomByte(place + 1);
        const uint8_t p2 = RomByte(place + 2);
        switch (b) {
            case 0xC1:
                if (music) state.tempo = int16_t(p1 << 8 | p2);
                else channel.tempo = uint16_t(p1 << 8 | p2);
                place += 3;
                break;
            case 0xC2:
                channel.bank = TableWord(known_sound::kBankTable, p1);
                place += 2;
                break;
            case 0xC3: {
                const uint16_t depth = RomWord(known_sound::kDetunes + 2u * (p1 <= 0x80 ? p1 : 256 - p1));
                channel.detune = int16_t(p1 >= 0x80 ? -depth : depth);
                channel.flags |= 0x01;
                RefreshPitchOffset(channel);
                place += 2;
                break;
            }
            case 0xC4: {
                const uint32_t entry = uint32_t(channel.bank) + 8u * p1;
                channel.fineTune = RomByte(entry + 2);
                channel.attackIndex = RomByte(entry + 3);
                channel.decayIndex = RomByte(entry + 4);
                channel.sustainLevel = TableWord(known_sound::kLevels, RomByte(entry + 5));
                channel.sustainIndex = RomByte(entry + 6);
                channel.releaseIndex = RomByte(entry + 7);
                const uint16_t word = RomWord(entry);
                channel.flags = uint8_t((channel.flags & ~0x02) | ((word & 0x8000) ? 0x02 : 0));
                const uint16_t sample = word & 0x7FFF;
                if (sample != channel.sample) {
                    channel.sample = sample;
                    if (!voiceTaken) ProgramVoice(channel, sample);
                }
                channel.flags |= 0x01;
                channel.envelope = kEnvelopeOff;
                RefreshPitchOffset(channel);
                place += 2;
                break;
            }
            case 0xC5:
                channel.vibratoDepth = RomWord(known_sound::kVibratoDepths + 2u * p1);
                channel.flags |= 0x01;
                UpdateLfoFlags(channel);
                place += 2;
                break;
            case 0xC6:
                channel.volume = TableWord(known_sound::kVolumes, p1);
                ChannelVolume(channel);
                place += 2;
                break;
            case 0xC7:
                if (music) {
                    const uint8_t pan = p1 == 127 ? 32 : (p1 >> 2) & 0x1F;
                    channel.pan.position = uint16_t(pan << 8 | (channel.pan.position & 0xFF));
                    if (!voiceTaken) WritePan(pan);
                }
                place += 2;
                break;
            case 0xC8:
                channel.expression = p1;
                ChannelVolume(channel);
                place += 2;
                break;
            case 0xC9: {
                uint8_t low = uint8_t(2 * p1);
                if (channel.glideSpeed < 0) low = uint8_t(-low);
                channel.glideSpeed = int16_t((uint16_t(channel.glideSpeed) & 0xFF00) | low);
                place += 2;
                break;
            }
            case 0xCA:
                place = channel.start;
                channel.state = 0x80;
                break;
            case 0xCB:
                if (channel.state == 0x80) {
                    channel.place = place;
                    EndChannel(channel);
                    return;
                }
                place += 1;
                break;
            case 0xCC:
                channel.state = 0x80;
                place = Jump(codePlace, p1, p2);
                break;
            case 0xCD:
                if (channel.state == 0x80) {
                    channel.state = 0xFF;
                    place = Jump(codePlace, p1, p2);
                } else {
                    place += 3;
                }
                break;
            case 0xCE:
                place = Jump(codePlace, p1, p2);
                break;
            case 0xCF:
                place = (music || p1 > 15) ? state.music[p1 & 15].start : state.effects[p1].start;
                break;
            case 0xD0: case 0xD1: case 0xD2: case 0xD3:
                channel.loopPoint[b - 0xD0] = place + 1;
                place += 1;
                break;
            case 0xD4: case 0xD5: case 0xD6: case 0xD7: {
                const uint32_t k = b - 0xD4;
                if (p1 == 0) {
                    place = channel.loopPoint[k];
                    break;
                }
                const uint8_t was = channel.loopCount[k];
                channel.loopCount[k] = uint8_t(was - 1);
                if (was == 1) {
                    place += 2;
                    break;
                }
                if (channel.loopCount[k] & 0x80) channel.loopCount[k] = p1;
                place = channel.loopPoint[k];
                break;
            }
            case 0xD8: case 0xD9: case 0xDA: case 0xDB: {
                const uint32_t k = b - 0xD8;
                if (channel.loopCount[k] == 1) {
                    channel.loopCount[k] = 0;
                    place = Jump(codePlace, p1, p2);
                } else {
                    place += 3;
                }
                break;
            }
            case 0xDC:
                channel.transposeA = int8_t(p1);
                channel.flags |= 0x01;
                RefreshPitchOffset(channel);
                place += 2;
                break;
            case 0xDD:
                channel.transposeB = Clamp(int32_t(channel.transposeB) + int8_t(p1));
                channel.flags |= 0x01;
                RefreshPitchOffset(channel);
                place += 2;
                break;
            case 0xDE:
                channel.volumeOffsetA = int8_t(p1);
                ChannelVolume(channel);
                place += 2;
                break;
            case 0xDF:
                channel.volumeOffsetB = Clamp(int32_t(channel.volumeOffsetB) + int8_t(p1));
                ChannelVolume(channel);
                place += 2;
                break;
            case 0xE0:
                channel.flags = uint8_t((channel.flags & ~0x20) | ((p1 & 1) << 5));
                place += 2;
                break;
            case 0xE1:
                channel.lfoSpeed = TableWord(known_sound::kLfoSpeeds, p1);
                channel.flags |= 0x01;
                UpdateLfoFlags(channel);
                place += 2;
                break;
            case 0xE2:
                channel.tremoloDepth = RomWord(known_sound::kTremoloDepths + 2u * p1);
                UpdateLfoFlags(channel);
                place += 2;
                break;
            case 0xE3:
                channel.priority = p1;
                place += 2;
                break;
            case 0xE4: {
                const uint16_t length = uint16_t(p1 << 8 | p2);
                if (length < state.echoLength) Emit(0xE3, 0);
                state.echoLength = length;
                Emit(0xD9, length);
                place += 3;
                break;
            }
            case 0xE5:
                Emit(0x93, uint16_t(p1 << 8 | p2));
                place += 3;
                break;
            case 0xE6:
                channel.echo = uint16_t(RomWord(known_sound::kVolumes + 2u * p1) << 2);
                place += 2;
                break;
            default:  // 0xC0 and 0xE7-0xFE: nothing, no operand
                place += 1;
                break;
        }
    }
    // Off the image's end, code 0xFF or the item limit: the channel ends.
    channel.place = place;
    EndChannel(channel);
}

}  // namespace quillmar
