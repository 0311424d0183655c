#pragma once
// The front end's own rows of the feature registry: run-ahead, arcade timing,
// the display settings and, when the game registers a song table, the custom
// soundtrack.
namespace port {

void RegisterFrontFeatures();

}  // namespace port
