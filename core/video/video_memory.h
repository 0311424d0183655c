#pragma once
// Reads through the renderer's views. The registers address a 256 KB window,
// but only 192 KB of video RAM sits behind it: the rest reads as zeros.
#include <cstdint>

#include "core/video/video_renderer.h"

namespace quillmar::video {

// Stands in for any view left unconnected, and for the empty top of the window.
alignas(16) extern const uint8_t kZeroBytes[VideoRenderer::kVideoRamSize];

// Register indices in the blocks of host words.
enum : uint32_t {
    kRegMapBase1 = 1,       // A 0x800102; layers 2, 3 follow
    kRegRowScrollBase = 4,  // A 0x800108
    kRegPaletteBase = 5,    // A 0x80010A
    kRegScroll1X = 6,       // A 0x80010C; Y, then layers 2 and 3 follow
    kRegRowScrollStart = 16,  // A 0x800120
    kRegVideoControl = 17,    // A 0x800122
    kRegLayerControl = 19,    // B 0x800166
    kRegPalettePages = 24,    // B 0x800170
    kOutObjectPriority = 2,   // 0x400004
    kOutObjectX = 4,          // 0x400008
    kOutObjectY = 5,          // 0x40000A
};

// Big-endian word at an offset of the window; zero where no RAM is.
inline uint16_t WindowWord(const uint8_t* videoRam, uint32_t offset) {
    offset &= 0x3FFFF;
    if (offset + 1 >= VideoRenderer::kVideoRamSize) return 0;
    return uint16_t((videoRam[offset] << 8) | videoRam[offset + 1]);
}

// A block that starts on a boundary of its own size lies wholly inside video
// RAM or wholly outside it; outside, it reads from the zero block.
inline const uint8_t* WindowBlock(const uint8_t* videoRam, uint32_t offset, uint32_t size) {
    offset &= 0x3FFFF;
    if (offset + size > VideoRenderer::kVideoRamSize) return kZeroBytes;
    return videoRam + offset;
}

}  // namespace quillmar::video
