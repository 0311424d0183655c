#pragma once
// The busiest loops of a line again in AVX2, for hosts that have it: sixteen
// palette indices to a register instead of eight. They draw exactly what the
// SSE2 loops draw; the renderer picks them when HostHasAvx2 says so, and its
// `useAvx2` lets a caller hold it to either.
#include <cstdint>

#include "core/video/pixel_runs.h"

#if defined(QUILLMAR_VIDEO_SSE2) && defined(__GNUC__)
#define QUILLMAR_VIDEO_AVX2 1
// GFNI's bit-matrix transform decodes an object's block rows in two
// instructions; with AVX2, where the host has both.
#define QUILLMAR_VIDEO_GFNI 1
#endif

namespace quillmar::video {

// Whether the processor and the system (which must keep the wider
// registers) run AVX2; false wherever this build has no AVX2 loops.
bool HostHasAvx2();
// Whether it also runs GFNI (with AVX2); false wherever this build has no GFNI loops.
bool HostHasGfni();

#if defined(QUILLMAR_VIDEO_AVX2)
// PlaceExpandedRun of pixel_runs.h.
void PlaceExpandedRunAvx2(const uint16_t* from, int32_t n, uint16_t* indices, uint8_t* masks, uint8_t layerBit);
// Whether n words at a equal those at b.
bool SameWordsAvx2(const uint16_t* a, const uint16_t* b, uint32_t n);
#endif

}  // namespace quillmar::video
