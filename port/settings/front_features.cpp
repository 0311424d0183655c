/*
 * Appends the front end's feature rows to the shared registry and turns the stored display choices
 * into numbers the window code can use. A row's value is the index of its chosen text, so the
 * order of the display choices, the ranges in the readers and the kScales table have to change
 * together. The readers go through FeatureValue, which gives 0 for a key without an entry, so such
 * a feature gets its first choice.
 */
#include "port/settings/front_features.h"

#include <algorithm>

#include "port/settings/feature_values.h"

namespace port {

// Rows are appended with no check for duplicates, so a second call would list each of them twice.
// The song table has to be in the registry before the call, because songCount is looked at once,
// here.
void RegisterFrontFeatures() {
    FeatureRegistry& registry = FeatureRegistry::Instance();
    registry.features.push_back(
        {"run_ahead",
         "Game",
         "Run-ahead",
         "Shows the game a frame or two further on than it is, so that what you press is seen sooner than on the "
         "board (input lag taken away). The game runs as it does without it; it takes two or three times the "
         "processor. Off by itself in the game's own modes beyond fights and training.",
         0,
         {"Off", "1 frame", "2 frames"}});
    registry.features.push_back(
        {"arcade_timing",
         "Game",
         "Arcade timing",
         "The processor runs as on the arcade board, waiting for its memory and giving the bus to the video chip, "
         "so the game slows down where and as much as the board does (big supers, busy screens). Off: it has "
         "every clock, and the game seldom slows. Checked frame by frame against a cycle-exact model of the "
         "board. In training mode, the game's other modes, widescreen and with cheats on, the port's own code "
         "for some routines runs, and the timing there is close but not exact.",
         0,
         {}});
    registry.features.push_back(
        {"display_scaling",
         "Display",
         "Scaling",
         "Sharp: as large as fits, each pixel a crisp block. Whole pixels: every pixel the same whole number of "
         "the screen's pixels tall (a border round it). Smooth: softened all over.",
         0,
         {"Sharp", "Whole pixels", "Smooth"}});
    registry.features.push_back(
        {"display_shape",
         "Display",
         "Picture shape",
         "4:3: as the arcade's monitor showed it. Square pixels: each pixel as wide as it is tall, a little wider "
         "than 4:3. Fill: the whole window or screen, stretched to it.",
         0,
         {"4:3", "Square pixels", "Fill"}});
    // The sizes are not in ascending order: 3x stands first, so value 0 opens the window at 3 x
    // 224 = 672 lines.
    registry.features.push_back(
        {"window_size",
         "Display",
         "Window size",
         "How large the window opens, in times the board's 224 lines (it can be made any size by dragging its "
         "edges; F11 or Alt+Enter switches to full screen and back).",
         0,
         {"3x", "2x", "4x", "5x", "6x"}});
    if (registry.songCount != 0) {
        registry.features.push_back(
            {"custom_soundtrack",
             "Music",
             "Custom soundtrack",
             "Plays your own music files in place of the board's music; the sound effects and voices are the "
             "board's. Files named for the game's songs (songs.txt in the folder lists them) replace those "
             "songs; a folder of any other music plays as a playlist, one file after another. The folder is "
             "soundtrack beside the settings file (user/soundtrack in the launcher's folder). Shuffled: the "
             "playlist in a random order.",
             quillmar::kEnhancedDefault,
             {"Off", "On", "On, shuffled"}});
    }
}

// A stored number out of range is held to the nearest choice: 7 reads as 2 (smooth), -1 as 0
// (sharp).
int32_t DisplayScaling() { return std::clamp(FeatureValue("display_scaling"), 0, 2); }

int32_t DisplayShape() { return std::clamp(FeatureValue("display_shape"), 0, 2); }

int32_t WindowScale() {
    static constexpr int32_t kScales[] = {3, 2, 4, 5, 6};
    // The clamp keeps the index inside the five entries: value 1 gives 2, and 9 is held to 4,
    // which gives 6.
    return kScales[std::clamp(FeatureValue("window_size"), 0, 4)];
}

}  // namespace port
