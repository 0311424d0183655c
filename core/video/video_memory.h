#pragma once
// Reads through the renderer's views. The registers address a 256 KB window,
// but only 192 KB of video RAM sits behind it: the rest reads as zeros.
#include <cstdint>

#include "core/video/video_registers.h"
#include "core/video/video_renderer.h"

namespace quillmar::video {

// Stands in for any view left unconnected, and for the empty top of the window.
alignas(16) extern const uint8_t kZeroBytes[kVideoRamSize];

// Big-endian word at an offset of the window; zero where no RAM is.
inline uint16_t WindowWord(const uint8_t* videoRam, uint32_t offset) {
    offset &= 0x3FFFF;
    if (offset + 1 >= kVideoRamSize) return 0;
    return uint16_t((videoRam[offset] << 8) | videoRam[offset + 1]);
}

// A block that starts on a boundary of its own size lies wholly inside video
// RAM or wholly outside it; outside, it reads from the zero block.
inline const uint8_t* WindowBlock(const uint8_t* videoRam, uint32_t offset, uint32_t size) {
    offset &= 0x3FFFF;
    if (offset + size > kVideoRamSize) return kZeroBytes;
    return videoRam + offset;
}

}  // namespace quillmar::video
