#pragma once
// The window loop's two input steps: SDL's events (pads coming and going, the
// menu toggle, command keys) and the live input (keyboard and the first two
// pads through the bindings into the players' words).
#include <SDL3/SDL.h>
#include "port/menu/menu.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace port {

class Port;

// Menu key bits: MenuKey of the menu.

// Axis values above this (or below its negative) count as pressed.
constexpr int kAxisThreshold = 16000;

struct WindowInput {
    std::vector<SDL_Gamepad*> pads;  // in arrival order: the first feeds player 1
    int32_t stepHold = 0;
    uint16_t previousWord = 0;
    uint32_t previousMenuKeys = 0;
    bool previousCombo = false;
    uint16_t heldMask = 0;

    // Shared with the window loop.
    std::vector<uint32_t> snapshot;
    int32_t snapshotWidth = 0;
    int32_t snapshotHeight = 0;
    bool menuRedraw = false;
    bool running = true;
    SDL_Window* window = nullptr;
    std::function<void()> themeSwitch;  // F8

    void CloseAll();
};

// Opens the menu over the current picture, or closes it.
void ToggleMenu(Port& port, WindowInput& input);
// One SDL event.
void HandleEvent(Port& port, WindowInput& input, const SDL_Event& event);
// Drains SDL's event queue.
void EventStep(Port& port, WindowInput& input);
// The keyboard state (numKeys entries) and the pads into the players' words.
void LiveInputStep(Port& port, WindowInput& input, const bool* keys, int numKeys, SDL_Keymod mods);

// The board's last frame as it stands (the line width by 224 lines); empty
// without a machine. Not the menu's background: that is Port::MenuSnapshot.
void FramePicture(const Port& port, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);

}  // namespace port
