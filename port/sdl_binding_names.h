#pragma once
// SDL's own names of scancodes, gamepad buttons and axes, for the binding reader.
#include "port/bindings.h"

namespace port {

const BindingNames& SdlBindingNames();

}  // namespace port
