#pragma once
// Graphics rows as the renderer reads them: each group of 4 bytes holds 8
// pixels as four bit planes (byte n gives bit n of each pen), bit 7 being the
// leftmost pixel. A row is decoded once into pens, then placed.
#include <cstdint>
#include <cstring>

namespace quillmar::video {

constexpr uint8_t kTransparentPen = 15;

struct PlaneSpread {
    uint64_t leftFirst[256] = {};   // byte i of the result = bit 7 - i of the plane byte
    uint64_t rightFirst[256] = {};  // mirrored: byte i = bit i
    constexpr PlaneSpread() {
        for (uint32_t b = 0; b < 256; ++b)
            for (uint32_t i = 0; i < 8; ++i) {
                leftFirst[b] |= uint64_t((b >> (7 - i)) & 1) << (8 * i);
                rightFirst[b] |= uint64_t((b >> i) & 1) << (8 * i);
            }
    }
};
inline constexpr PlaneSpread kPlaneSpread{};

// Eight pens of one group of 4 plane bytes, byte i of the result being pen i.
inline uint64_t DecodeGroup(const uint8_t* src, const uint64_t* spread) {
    return spread[src[0]] | (spread[src[1]] << 1) | (spread[src[2]] << 2) | (spread[src[3]] << 3);
}

// Decodes `groups` groups of 4 bytes into 8 x groups pens, mirrored when flipped.
// Both targets are little-endian, so byte i of the spread word is pen i.
inline void DecodeRow(const uint8_t* src, uint32_t groups, bool flip, uint8_t* pens) {
    const uint64_t* t = flip ? kPlaneSpread.rightFirst : kPlaneSpread.leftFirst;
    for (uint32_t g = 0; g < groups; ++g, src += 4) {
        const uint64_t v = DecodeGroup(src, t);
        std::memcpy(pens + 8 * (flip ? groups - 1 - g : g), &v, 8);
    }
}

}  // namespace quillmar::video
