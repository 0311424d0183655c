#pragma once
// The editor's 50 ms look at the pads: which pad each player follows, the pad
// status line, and the pad side of a running capture.
#include <string>
#include <vector>

#include <SDL3/SDL_gamepad.h>

#include "launcher/core/controls_model.h"
#include "launcher/core/key_capture.h"

namespace launcher {

// A trigger counts as pressed only past this value (out of 32767).
constexpr int16_t kTriggerThreshold = 16000;

// The pads followed for player 1 and player 2; null = none.
struct PadSlots {
    SDL_Gamepad* pads[2] = {};
};

// Follows the first two connected pads: a slot whose pad is gone or is no
// longer the one at its position is closed, an empty slot opens its pad.
void FollowPads(PadSlots& slots);
void ClosePads(PadSlots& slots);

// "Controle do jogador N: <name>", or that it is not connected.
std::string PadStatusText(const PadSlots& slots, int player);

// The first choice in list order that the pad holds; null when none is.
const PadChoice* HeldPadChoice(SDL_Gamepad* pad, const std::vector<PadChoice>& choices);

// One poll: drains SDL's events, follows the pads, and feeds a running pad
// capture when the editor is in the foreground. Gives the pad status line.
std::string PollPads(PadSlots& slots, CaptureState& state, const std::vector<PadChoice>& choices,
                     bool editorInForeground);

}  // namespace launcher
