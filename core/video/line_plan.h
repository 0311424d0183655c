#pragma once
// What a line's composition takes from the layer control and the latched
// priority word: the tile layers in draw order and the objects' priority masks.
#include <cstdint>

namespace quillmar::video {

struct LinePlan {
    uint8_t layers[3] = {};         // layer code (1-3, 0 none) at draw positions 0-2
    uint8_t priorityMasks[8] = {};  // object priority n hides behind mask-entry values whose bit is set
};

// The plan of the last pair of inputs, kept since they seldom change between lines.
struct LinePlanCache {
    uint64_t key = ~uint64_t(0);  // layer control << 16 | priority word; no pair reaches this
    LinePlan plan;
};

}  // namespace quillmar::video
