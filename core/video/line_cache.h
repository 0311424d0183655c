#pragma once
// The lines of the last frame, kept with what they were drawn from. A line
// whose tile layers read the same map entries at the same place of their
// planes is not drawn again, and neither are its objects while the object
// list's version of the line stays. Everything is compared by
// value except the graphics bytes: the region is read-only while connected.
#include <cstdint>

#include "core/video/layer_position.h"
#include "core/video/video_renderer.h"

namespace quillmar::video {

constexpr uint32_t kKeyColumns[3] = {LayerGeometry<0>::kLineColumns, LayerGeometry<1>::kLineColumns,
                                     LayerGeometry<2>::kLineColumns};
constexpr uint32_t kKeyEntries = kKeyColumns[0] + kKeyColumns[1] + kKeyColumns[2];

struct CachedLine {
    // The tile layers' inputs.
    uint8_t tilesValid = 0;
    uint16_t layerControl = 0;
    uint16_t videoControl = 0;
    uint32_t layerMask = 0;
    uint32_t connection = 0;
    const uint8_t* graphics = nullptr;
    uint64_t graphicsSize = 0;
    const uint8_t* map[3] = {};  // null for a layer left out
    int32_t x[3] = {};
    int32_t y[3] = {};
    uint32_t entries[kKeyEntries] = {};
    uint8_t staleEntries = 0;  // 1: a layer moved last time and its entries were not kept
    // The objects' inputs, over those tiles.
    uint8_t objectsValid = 0;
    uint16_t objectPriority = 0;
    uint16_t offsetX = 0;
    uint16_t offsetY = 0;
    uint32_t lineVersion[2] = {};
    // The tile layers alone, then with the objects.
    alignas(16) uint16_t tileIndices[VideoRenderer::kLineWidth];
    alignas(16) uint8_t tileMasks[VideoRenderer::kLineWidth];
    alignas(16) uint16_t indices[VideoRenderer::kLineWidth];
    alignas(16) uint8_t masks[VideoRenderer::kLineWidth];
};

struct LineCache {
    CachedLine lines[VideoRenderer::kVisibleLines];
};

// Whether the line's tile layers would draw what it holds; either way it
// then holds the inputs of this drawing.
bool TilesUnchanged(const VideoRenderer& r, CachedLine& line, int32_t scanline);
// The same for the objects over them.
bool ObjectsUnchanged(VideoRenderer& r, CachedLine& line, int32_t scanline);

}  // namespace quillmar::video
