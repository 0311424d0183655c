#pragma once
// The sequence language's bytes: a wait below 0x80, a note 0x80-0xBF, and the
// codes 0xC0-0xFF, each with its operands after it.
#include <cstdint>

namespace quillmar {

inline constexpr uint8_t kFirstNote = 0x80;
inline constexpr uint8_t kFirstSequenceCode = 0xC0;

enum SequenceCode : uint8_t {
    kCodeNothing = 0xC0,         // as 0xE7-0xFE: no operand, no effect
    kCodeTempo = 0xC1,           // 2: the song's tempo, or an effect channel's own
    kCodeBank = 0xC2,            // 1: the instrument bank
    kCodeDetune = 0xC3,          // 1
    kCodeInstrument = 0xC4,      // 1: an instrument of the bank
    kCodeVibratoDepth = 0xC5,    // 1
    kCodeVolume = 0xC6,          // 1
    kCodePan = 0xC7,             // 1: music channels only
    kCodeExpression = 0xC8,      // 1
    kCodeGlideSpeed = 0xC9,      // 1
    kCodeRepeat = 0xCA,          // 0: back to the channel's start, repeating
    kCodeEndIfRepeating = 0xCB,  // 0
    kCodeJumpRepeating = 0xCC,   // 2: jump, repeating from now on
    kCodeJumpOnce = 0xCD,        // 2: jump on the first repeat only
    kCodeJump = 0xCE,            // 2
    kCodeChannelStart = 0xCF,    // 1: go to another channel's start
    kCodeLoopPoint = 0xD0,       // 0xD0-0xD3: loop point k
    kCodeLoopEnd = 0xD4,         // 0xD4-0xD7, 1: loop k, count p1
    kCodeLoopExit = 0xD8,        // 0xD8-0xDB, 2: jump out of loop k in its last pass
    kCodeTransposeA = 0xDC,      // 1
    kCodeTransposeB = 0xDD,      // 1: added, clamped
    kCodeVolumeOffsetA = 0xDE,   // 1
    kCodeVolumeOffsetB = 0xDF,   // 1: added, clamped
    kCodeLfoRestart = 0xE0,      // 1
    kCodeLfoSpeed = 0xE1,        // 1
    kCodeTremoloDepth = 0xE2,    // 1
    kCodePriority = 0xE3,        // 1
    kCodeEchoLength = 0xE4,      // 2
    kCodeEchoFeedback = 0xE5,    // 2
    kCodeEcho = 0xE6,            // 1
    kSequenceEnd = 0xFF,         // 0: the channel ends
};

}  // namespace quillmar
