#pragma once
// The native sound driver: the game's Z80 sound program as native code. It takes
// the same commands from the shared RAM and emits the same QSound register
// writes, each with a modelled cost in Z80 cycles, through a callback.
#include <cstdint>
#include <functional>

#include "core/base/state_stream.h"
#include "sound/driver/known_sound_program.h"
#include "sound/driver/sound_driver_state.h"

namespace quillmar {

// (register, data, Z80 cycles since the driver's previous write)
using ChipWriteCallback = std::function<void(uint8_t, uint16_t, uint32_t)>;

// Whether QUILLMAR_SOUND_COMMANDS asks for a line per command taken, by the
// driver or the Z80; read once.
bool SoundCommandTraceOn();

// True when the Z80 program is at least 0x8000 bytes and holds the 29-byte
// identification text at 0x16 (known_sound_program.h). The text comes from the
// set profile; null, or a text of another length, means no program is known,
// so no driver.
bool IsKnownSoundProgram(const uint8_t* rom, uint64_t romSize, const char* identification);

// A sequence code as read: where it stands, the code and the two bytes after it.
struct SequenceOperands {
    uint32_t place;
    uint8_t code;
    uint8_t p1;
    uint8_t p2;
    // A jump's target: the code's place + 3 + the operands as a signed word, in 24 bits.
    uint32_t JumpTarget() const;
};

// What a sequence code handler returns instead of a place when the channel ends.
inline constexpr uint32_t kChannelEnds = 0xFFFFFFFF;

struct SequenceCodeTable;

class SoundDriver {
public:
    static constexpr uint32_t kStateTag = SectionTag("SDRV");

    uint8_t follower = 0;  // sound check: runs its steps only when told
    const uint8_t* rom = nullptr;
    uint64_t romSize = 0;
    uint8_t* shared = nullptr;  // the Machine's shared RAM, 4,096 bytes
    ChipWriteCallback chipWrite;
    uint32_t pendingCycles = 0;
    SoundDriverState state;
    uint8_t channelIndex = 0;
    uint8_t musicPass = 0;
    uint8_t voiceTaken = 0;
    uint8_t startPriority = 0;

    SoundDriver(const uint8_t* z80Rom, uint64_t z80RomSize, uint8_t* sharedRam, ChipWriteCallback callback);

    // State cleared, start-up countdown 2; unless following, shared byte 0xFFF = 0x77.
    void Reset();

    // The section SDRV: tag and the saved block.
    void Serialize(StateStream& stream);

    // The 250 Hz tick, the lockstep steps of the sound check, the slot intake
    // and the check's channel report.
    void Tick();
    void Step(int32_t kind);
    void TakeSlotCommand();
    void PrintChannel(uint32_t channel);

    // --- commands and start-up (sound_driver_commands.cpp) ---
    void TakeCommand();
    void SpecialCommand(const uint8_t* command);
    void Start();

    // --- channels and sequences (sound_driver_channels.cpp, sound_driver_sequence.cpp) ---
    void StartMusic(uint32_t position);
    void StartEffect(uint32_t position, uint8_t priority, const uint8_t* command);
    void StartVoiceEffect(uint32_t position, const uint8_t* command);
    bool SetupPan(PanMove& pan, const uint8_t* command);
    // The second voice of a stereo pair, a copy of the first: it sets off four
    // steps later from the first's place less the width, the other way.
    static void PartnerPan(PanMove& pan, const uint8_t* command);
    void StartPan(uint32_t channel, const uint8_t* command);
    void PrepareVoice(uint32_t channel);
    void TickSequence(SoundChannel& channel, uint16_t tempo);
    void TickVoiceEffect(SoundChannel& channel);
    void RunSequence(SoundChannel& channel);
    // A note at place; returns the place after its gate length.
    uint32_t RunNote(SoundChannel& channel, uint32_t place);
    // The code at.code's handler (sound_driver_codes.cpp).
    uint32_t RunCode(SoundChannel& channel, const SequenceOperands& at);
    void ReleaseNote(SoundChannel& channel);
    void ChannelVolume(SoundChannel& channel);
    void EndEffect();

    // --- voice output (sound_driver_output.cpp) ---
    void UpdateChannels();
    void UpdateChannel(SoundChannel& channel);
    void StepGlide(SoundChannel& channel);
    // The envelope's next level; false when the envelope is off.
    bool StepEnvelope(SoundChannel& channel);
    void WriteVolume(SoundChannel& channel, uint32_t voice, uint16_t lfo);
    void WritePitch(SoundChannel& channel, uint32_t voice, uint16_t lfo);
    bool StepPan(PanMove& pan);
    void WritePan(uint8_t pan);
    void ProgramVoice(SoundChannel& channel, uint16_t sample);
    void RestartVoice(SoundChannel& channel);
    void SilenceVoice(uint32_t voice);
    uint16_t Scale8(uint16_t a, uint16_t b);
    uint16_t Scale16(uint16_t a, uint16_t b);

    // --- ADPCM voices (sound_driver_adpcm.cpp) ---
    void StartAdpcm(uint32_t position, const uint8_t* command);
    void UpdateAdpcm();
    void StopAdpcm(uint32_t voice);
    void StopAllAdpcm();

    // --- ROM reads: every byte at or past the image's end reads 0xFF ---
    uint8_t RomByte(uint64_t offset) const { return offset < romSize ? rom[offset] : 0xFF; }
    uint16_t RomWord(uint64_t offset) const { return uint16_t(RomByte(offset) | RomByte(offset + 1) << 8); }
    uint16_t RomWordBig(uint64_t offset) const { return uint16_t(RomByte(offset) << 8 | RomByte(offset + 1)); }
    // The word at base + (2 x index modulo 256).
    uint16_t TableWord(uint32_t base, uint32_t index) const { return RomWord(base + ((2 * index) & 0xFF)); }

private:
    friend struct SequenceCodeTable;

    // --- the sequence codes, one handler each (sound_driver_codes.cpp) ---
    uint32_t CodeNothing(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeTempo(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeBank(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeDetune(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeInstrument(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeVibratoDepth(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeVolume(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodePan(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeExpression(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeGlideSpeed(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeRepeat(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeEndIfRepeating(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeJumpRepeating(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeJumpOnce(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeJump(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeChannelStart(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeLoopPoint(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeLoopEnd(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeLoopExit(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeTransposeA(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeTransposeB(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeVolumeOffsetA(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeVolumeOffsetB(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeLfoRestart(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeLfoSpeed(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeTremoloDepth(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodePriority(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeEchoLength(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeEchoFeedback(SoundChannel& channel, const SequenceOperands& at);
    uint32_t CodeEcho(SoundChannel& channel, const SequenceOperands& at);

    void ClearState();
    // A register write carrying the pending work plus 100 cycles of its own.
    void Emit(uint8_t reg, uint16_t data) { EmitAfter(reg, data, pendingCycles + 100); }
    void EmitAfter(uint8_t reg, uint16_t data, uint32_t delay) {
        chipWrite(reg, data, delay);
        pendingCycles = 0;
    }
    void CopySlotToRing();
    void WritePanPosition(uint8_t reg, const PanMove& pan);
    void EndChannel(SoundChannel& channel);
    void FreshChannel(SoundChannel& channel, uint8_t priority, uint32_t start);
    void RefreshPitchOffset(SoundChannel& channel);
    void UpdateLfoFlags(SoundChannel& channel);
};

}  // namespace quillmar
