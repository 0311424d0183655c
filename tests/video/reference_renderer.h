#pragma once
// A slow renderer written straight from the board's rules, pixel by pixel, to
// hold the real one to. It reads the same fields and views, and draws every
// line the general way: 384 + 2 x margin wide, with every extension honoured.
#include <cstdint>

#include "core/video/video_renderer.h"

namespace quillmar::test {

void ReferenceRenderLine(const VideoRenderer& r, int visibleLine, uint32_t* out);

}  // namespace quillmar::test
