#pragma once
// The video side's fixed sizes and register places, for the renderer and the
// board that owns the memories and registers.
#include <cstdint>

namespace quillmar {

// 192 KB of video RAM behind a 256 KB window.
inline constexpr uint32_t kVideoRamSize = 0x30000;

// Register indices in the blocks of host words (address / 2 AND 31).
enum VideoRegister : uint32_t {
    kRegMapBase1 = 1,         // A 0x800102; layers 2, 3 follow
    kRegRowScrollBase = 4,    // A 0x800108
    kRegPaletteBase = 5,      // A 0x80010A
    kRegScroll1X = 6,         // A 0x80010C; Y, then layers 2 and 3 follow
    kRegScroll1Y = 7,         // A 0x80010E
    kRegScroll2Y = 9,         // A 0x800112
    kRegScroll3Y = 11,        // A 0x800116
    kRegRowScrollStart = 16,  // A 0x800120
    kRegVideoControl = 17,    // A 0x800122: row scroll and the DMA of the three layers
    kRegLayerControl = 19,    // B 0x800166
    kRegPalettePages = 24,    // B 0x800170
};

// Output register indices (address - 0x400000) / 2.
enum OutputRegister : uint32_t {
    kOutObjectPriority = 2,  // 0x400004
    kOutObjectX = 4,         // 0x400008
    kOutObjectY = 5,         // 0x40000A
};

}  // namespace quillmar
