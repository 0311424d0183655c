#pragma once
// The front end's own rows of the feature registry: run-ahead, arcade timing,
// the display settings and, when the game registers a song table, the custom
// soundtrack.
#include <cstdint>

namespace port {

void RegisterFrontFeatures();

// The display rows as the window and the presenter use them, each held in its
// range: the scaling mode (0 sharp, 1 whole pixels, 2 smooth), the picture
// shape (0 4:3, 1 square pixels, 2 fill) and the window's height in times the
// board's 224 lines (3, 2, 4, 5 or 6).
int32_t DisplayScaling();
int32_t DisplayShape();
int32_t WindowScale();

}  // namespace port
