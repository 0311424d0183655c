#pragma once
// The program-wide registry of game features, feature commands and menu pages,
// the hooks around a frame, and the sound program's song table. Game code and
// the front end fill it before the first frame; from then on it is only read.
// The core reads none of it: the run preparation hands rewriteAllowed to the
// hooks (SetRewritePermission).
#include <cstdint>
#include <vector>

namespace quillmar {

class Machine;
struct StateStream;

// Feature flag bits.
inline constexpr uint32_t kEnhancedDefault = 0x02;     // preset "enhanced": 1 when the file has no value
inline constexpr uint32_t kExclusiveInPage = 0x04;     // at most one non-zero of these per page
inline constexpr uint32_t kNotStored = 0x08;           // never read from nor written to the settings file
inline constexpr uint32_t kMirroredToLauncher = 0x10;  // also written under launcher.ini [video]
inline constexpr uint32_t kGated = 0x20;               // reads 0 while featureGate says false

// Texts are constant and live for the whole run.
struct Feature {
    const char* key;   // settings key and --features name
    const char* page;  // menu page; also the group of kExclusiveInPage
    const char* label;
    const char* help;
    uint32_t flags = 0;
    std::vector<const char*> choices;  // empty: a switch, 0 or 1
};

struct FeatureCommand {
    const char* name;
    const char* page;
    const char* label;
    const char* help;
    void (*run)(Machine*) = nullptr;  // null: does nothing
    int32_t key = 0;                  // command key number; 0 none
};

struct FeaturePage {
    const char* name;
    const char* parent;  // "" for a top-level page
    const char* help;
    uint8_t onFirstPage = 0;
};

struct SongInfo {
    int16_t id;
    const char* name;         // the file name the custom soundtrack tries first
    const char* description;  // the note beside the song in songs.txt
    uint8_t playedOnce = 0;   // the board plays it once: not looped
};

struct FeatureRegistry {
    std::vector<Feature> features;  // registration order is the order of every list
    std::vector<FeatureCommand> commands;
    std::vector<FeaturePage> pages;
    void (*preFrame)(Machine*) = nullptr;
    void (*postFrame)(Machine*) = nullptr;
    void (*serialize)(StateStream*) = nullptr;
    int32_t (*pictureWidth)() = nullptr;
    bool (*vetoRunAhead)() = nullptr;
    bool (*featureGate)() = nullptr;
    // Null or false: with wait states on, the game's own routine runs instead.
    bool (*rewriteAllowed)() = nullptr;
    uint32_t songTableOffset = 0;
    uint32_t songCount = 0;  // 0: no song table
    std::vector<SongInfo> songs;

    // The program's one registry, empty until something registers.
    static FeatureRegistry& Instance();
};

}  // namespace quillmar
