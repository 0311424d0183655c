#pragma once
// Graphics rows as the renderer reads them: each group of 4 bytes holds 8
// pixels as four bit planes (byte n gives bit n of each pen), bit 7 being the
// leftmost pixel. A group is decoded in one go, or skipped whole when every
// pen in it is transparent.
#include <cstdint>
#include <cstring>

namespace quillmar::video {

constexpr uint8_t kTransparentPen = 15;

// Plane byte to eight pens' bits, one table per plane so that a group is four
// lookups ORed together: byte i of the result is pen i.
struct PlaneSpread {
    uint64_t leftFirst[4][256] = {};   // byte i takes bit 7 - i of the plane byte, shifted to the plane's bit
    uint64_t rightFirst[4][256] = {};  // mirrored: byte i takes bit i
    constexpr PlaneSpread() {
        for (uint32_t plane = 0; plane < 4; ++plane)
            for (uint32_t b = 0; b < 256; ++b)
                for (uint32_t i = 0; i < 8; ++i) {
                    leftFirst[plane][b] |= uint64_t((b >> (7 - i)) & 1) << (8 * i + plane);
                    rightFirst[plane][b] |= uint64_t((b >> i) & 1) << (8 * i + plane);
                }
    }
};
inline constexpr PlaneSpread kPlaneSpread{};
using SpreadTable = uint64_t[4][256];

inline uint32_t LoadGroup(const uint8_t* src) {
    uint32_t planes;
    std::memcpy(&planes, src, 4);
    return planes;
}

// A row of `groups` groups is wholly transparent when every pen is 15, that
// is when every plane byte is 0xFF.
template <uint32_t Groups>
inline bool RowClear(const uint8_t* src) {
    if constexpr (Groups == 1) {
        return LoadGroup(src) == 0xFFFFFFFFu;
    } else {
        uint64_t all = ~uint64_t(0);
        for (uint32_t k = 0; k < Groups / 2; ++k) {
            uint64_t v;
            std::memcpy(&v, src + 8 * k, 8);
            all &= v;
        }
        return all == ~uint64_t(0);
    }
}

// Eight pens of a group's planes (both targets are little-endian, so byte i
// of the result is pen i).
inline uint64_t DecodeGroup(uint32_t planes, const SpreadTable& spread) {
    return spread[0][planes & 0xFF] | spread[1][(planes >> 8) & 0xFF] | spread[2][(planes >> 16) & 0xFF] |
           spread[3][planes >> 24];
}

inline uint64_t DecodeGroup(const uint8_t* src, const SpreadTable& spread) {
    return DecodeGroup(LoadGroup(src), spread);
}

}  // namespace quillmar::video
