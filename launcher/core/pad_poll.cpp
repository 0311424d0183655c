/*
 * Keeps up to two gamepads open, one per player slot, and reads them for the controls editor.
 * PollPads runs the sequence: SDL's events are drained, pad state is refreshed, FollowPads matches
 * the slots to what is connected, and a held button or trigger then goes to the running capture.
 * The slots own their open handles, so ClosePads has to run before SDL quits.
 */
#include "launcher/core/pad_poll.h"

#include <SDL3/SDL.h>

namespace launcher {

void FollowPads(PadSlots& slots) {
    int count = 0;
    SDL_JoystickID* ids = SDL_GetGamepads(&count);
    std::vector<uint32_t> connected;
    for (int i = 0; ids && i < count; ++i) connected.push_back(ids[i]);
    SDL_free(ids);
    uint32_t wanted[2];
    WantedPadSlots(connected, wanted);
    for (int s = 0; s < 2; ++s) {
        SDL_Gamepad*& pad = slots.pads[s];
        // With pads 5 and 7 open, unplugging 5 makes the wanted ids 7 and 0. Slot 0 closes 5 and
        // opens 7, then slot 1 closes its own 7; SDL counts opens, so slot 0 keeps a working
        // handle.
        if (pad && (!SDL_GamepadConnected(pad) || SDL_GetGamepadID(pad) != wanted[s])) {
            SDL_CloseGamepad(pad);
            pad = nullptr;
        }
        if (!pad && wanted[s] != 0) pad = SDL_OpenGamepad(wanted[s]);
    }
}

void ClosePads(PadSlots& slots) {
    for (SDL_Gamepad*& pad : slots.pads) {
        if (pad) SDL_CloseGamepad(pad);
        pad = nullptr;
    }
}

std::string PadStatusText(const PadSlots& slots, int player) {
    const int slot = player == 1 ? 1 : 0;
    std::string text = "Controle do jogador " + std::to_string(slot + 1) + ": ";
    SDL_Gamepad* pad = slots.pads[slot];
    if (!pad) return text + "não conectado (escolha os botões pela lista)";
    const char* name = SDL_GetGamepadName(pad);
    return text + (name ? name : "");
}

const PadChoice* HeldPadChoice(SDL_Gamepad* pad, const std::vector<PadChoice>& choices) {
    if (!pad) return nullptr;
    for (const PadChoice& choice : choices) {
        if (choice.button >= 0) {
            if (SDL_GetGamepadButton(pad, static_cast<SDL_GamepadButton>(choice.button))) return &choice;
        } else if (choice.axis >= 0) {
            // The comparison is strict: a reading of 16000 is still released, 16001 is held.
            if (SDL_GetGamepadAxis(pad, static_cast<SDL_GamepadAxis>(choice.axis)) > kTriggerThreshold) return &choice;
        }
    }
    return nullptr;
}

std::string PollPads(PadSlots& slots, CaptureState& state, const std::vector<PadChoice>& choices,
                     bool editorInForeground) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_UpdateGamepads();
    FollowPads(slots);
    SDL_Gamepad* pad = slots.pads[state.player == 1 ? 1 : 0];
    if (state.captureAction >= 0 && state.gamepad && editorInForeground && pad)
        PadCaptureStep(state, HeldPadChoice(pad, choices));
    return PadStatusText(slots, state.player);
}

}  // namespace launcher
