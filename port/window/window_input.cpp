/*
 * Turns SDL's events and the polled state of keyboard and pads into changes on the Port.
 * HandleEvent acts once on presses that arrive as events: the menu toggle, state slots, commands
 * and fullscreen. LiveInputStep looks at what is held right now and works out new presses itself
 * by comparing with the previous call. Both work on one WindowInput: events keep its pad list
 * current and the live step reads it, so events are drained first. A control bound to a game
 * action loses most of its fixed meanings here.
 */
#include "port/window/window_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/machine/machine.h"
#include "port/run/port.h"
#include "port/settings/bindings.h"

namespace port {

namespace {

constexpr uint16_t kStartBit = 0x400;

// The axis of -1 marks this as a button control; LiveInputStep asks about the trigger with the
// opposite form, button -1 and an axis.
bool PadBound(SDL_GamepadButton button) { return IsBoundPad(LiveBindings, PadControl{button, -1}); }

void KeyDown(Port& port, WindowInput& input, const SDL_KeyboardEvent& key) {
    // A pushed event may carry any number: read it as a plain integer and drop
    // what is no scancode before it meets the bindings.
    uint32_t raw = 0;
    static_assert(sizeof key.scancode == sizeof raw);
    std::memcpy(&raw, &key.scancode, sizeof raw);
    // The compare is unsigned, so a value that would be negative as an int is dropped here too.
    if (raw >= SDL_SCANCODE_COUNT) return;
    const int32_t code = static_cast<int32_t>(raw);
    const bool menuOpen = port.menu.IsOpen();
    const bool repeat = key.repeat;
    // Toggles act once per press, not on every key repeat.
    if (code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_F1) {
        if (!repeat) ToggleMenu(port, input);
        return;
    }
    // Tab gives way to a binding, while Escape and F1 are tested before any binding, so no choice
    // of keys can shut the player out of the menu.
    if (code == SDL_SCANCODE_TAB && !IsBoundKey(code)) {
        if (!repeat) ToggleMenu(port, input);
        return;
    }
    // Standing before the switch, this takes the command away from a bound key: with P bound to an
    // action, P no longer sends 'p'.
    if (IsBoundKey(code)) return;  // the game reads it in the live input
    switch (code) {
        case SDL_SCANCODE_F8:
            // An empty std::function throws when called, hence the test.
            if (!repeat && input.themeSwitch) input.themeSwitch();
            return;
        case SDL_SCANCODE_F5:
        case SDL_SCANCODE_F9: {
            if (menuOpen) return;
            const int32_t slot = port.menu.model.slot;
            const std::string path = port.SlotPath(slot);
            std::string message;
            const bool ok =
                code == SDL_SCANCODE_F5 ? port.SaveState(path, message) : port.LoadStateShown(path, message);
            if (!ok) std::fprintf(stderr, "state %d: %s\n", slot, message.c_str());
            return;
        }
        case SDL_SCANCODE_F6:
        case SDL_SCANCODE_F7:
            port.menu.model.slot = StepSlot(port.menu.model.slot, code == SDL_SCANCODE_F7 ? 1 : -1);
            return;
        case SDL_SCANCODE_P:
            if (!menuOpen && !repeat) port.Command('p', 0);
            return;
        case SDL_SCANCODE_O:
            // Key repeat is let through, so holding O sends 'o' again and again, as a held left
            // trigger does in LiveInputStep.
            if (!menuOpen) port.Command('o', 0);
            return;
        case SDL_SCANCODE_MINUS: port.Command('-', 0); return;
        case SDL_SCANCODE_EQUALS: port.Command('=', 0); return;
        case SDL_SCANCODE_BACKSPACE:
            // In the open menu Backspace means back, which LiveInputStep reads, so the command is
            // held off there.
            if (!menuOpen && !repeat) port.Command('k', 1);
            return;
        case SDL_SCANCODE_BACKSLASH:
            if (!menuOpen && !repeat) port.Command('k', 2);
            return;
        case SDL_SCANCODE_F2:
            if (!repeat) port.testSwitchToggle = !port.testSwitchToggle;
            return;
        case SDL_SCANCODE_F11:
        case SDL_SCANCODE_RETURN:
            // Return needs Alt, because Return alone is a start button and the menu's select key
            // in LiveInputStep; F11 needs no modifier.
            if (repeat || (code == SDL_SCANCODE_RETURN && !(key.mod & SDL_KMOD_ALT))) return;
            if (input.window)
                SDL_SetWindowFullscreen(input.window, !(SDL_GetWindowFlags(input.window) & SDL_WINDOW_FULLSCREEN));
            return;
        default: return;
    }
}

void PadButtonDown(Port& port, WindowInput& input, SDL_GamepadButton button) {
    // Bound buttons reach the game through LiveInputStep. The Start and Back combination is found
    // there as well, since it depends on two buttons held together.
    if (PadBound(button)) return;
    switch (button) {
        case SDL_GAMEPAD_BUTTON_GUIDE:
        case SDL_GAMEPAD_BUTTON_LEFT_STICK: ToggleMenu(port, input); break;
        case SDL_GAMEPAD_BUTTON_RIGHT_STICK:
            if (!port.menu.IsOpen()) port.Command('p', 0);
            break;
        case SDL_GAMEPAD_BUTTON_LEFT_SHOULDER:
            if (!port.menu.IsOpen()) port.Command('k', 1);
            break;
        default: break;
    }
}

bool Held(SDL_Gamepad* pad, SDL_GamepadButton button) { return SDL_GetGamepadButton(pad, button); }
int Axis(SDL_Gamepad* pad, SDL_GamepadAxis axis) { return SDL_GetGamepadAxis(pad, axis); }

}  // namespace

// Clearing the list makes a second call harmless. The pads have to be closed while SDL is still
// running, so this comes before SDL_Quit.
void WindowInput::CloseAll() {
    for (SDL_Gamepad* pad : pads) SDL_CloseGamepad(pad);
    pads.clear();
}

void FramePicture(const Port& port, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) {
    if (!port.machine) {
        pixels.clear();
        width = height = 0;
        return;
    }
    const quillmar::Machine& m = *port.machine;
    width = m.lineWidth;
    height = 224;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Copies no more than the frame buffer holds, then fills up with zeros, so callers get exactly
    // width times height entries. At width 320 that is 71,680; a buffer of 70,000 would leave the
    // last 1,680 at 0.
    pixels.assign(m.frameBuffer.begin(), m.frameBuffer.begin() + std::min(count, m.frameBuffer.size()));
    pixels.resize(count, 0);
}

void ToggleMenu(Port& port, WindowInput& input) {
    if (port.menu.IsOpen()) {
        port.menu.Close();
        return;
    }
    // The picture is taken before the menu opens; the window loop copies it as the background each
    // time it draws the menu.
    port.MenuSnapshot(input.snapshot, input.snapshotWidth, input.snapshotHeight);
    port.menu.Open(true);
    input.menuRedraw = true;
}

void HandleEvent(Port& port, WindowInput& input, const SDL_Event& event) {
    switch (event.type) {
        case SDL_EVENT_QUIT: input.running = false; break;
        case SDL_EVENT_KEY_DOWN: KeyDown(port, input, event.key); break;
        case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
            PadButtonDown(port, input, static_cast<SDL_GamepadButton>(event.gbutton.button));
            break;
        case SDL_EVENT_GAMEPAD_ADDED: {
            // SDL may announce a pad again (as at start-up, for pads already there):
            // one pad must never feed both players.
            const bool known = std::any_of(input.pads.begin(), input.pads.end(),
                                           [&](SDL_Gamepad* p) { return SDL_GetGamepadID(p) == event.gdevice.which; });
            // A pad that fails to open is left out, so the list holds no null pointers.
            if (!known)
                if (SDL_Gamepad* pad = SDL_OpenGamepad(event.gdevice.which)) input.pads.push_back(pad);
            break;
        }
        case SDL_EVENT_GAMEPAD_REMOVED:
            for (auto it = input.pads.begin(); it != input.pads.end(); ++it) {
                if (SDL_GetGamepadID(*it) == event.gdevice.which) {
                    SDL_CloseGamepad(*it);
                    // Erasing invalidates the iterator, so the loop must end here. Later pads move
                    // up one place: when the first pad leaves, the second becomes player 1's.
                    input.pads.erase(it);
                    break;
                }
            }
            break;
        default: break;
    }
}

void EventStep(Port& port, WindowInput& input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(port, input, event);
}

void LiveInputStep(Port& port, WindowInput& input, const bool* keys, int numKeys, SDL_Keymod mods) {
    // Codes outside the array read as not pressed.
    auto key = [&](int code) { return code >= 0 && code < numKeys && keys[code]; };
    const bool alt = (mods & SDL_KMOD_ALT) != 0;
    uint16_t word1 = 0, word2 = 0;
    // With Alt down the keyboard adds nothing to either word, so Alt+Return switches fullscreen
    // without also pressing start.
    if (!alt) {
        word1 = KeyboardButtons(0, keys, numKeys);
        if (key(SDL_SCANCODE_RETURN) && !IsBoundKey(SDL_SCANCODE_RETURN)) word1 |= kStartBit;
        word2 = KeyboardButtons(1, keys, numKeys);
        port.service = key(SDL_SCANCODE_9) && !IsBoundKey(SDL_SCANCODE_9);
    }
    const bool triggerFree = !IsBoundPad(LiveBindings, PadControl{-1, SDL_GAMEPAD_AXIS_LEFT_TRIGGER});
    bool stepHeld = false, combo = false;
    // Pads beyond the second feed no player, but they still steer the menu further down.
    for (size_t i = 0; i < input.pads.size() && i < 2; ++i) {
        SDL_Gamepad* pad = input.pads[i];
        uint16_t word = 0;
        for (int a = 0; a < kActionCount; ++a) {
            const PadControl c = LiveBindings.pads[i][a];
            // An axis counts only when no button is set, and only in its positive direction: 16000
            // is not yet a press, 16001 is.
            if ((c.button >= 0 && Held(pad, static_cast<SDL_GamepadButton>(c.button))) ||
                (c.button < 0 && c.axis >= 0 && Axis(pad, static_cast<SDL_GamepadAxis>(c.axis)) > kAxisThreshold))
                word |= InputActions[a].bits;
        }
        // The left stick adds directions whatever the bindings say. SDL's y axis grows downwards,
        // so a negative y is up.
        const int x = Axis(pad, SDL_GAMEPAD_AXIS_LEFTX), y = Axis(pad, SDL_GAMEPAD_AXIS_LEFTY);
        if (x < -kAxisThreshold) word |= 0x2;
        if (x > kAxisThreshold) word |= 0x1;
        if (y < -kAxisThreshold) word |= 0x8;
        if (y > kAxisThreshold) word |= 0x4;
        (i == 0 ? word1 : word2) |= word;
        stepHeld = stepHeld || (triggerFree && Axis(pad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER) > kAxisThreshold);
        // Both buttons must be held on the same pad.
        combo = combo || (Held(pad, SDL_GAMEPAD_BUTTON_START) && Held(pad, SDL_GAMEPAD_BUTTON_BACK));
    }

    // Counts the calls for which the trigger has been held while the game is stopped. The command
    // goes out at count 1, then at 28, 32, 36 and so on: a single step first, a steady run after a
    // pause. Letting go or resuming starts over at 0.
    input.stepHold = stepHeld && port.stopped ? input.stepHold + 1 : 0;
    if (!port.menu.IsOpen() && (input.stepHold == 1 || (input.stepHold > 24 && input.stepHold % 4 == 0)))
        port.Command('o', 0);

    const uint16_t combined = word1 | word2;
    // Keeps the bits that are down now and were up in the last call: 0x8 before and 0x9 now gives
    // 0x1.
    uint16_t newlyPressed = combined & ~input.previousWord;
    input.previousWord = combined;
    // Acts only on the call where the combination begins, or holding it would open and close the
    // menu over and over. Buttons down at that moment go into heldMask and stay hidden from the
    // game until released.
    if (combo && !input.previousCombo) {
        ToggleMenu(port, input);
        newlyPressed = 0;
        input.heldMask = combined;
    }

    // The fixed keys count beside the players' direction bits, so the menu can be steered under
    // any bindings.
    uint32_t menuKeys = 0;
    if ((combined & 0x8) || key(SDL_SCANCODE_UP)) menuKeys |= kMenuUp;
    if ((combined & 0x4) || key(SDL_SCANCODE_DOWN)) menuKeys |= kMenuDown;
    if ((combined & 0x2) || key(SDL_SCANCODE_LEFT)) menuKeys |= kMenuLeft;
    if ((combined & 0x1) || key(SDL_SCANCODE_RIGHT)) menuKeys |= kMenuRight;
    // Alt+Return is left out because it switches fullscreen.
    if (key(SDL_SCANCODE_SPACE) || (key(SDL_SCANCODE_RETURN) && !alt)) menuKeys |= kMenuSelect;
    if (key(SDL_SCANCODE_BACKSPACE)) menuKeys |= kMenuBack;
    for (SDL_Gamepad* pad : input.pads) {
        if (Held(pad, SDL_GAMEPAD_BUTTON_DPAD_UP)) menuKeys |= kMenuUp;
        if (Held(pad, SDL_GAMEPAD_BUTTON_DPAD_DOWN)) menuKeys |= kMenuDown;
        if (Held(pad, SDL_GAMEPAD_BUTTON_DPAD_LEFT)) menuKeys |= kMenuLeft;
        if (Held(pad, SDL_GAMEPAD_BUTTON_DPAD_RIGHT)) menuKeys |= kMenuRight;
        if (Held(pad, SDL_GAMEPAD_BUTTON_SOUTH)) menuKeys |= kMenuSelect;
        if (Held(pad, SDL_GAMEPAD_BUTTON_EAST)) menuKeys |= kMenuBack;
    }
    // The combination acts on no menu key, but previousMenuKeys is still updated below, so a key
    // held throughout does not count as new afterwards.
    const uint32_t newMenuKeys = combo ? 0 : menuKeys & ~input.previousMenuKeys;

    // Any new press in the open menu redraws it: a menu key acts, any other
    // press clears the status line.
    const bool wasOpen = port.menu.IsOpen();
    if (wasOpen && newMenuKeys != 0) {
        port.MenuAction(port.menu.HandleKeys(newMenuKeys));
        input.menuRedraw = true;
    } else if (wasOpen && newlyPressed != 0) {
        port.menu.model.status.clear();
        input.menuRedraw = true;
    }

    // When a menu key has just closed the menu, everything still down is masked, so the press that
    // chose an entry does not reach the game as well. Otherwise the mask only shrinks: 0x3 with
    // just 0x1 still down becomes 0x1, and the next press of 0x2 gets through.
    if (wasOpen && !port.menu.IsOpen())
        input.heldMask = combined;
    else
        input.heldMask &= combined;
    input.previousCombo = combo;
    input.previousMenuKeys = menuKeys;
    port.player1 = word1 & ~input.heldMask;
    port.player2 = word2 & ~input.heldMask;
}

}  // namespace port
