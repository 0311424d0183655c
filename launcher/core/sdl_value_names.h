#pragma once
// SDL's own names for the values the controls save writes.
#include "launcher/core/controls_save.h"

namespace launcher {

const BindingValueNames& SdlValueNames();

}  // namespace launcher
