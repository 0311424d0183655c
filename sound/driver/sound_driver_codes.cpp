// The sequence codes 0xC0-0xFE: one handler each, found through one table.
// A handler returns the place the sequence goes on from, or kChannelEnds.
#include <array>

#include "sound/driver/sequence_codes.h"
#include "sound/driver/sound_driver.h"

namespace quillmar {

namespace {
int8_t Clamp(int32_t sum) { return int8_t(sum > 63 ? 63 : sum < -64 ? -64 : sum); }
// Values of channel.state. Both are nonzero, so the channel stays active, and 0xFF is also what
// FreshChannel sets.
constexpr uint32_t kRepeating = 0x80;
constexpr uint32_t kRepeatedOnce = 0xFF;
}  // namespace

// Place + 3 is the byte after the code and its operands, so operands of 0 fall through. From place
// 0x12000, operands 0xFF 0xF0 mean -16 and give 0x11FF3.
uint32_t SequenceOperands::JumpTarget() const {
    return (place + 3 + uint32_t(int32_t(int16_t(p1 << 8 | p2)))) & 0xFFFFFF;
}

// Offsets are in 1/256 semitone. Transposes 3 and -1, fine tune 16 and detune -8 give 512 + 16 - 8
// = 520. The codes that change one of these parts call this to rebuild the sum.
void SoundDriver::RefreshPitchOffset(SoundChannel& channel) {
    const int32_t semitones = Clamp(int32_t(channel.transposeA) + channel.transposeB);
    channel.pitchOffset = int16_t(semitones * 256 + int8_t(channel.fineTune) + channel.detune);
}

// Each flag needs a nonzero speed as well as its own depth, so the codes for the speed and for
// both depths call this, in whatever order a sequence uses them.
void SoundDriver::UpdateLfoFlags(SoundChannel& channel) {
    channel.flags &= uint8_t(~(kFlagVibrato | kFlagTremolo));
    if (channel.lfoSpeed == 0) return;
    if (channel.vibratoDepth != 0) channel.flags |= kFlagVibrato;
    if (channel.tremoloDepth != 0) channel.flags |= kFlagTremolo;
}

// Skips the code byte alone, so any bytes after an unassigned code are read as sequence data.
uint32_t SoundDriver::CodeNothing(SoundChannel&, const SequenceOperands& at) { return at.place + 1; }

uint32_t SoundDriver::CodeTempo(SoundChannel& channel, const SequenceOperands& at) {
    // Music channels share one tempo, while each effect channel keeps its own.
    if (musicPass)
        state.tempo = int16_t(at.p1 << 8 | at.p2);
    else
        channel.tempo = uint16_t(at.p1 << 8 | at.p2);
    return at.place + 3;
}

uint32_t SoundDriver::CodeBank(SoundChannel& channel, const SequenceOperands& at) {
    channel.bank = TableWord(known_sound::kBankTable, at.p1);
    return at.place + 2;
}

uint32_t SoundDriver::CodeDetune(SoundChannel& channel, const SequenceOperands& at) {
    const uint8_t p1 = at.p1;
    // The operand is a signed amount and the table holds magnitudes: 0x01 reads entry 1 as
    // positive, 0xFF reads entry 1 as negative, and 0x80 reads entry 128 as negative.
    const uint16_t depth = RomWord(known_sound::kDetunes + 2u * (p1 <= 0x80 ? p1 : 256 - p1));
    channel.detune = int16_t(p1 >= 0x80 ? -depth : depth);
    channel.flags |= kFlagWritePitch;
    RefreshPitchOffset(channel);
    return at.place + 2;
}

// Looks up an eight-byte entry in the bank that CodeBank or FreshChannel set, so a bank change has
// no effect on the instrument until this code runs again.
uint32_t SoundDriver::CodeInstrument(SoundChannel& channel, const SequenceOperands& at) {
    const uint32_t entry = uint32_t(channel.bank) + 8u * at.p1;
    channel.fineTune = RomByte(entry + 2);
    channel.attackIndex = RomByte(entry + 3);
    channel.decayIndex = RomByte(entry + 4);
    channel.sustainLevel = TableWord(known_sound::kLevels, RomByte(entry + 5));
    channel.sustainIndex = RomByte(entry + 6);
    channel.releaseIndex = RomByte(entry + 7);
    const uint16_t word = RomWord(entry);
    channel.flags = uint8_t((channel.flags & ~kFlagSongPitch) | ((word & 0x8000) ? kFlagSongPitch : 0));
    const uint16_t sample = word & 0x7FFF;
    // The voice is programmed only when the sample changes. If an effect holds the voice, the
    // sample is still recorded, and EndEffect programs it when the voice returns.
    if (sample != channel.sample) {
        channel.sample = sample;
        if (!voiceTaken) ProgramVoice(channel, sample);
    }
    channel.flags |= kFlagWritePitch;
    channel.envelope = kEnvelopeOff;
    RefreshPitchOffset(channel);
    return at.place + 2;
}

uint32_t SoundDriver::CodeVibratoDepth(SoundChannel& channel, const SequenceOperands& at) {
    // Read without TableWord, whose index wraps at 128 entries, so operands from 128 up reach
    // their own entries.
    channel.vibratoDepth = RomWord(known_sound::kVibratoDepths + 2u * at.p1);
    channel.flags |= kFlagWritePitch;
    UpdateLfoFlags(channel);
    return at.place + 2;
}

uint32_t SoundDriver::CodeVolume(SoundChannel& channel, const SequenceOperands& at) {
    channel.volume = TableWord(known_sound::kVolumes, at.p1);
    ChannelVolume(channel);
    return at.place + 2;
}

// Only music obeys this code; an effect takes its pan from its command and just steps over the
// operand.
uint32_t SoundDriver::CodePan(SoundChannel& channel, const SequenceOperands& at) {
    if (musicPass) {
        // Scales 0..127 to 0..32: 64 gives 16 and 126 gives 31. The shift alone could not reach
        // 32, so 127 is a special case.
        const uint8_t pan = at.p1 == 127 ? 32 : (at.p1 >> 2) & 0x1F;
        channel.pan.position = uint16_t(pan << 8 | (channel.pan.position & 0xFF));
        if (!voiceTaken) WritePan(pan);
    }
    return at.place + 2;
}

uint32_t SoundDriver::CodeExpression(SoundChannel& channel, const SequenceOperands& at) {
    channel.expression = at.p1;
    ChannelVolume(channel);
    return at.place + 2;
}

// Replaces the low byte and keeps the direction: a speed of -16 (0xFFF0) with operand 5 becomes
// 0xFFF6, which is -10.
uint32_t SoundDriver::CodeGlideSpeed(SoundChannel& channel, const SequenceOperands& at) {
    uint8_t low = uint8_t(2 * at.p1);
    if (channel.glideSpeed < 0) low = uint8_t(-low);
    channel.glideSpeed = int16_t((uint16_t(channel.glideSpeed) & 0xFF00) | low);
    return at.place + 2;
}

// Goes back to the channel's start and marks the channel, so that CodeEndIfRepeating and
// CodeJumpOnce act differently on the next pass.
uint32_t SoundDriver::CodeRepeat(SoundChannel& channel, const SequenceOperands&) {
    channel.state = kRepeating;
    return channel.start;
}

uint32_t SoundDriver::CodeEndIfRepeating(SoundChannel& channel, const SequenceOperands& at) {
    return channel.state == kRepeating ? kChannelEnds : at.place + 1;
}

uint32_t SoundDriver::CodeJumpRepeating(SoundChannel& channel, const SequenceOperands& at) {
    channel.state = kRepeating;
    return at.JumpTarget();
}

// Passed over until the channel repeats. Taking the jump resets the mark, so a later
// CodeEndIfRepeating does not end the channel unless another repeat code runs first.
uint32_t SoundDriver::CodeJumpOnce(SoundChannel& channel, const SequenceOperands& at) {
    if (channel.state != kRepeating) return at.place + 3;
    channel.state = kRepeatedOnce;
    return at.JumpTarget();
}

uint32_t SoundDriver::CodeJump(SoundChannel&, const SequenceOperands& at) { return at.JumpTarget(); }

uint32_t SoundDriver::CodeChannelStart(SoundChannel&, const SequenceOperands& at) {
    // In an effect, operands 0-15 name effect channels and larger ones music channels by their low
    // four bits, so 0x12 means music channel 2. In music the operand always names a music channel.
    return (musicPass || at.p1 > 15) ? state.music[at.p1 & 15].start : state.effects[at.p1].start;
}

uint32_t SoundDriver::CodeLoopPoint(SoundChannel& channel, const SequenceOperands& at) {
    // Four loops can be open at once, each with its own point and counter. The saved place is
    // after this code, so going round does not run it again.
    channel.loopPoint[at.code - kCodeLoopPoint] = at.place + 1;
    return at.place + 1;
}

// An operand of 0 loops without end. With operand 3 the counter loads 3 at the first pass, counts
// 2 and 1, and the fourth pass falls through, so the body plays four times.
uint32_t SoundDriver::CodeLoopEnd(SoundChannel& channel, const SequenceOperands& at) {
    const uint32_t k = at.code - kCodeLoopEnd;
    if (at.p1 == 0) return channel.loopPoint[k];
    const uint8_t was = channel.loopCount[k];
    channel.loopCount[k] = uint8_t(was - 1);
    if (was == 1) return at.place + 2;
    // A counter that wrapped (it was 0, or above 0x80) is loaded afresh.
    if (channel.loopCount[k] & 0x80) channel.loopCount[k] = at.p1;
    return channel.loopPoint[k];
}

uint32_t SoundDriver::CodeLoopExit(SoundChannel& channel, const SequenceOperands& at) {
    const uint32_t k = at.code - kCodeLoopExit;
    // Leaves the loop early on its last pass, when the counter is 1. Clearing the counter makes
    // the next use of the loop load it afresh.
    if (channel.loopCount[k] != 1) return at.place + 3;
    channel.loopCount[k] = 0;
    return at.JumpTarget();
}

uint32_t SoundDriver::CodeTransposeA(SoundChannel& channel, const SequenceOperands& at) {
    channel.transposeA = int8_t(at.p1);
    channel.flags |= kFlagWritePitch;
    RefreshPitchOffset(channel);
    return at.place + 2;
}

uint32_t SoundDriver::CodeTransposeB(SoundChannel& channel, const SequenceOperands& at) {
    // Adds to the current value where CodeTransposeA replaces it. The bound keeps it in range: 60
    // plus 10 stays at 63.
    channel.transposeB = Clamp(int32_t(channel.transposeB) + int8_t(at.p1));
    channel.flags |= kFlagWritePitch;
    RefreshPitchOffset(channel);
    return at.place + 2;
}

uint32_t SoundDriver::CodeVolumeOffsetA(SoundChannel& channel, const SequenceOperands& at) {
    channel.volumeOffsetA = int8_t(at.p1);
    ChannelVolume(channel);
    return at.place + 2;
}

// Accumulates within -64..63, unlike CodeVolumeOffsetA, and recomputes the level at once.
uint32_t SoundDriver::CodeVolumeOffsetB(SoundChannel& channel, const SequenceOperands& at) {
    channel.volumeOffsetB = Clamp(int32_t(channel.volumeOffsetB) + int8_t(at.p1));
    ChannelVolume(channel);
    return at.place + 2;
}

uint32_t SoundDriver::CodeLfoRestart(SoundChannel& channel, const SequenceOperands& at) {
    channel.flags = uint8_t((channel.flags & ~kFlagLfoRestart) | ((at.p1 & 1) ? kFlagLfoRestart : 0));
    return at.place + 2;
}

uint32_t SoundDriver::CodeLfoSpeed(SoundChannel& channel, const SequenceOperands& at) {
    channel.lfoSpeed = TableWord(known_sound::kLfoSpeeds, at.p1);
    channel.flags |= kFlagWritePitch;
    UpdateLfoFlags(channel);
    return at.place + 2;
}

uint32_t SoundDriver::CodeTremoloDepth(SoundChannel& channel, const SequenceOperands& at) {
    channel.tremoloDepth = RomWord(known_sound::kTremoloDepths + 2u * at.p1);
    UpdateLfoFlags(channel);
    return at.place + 2;
}

uint32_t SoundDriver::CodePriority(SoundChannel& channel, const SequenceOperands& at) {
    // For an effect channel this changes what a newer effect must match to take the voice while
    // this one plays.
    channel.priority = at.p1;
    return at.place + 2;
}

uint32_t SoundDriver::CodeEchoLength(SoundChannel&, const SequenceOperands& at) {
    const uint16_t length = uint16_t(at.p1 << 8 | at.p2);
    // Compared with the last length the driver set, before that is overwritten. A shorter one
    // first writes 0 to 0xE3, while an equal or longer one goes straight to the length register.
    if (length < state.echoLength) Emit(0xE3, 0);
    state.echoLength = length;
    Emit(0xD9, length);
    return at.place + 3;
}

uint32_t SoundDriver::CodeEchoFeedback(SoundChannel&, const SequenceOperands& at) {
    Emit(0x93, uint16_t(at.p1 << 8 | at.p2));
    return at.place + 3;
}

uint32_t SoundDriver::CodeEcho(SoundChannel& channel, const SequenceOperands& at) {
    // Stored for the channel only; no register is written here.
    channel.echo = uint16_t(RomWord(known_sound::kVolumes + 2u * at.p1) << 2);
    return at.place + 2;
}

// The handler of every code from 0xC0 to 0xFE; a code without one does nothing.
struct SequenceCodeTable {
    using Handler = uint32_t (SoundDriver::*)(SoundChannel&, const SequenceOperands&);
    using Table = std::array<Handler, kSequenceEnd - kFirstSequenceCode>;
    static constexpr Table Make() {
        Table table{};
        // Filling the table first leaves no null handler, so RunCode can call any entry without a
        // test.
        for (Handler& h : table) h = &SoundDriver::CodeNothing;
        auto set = [&](uint8_t code, Handler h) { table[code - kFirstSequenceCode] = h; };
        set(kCodeTempo, &SoundDriver::CodeTempo);
        set(kCodeBank, &SoundDriver::CodeBank);
        set(kCodeDetune, &SoundDriver::CodeDetune);
        set(kCodeInstrument, &SoundDriver::CodeInstrument);
        set(kCodeVibratoDepth, &SoundDriver::CodeVibratoDepth);
        set(kCodeVolume, &SoundDriver::CodeVolume);
        set(kCodePan, &SoundDriver::CodePan);
        set(kCodeExpression, &SoundDriver::CodeExpression);
        set(kCodeGlideSpeed, &SoundDriver::CodeGlideSpeed);
        set(kCodeRepeat, &SoundDriver::CodeRepeat);
        set(kCodeEndIfRepeating, &SoundDriver::CodeEndIfRepeating);
        set(kCodeJumpRepeating, &SoundDriver::CodeJumpRepeating);
        set(kCodeJumpOnce, &SoundDriver::CodeJumpOnce);
        set(kCodeJump, &SoundDriver::CodeJump);
        set(kCodeChannelStart, &SoundDriver::CodeChannelStart);
        for (uint8_t k = 0; k < 4; ++k) {
            set(uint8_t(kCodeLoopPoint + k), &SoundDriver::CodeLoopPoint);
            set(uint8_t(kCodeLoopEnd + k), &SoundDriver::CodeLoopEnd);
            set(uint8_t(kCodeLoopExit + k), &SoundDriver::CodeLoopExit);
        }
        set(kCodeTransposeA, &SoundDriver::CodeTransposeA);
        set(kCodeTransposeB, &SoundDriver::CodeTransposeB);
        set(kCodeVolumeOffsetA, &SoundDriver::CodeVolumeOffsetA);
        set(kCodeVolumeOffsetB, &SoundDriver::CodeVolumeOffsetB);
        set(kCodeLfoRestart, &SoundDriver::CodeLfoRestart);
        set(kCodeLfoSpeed, &SoundDriver::CodeLfoSpeed);
        set(kCodeTremoloDepth, &SoundDriver::CodeTremoloDepth);
        set(kCodePriority, &SoundDriver::CodePriority);
        set(kCodeEchoLength, &SoundDriver::CodeEchoLength);
        set(kCodeEchoFeedback, &SoundDriver::CodeEchoFeedback);
        set(kCodeEcho, &SoundDriver::CodeEcho);
        return table;
    }
};

namespace {
// Built at compile time, so an assignment outside the table's range stops the build.
constexpr SequenceCodeTable::Table kCodeTable = SequenceCodeTable::Make();
}  // namespace

// The code must lie in 0xC0-0xFE, because the index is not checked here. The returned place may be
// kChannelEnds, which the caller must test before reading on.
uint32_t SoundDriver::RunCode(SoundChannel& channel, const SequenceOperands& at) {
    return (this->*kCodeTable[at.code - kFirstSequenceCode])(channel, at);
}

}  // namespace quillmar
