#pragma once
// A board's worth of video memories for driving the renderer on its own, with
// helpers that write them the way the 68000 would.
#include <cstdint>
#include <vector>

#include "core/video/video_renderer.h"

namespace quillmar::test {

struct VideoScene {
    std::vector<uint8_t> videoRam = std::vector<uint8_t>(kVideoRamSize);
    std::vector<uint8_t> graphics;
    std::vector<uint8_t> objectRam = std::vector<uint8_t>(2 * VideoRenderer::kObjectBankBytes);
    uint16_t regsA[32] = {};
    uint16_t regsB[32] = {};
    uint16_t outputRegs[6] = {};

    // Connects a renderer to these memories (call again after resizing graphics).
    void Connect(VideoRenderer& r) const;

    // A register by its 68000 address (0x8001xx, or 0x4000xx for the output block).
    void SetRegister(uint32_t address, uint16_t value);

    void PutWord(uint32_t offset, uint16_t value);  // big-endian into video RAM
    // Map entry of a tile layer (index 0-2) at column c, row r, under map base register value.
    void PutMapEntry(int layer, uint16_t baseRegister, int c, int r, uint16_t code, uint16_t attribute);
    // Encodes pens into bit-plane groups of 4 bytes at a graphics offset (count a multiple of 8).
    void PutPens(uint64_t offset, const uint8_t* pens, int count);
    // Object entry n (words 0-3) in object RAM bank 0 or 1.
    void PutObject(int bank, int n, uint16_t w0, uint16_t w1, uint16_t w2, uint16_t w3);
};

// Palette index i shows as the colour i, so a pixel reads back as its index.
void IdentityPalette(VideoRenderer& r);

// The pen a graphics offset encodes (pixel i of the group of 4 bytes at offset).
uint8_t PenAt(const std::vector<uint8_t>& graphics, uint64_t groupOffset, int pixel);

}  // namespace quillmar::test
