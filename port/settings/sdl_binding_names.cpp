/*
 * Wraps SDL's three name lookups as plain functions returning int32_t, gathered in one table that
 * is built on the first call and shared afterwards.
 */
#include "port/settings/sdl_binding_names.h"

#include <SDL3/SDL.h>

namespace port {

namespace {

// An unknown name gives 0 here, but -1 for a button or an axis.
int32_t Scancode(const char* name) { return static_cast<int32_t>(SDL_GetScancodeFromName(name)); }
int32_t Button(const char* name) { return static_cast<int32_t>(SDL_GetGamepadButtonFromString(name)); }
int32_t Axis(const char* name) { return static_cast<int32_t>(SDL_GetGamepadAxisFromString(name)); }

}  // namespace

const BindingNames& SdlBindingNames() {
    static const BindingNames names{Scancode, Button, Axis};
    return names;
}

}  // namespace port
