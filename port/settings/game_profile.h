#pragma once
// What one build of a game program is made with. Every game program is the
// same front end linked with one definition of GameProfile.
#include "core/romset/set_profile.h"

namespace port {

// Message box title, first line of the usage text, preference folder name.
inline constexpr const char* kGameTitle = "Gorsefell Marrow 6 Vesper";

// A build whose set profile holds placeholder file lists says so at once.
inline constexpr const char* kCannotLoadOwnSet =
    "this build cannot load the game's own ROM set: neither its file list nor its program cipher is known to it";

// The build's set profile (set name, manifest, launcher name, start message).
const quillmar::SetProfile& GameProfile();

}  // namespace port
