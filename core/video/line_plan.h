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

// Whether tile layer `code` (1-3) is drawn: the layer mask, the layer
// control's enable bits and, for layers 2 and 3, the video control's.
inline bool LayerEnabled(uint32_t code, uint32_t layerMask, uint16_t layerControl, uint16_t videoControl) {
    if (code == 0 || !(layerMask & (1u << code))) return false;
    if (code == 1) return layerControl & 2;
    const uint16_t bit = uint16_t(1u << code);  // bit 2 for layer 2, bit 3 for layer 3
    return (layerControl & bit) && (videoControl & bit);
}

}  // namespace quillmar::video
