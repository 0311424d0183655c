// The sequence language: waits, notes and codes read from the Z80 ROM image.
#include "sound/driver/sequence_codes.h"
#include "sound/driver/sound_driver.h"

namespace quillmar {

namespace {
constexpr uint32_t kItemLimit = 100000;  // a sequence that never waits ends here
constexpr uint32_t kWaitCost = 250;
constexpr uint32_t kNoteCost = 700;
constexpr uint32_t kCodeCost = 250;
constexpr uint32_t kNumberMask = 0x7FFFFF;  // waits and gates keep 23 bits
constexpr uint8_t kTieBit = 0x80;           // in a note's second byte
}  // namespace

void SoundDriver::EndChannel(SoundChannel& channel) {
    if (musicPass) {
        channel.state = 0;
        if (!voiceTaken) SilenceVoice(channelIndex & 15);
    } else {
        EndEffect();
    }
}

uint32_t SoundDriver::RunNote(SoundChannel& channel, uint32_t place) {
    const uint32_t k = RomByte(place) & 0x3F;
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
    if (!(channel.flags & kFlagTie)) {
        if (channel.flags & kFlagLfoRestart) {
            channel.lfoPhase = 0;
            channel.flags &= uint8_t(~kFlagLfoQuarters);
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
    channel.flags = uint8_t((channel.flags & ~kFlagTie) | kFlagWritePitch);
    if (v & kTieBit) {
        channel.gate = 0;
        channel.flags |= kFlagTie | kFlagWritePitch;
    }
    ChannelVolume(channel);
    return place;
}

void SoundDriver::RunSequence(SoundChannel& channel) {
    uint32_t place = channel.place;
    for (uint32_t items = 0; items < kItemLimit; ++items) {
        if (place >= romSize) break;
        const uint8_t b = RomByte(place);
        if (b < kFirstNote) {
            // A wait: seven bits a byte, most significant first.
            pendingCycles += kWaitCost;
            uint32_t value = 0;
            while (place < romSize && RomByte(place) < kFirstNote)
                value = ((value << 7) | RomByte(place++)) & kNumberMask;
            channel.time += value * 256;
            channel.place = place;
            UpdateChannel(channel);
            return;
        }
        if (b < kFirstSequenceCode) {
            pendingCycles += kNoteCost;
            place = RunNote(channel, place);
            continue;
        }
        if (b == kSequenceEnd) break;
        pendingCycles += kCodeCost;
        const uint32_t next = RunCode(channel, SequenceOperands{place, b, RomByte(place + 1), RomByte(place + 2)});
        if (next == kChannelEnds) break;
        place = next;
    }
    // Off the image's end, the end code, a code that ends it or the item
    // limit: the channel ends where the sequence stopped.
    channel.place = place;
    EndChannel(channel);
}

}  // namespace quillmar
