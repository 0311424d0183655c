// Command intake, the special commands and the start-up of the native driver.
#include <cstdio>

#include "core/base/env.h"
#include "sound/driver/sound_driver.h"

namespace quillmar {

namespace {
// Each 16-byte packet from the command ring either goes to the special commands, when its first
// byte is 0xFF, or picks a song table entry in ROM whose leading type byte chooses the starter to
// call. channelIndex hands the chosen channel to EndEffect and to the voice starters, which take
// no channel argument. Start has to run first, because it fills in the songCount and songTable
// that the lookup depends on.
constexpr uint32_t kTakeCost = 700;
constexpr uint16_t kEchoLengthAtStart = 1370;
constexpr uint8_t kEchoLengthRegister = 0xD9;
constexpr int kTracedBytes = 13;

// A fade in or out at a speed: from silence or full level unless one already runs.
void StartFade(bool in, uint16_t speed, uint8_t& fadeState, uint16_t& level, int16_t& fadeSpeed) {
    // A fade reversed halfway keeps its current level, so the sound does not jump.
    if (fadeState == 0) level = in ? 0 : 0xFFFF;
    fadeState = in ? kFadeIn : kFadeOut;
    fadeSpeed = int16_t(in ? speed : -speed);
}
}  // namespace

void SoundDriver::TakeCommand() {
    if (state.ringRead == state.ringWrite) return;
    uint8_t command[16];
    for (uint32_t i = 0; i < 16; ++i) command[i] = state.commandRing[(state.ringRead + i) & 0xFF];
    // The packet is consumed here, before the checks below, so one that is dropped is not tried
    // again. The cast wraps 0xF0 back to 0.
    state.ringRead = uint8_t(state.ringRead + 16);
    pendingCycles += kTakeCost;
    if (SoundCommandTraceOn()) {
        std::fputs("sound command", stderr);
        for (int i = 0; i < kTracedBytes; ++i) std::fprintf(stderr, " %02X", command[i]);
        std::fputc('\n', stderr);
    }
    if (command[0] == 0xFF) {
        SpecialCommand(command);
        return;
    }
    if (state.songCount == 0) return;
    const uint32_t id = uint32_t(command[0]) << 8 | command[1];
    // The modulo folds a large id back into the table: id 0x0105 (261) with 200 songs gives entry
    // 61, at byte offset 244.
    const uint32_t entry = state.songTable + (((id % state.songCount) * 4) & 0xFFFF);
    const uint32_t h = uint32_t(RomByte(entry)) << 16 | uint32_t(RomByte(entry + 1)) << 8 | RomByte(entry + 2);
    if (h == 0) return;
    state.sequenceBase = h;
    const uint8_t type = RomByte(h);  // 0xFF past the image: an ADPCM voice that does not exist
    if (type == 0) {
        StartMusic(h + 1);
    } else if (type < 0x80) {
        // Types 0x80-0x8F carry a voice number in the low bits, so 0x83 is voice 3; from 0x90 on,
        // 16 is taken off as well, so 0x91 is ADPCM voice 1.
        StartEffect(h + 1, type, command);
    } else if (type < 0x90) {
        channelIndex = type & 0x7F;
        StartVoiceEffect(h + 1, command);
    } else {
        channelIndex = uint8_t((type & 0x7F) - 16);
        StartAdpcm(h + 1, command);
    }
}

void SoundDriver::SpecialCommand(const uint8_t* command) {
    const uint16_t operand = uint16_t(command[3] << 8 | command[4]);
    switch (command[1]) {
        case 0:
            // A finished fade-out goes on muting at level 0, so without this the next sound would
            // be inaudible.
            state.masterFadeState = 0;
            for (SoundChannel* bank : {state.effects, state.music}) {
                for (uint32_t k = 0; k < 16; ++k) {
                    if (bank[k].state != 0) SilenceVoice(k);
                    bank[k].state = 0;
                    bank[k].priority = 0;
                }
            }
            StopAllAdpcm();
            break;
        case 1:
            for (uint32_t k = 0; k < 16; ++k) {
                if (state.effects[k].state == 0) continue;
                channelIndex = uint8_t(k);
                EndEffect();
            }
            break;
        case 2:
            if (command[4] <= 15 && state.effects[command[4]].state != 0) {
                channelIndex = command[4];
                EndEffect();
            }
            break;
        case 3: StopAllAdpcm(); break;
        case 4:
            if (command[4] <= 2 && state.adpcm[command[4]].left != 0) {
                state.adpcm[command[4]].priority = 0;
                state.adpcm[command[4]].left = 0;
                StopAdpcm(command[4]);
            }
            break;
        case 5:
            for (uint32_t k = 0; k < 16; ++k) {
                if (state.music[k].state == 0) continue;
                state.music[k].state = 0;
                // An effect on the same voice keeps sounding; only voices without one are
                // silenced.
                if (state.effects[k].state == 0) SilenceVoice(k);
            }
            break;
        case 6:
        case 7:
            StartFade(command[1] == 6, operand, state.musicFadeState, state.musicFadeLevel, state.musicFadeSpeed);
            // Bit 0 is dropped to keep the offset on a word: 0x15 reads the word at 0x14.
            state.musicFadeTarget = RomWord(known_sound::kLevels + (command[2] & 0xFE));
            break;
        case 8: {
            const uint16_t offset = Scale8(command[4], 873);
            state.tempoOffset = int16_t(command[3] == 0xFF ? -offset : offset);
            break;
        }
        // 256 units make one note, so a value of 5 shifts the song by 80/256 of a note.
        case 9: state.pitchOffset = int16_t(command[3] == 0xFF ? -(command[4] * 16) : command[4] * 16); break;
        case 12:
        case 13:
            StartFade(command[1] == 12, operand, state.masterFadeState, state.masterFadeLevel, state.masterFadeSpeed);
            break;
        default: break;
    }
}

void SoundDriver::Start() {
    for (uint32_t i = 0; i < known_sound::kDspListMax; ++i) {
        const uint8_t reg = RomByte(known_sound::kDspRegisters + i);
        Emit(reg, RomWord(known_sound::kDspData + 2 * i));
        // Tested after the write, so the end register receives its value too.
        if (reg == known_sound::kDspListEnd) break;
    }
    for (uint32_t k = 0; k < 16; ++k) SilenceVoice(k);
    for (uint32_t n = 0; n < 3; ++n) StopAdpcm(n);
    Emit(kEchoLengthRegister, kEchoLengthAtStart);
    ClearState();
    // The header holds the song count in bytes 0-1 and the two volume offsets in bytes 2 and 3;
    // the entries start at byte 5.
    const uint32_t p = RomWord(known_sound::kSongTablePointer);
    state.songCount = RomWordBig(p);
    state.musicVolumeOffset = RomByte(p + 2);
    state.effectVolumeOffset = RomByte(p + 3);
    state.songTable = p + 5;
    state.echoLength = kEchoLengthAtStart;
    state.tickSkip = 2;
}

bool SoundCommandTraceOn() {
    // Looked up once, at the first call; later changes to the environment have no effect.
    static const bool on = EnvValue("QUILLMAR_SOUND_COMMANDS") != nullptr;
    return on;
}

}  // namespace quillmar
