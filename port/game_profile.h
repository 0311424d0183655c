#pragma once
// What one build of a game program is made with. Every game program is the
// same front end linked with one definition of GameProfile.
#include "core/romset/set_profile.h"

namespace port {

// Message box title, first line of the usage text, preference folder name.
inline constexpr const char* kGameTitle = "Gorsefell Marrow 6 Vesper";

// The build's set profile (set name, manifest, launcher name, start message).
const quillmar::SetProfile& GameProfile();

}  // namespace port
