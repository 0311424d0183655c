#pragma once
// The program-wide registry of game features and the hooks around a frame. The
// core asks it one thing: whether a rewrite may run while wait states are on.
namespace quillmar {

struct FeatureRegistry {
    // Null or false: with wait states on, the game's own routine runs instead.
    bool (*rewriteAllowed)() = nullptr;

    // The program's one registry, empty until the front end fills it.
    static FeatureRegistry& Instance();
};

}  // namespace quillmar
