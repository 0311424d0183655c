/*
 * Supplies SDL's text names for keys, buttons and axes as one shared table of functions, built on
 * first use.
 */
#include "launcher/core/sdl_value_names.h"

#include <SDL3/SDL.h>

namespace launcher {

namespace {

const char* Scancode(int32_t code) {
    // Codes outside SDL's table, and 0 for no key, give null instead of a name.
    if (code <= 0 || code >= SDL_SCANCODE_COUNT) return nullptr;
    return SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
}
const char* Button(int32_t button) { return SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(button)); }
const char* Axis(int32_t axis) { return SDL_GetGamepadStringForAxis(static_cast<SDL_GamepadAxis>(axis)); }

}  // namespace

const BindingValueNames& SdlValueNames() {
    static const BindingValueNames names{Scancode, Button, Axis};
    return names;
}

}  // namespace launcher
