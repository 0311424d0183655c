#pragma once
// SDL's own names of scancodes, gamepad buttons and axes, for the binding reader.
#include "port/settings/bindings.h"

namespace port {

const BindingNames& SdlBindingNames();

}  // namespace port
