#pragma once
// A virtual gamepad for tests that read pads through SDL.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

namespace port::test {

// Plugs a pad with every gamepad button and axis; its id, 0 (a failure said) when SDL refused it.
inline SDL_JoystickID AttachVirtualPad(const char* name) {
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    desc.name = name;
    const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
    EXPECT_NE(id, 0u) << SDL_GetError();
    return id;
}

}  // namespace port::test
