#pragma once
// The layer and object drawing as a composition calls it: on a mask line in
// the one-bit form (pixel_runs.h), which makes the objects' priority test one
// AND. The public drawing entry points keep the value form.
#include <cstdint>

#include "core/video/video_renderer.h"

namespace quillmar::video {

template <bool Wide>
void DrawTileLayerOneBit(VideoRenderer& r, int32_t layer, int32_t scanline, uint16_t* indices, uint8_t* masks,
                         uint8_t layerBit);

template <bool Wide>
void DrawObjectsOneBit(VideoRenderer& r, int32_t scanline, uint16_t* indices, uint8_t* masks,
                       const uint8_t priorityMasks[8]);

}  // namespace quillmar::video
