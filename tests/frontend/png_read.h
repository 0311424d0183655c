/*
 * Gives tests a flat pixel array to compare, taking only the width and height from the header. A
 * false return can leave w and h already set, and pixels already resized, so callers must check
 * the result before using them.
 */
#pragma once
// A PNG as the game writes it (8-bit RGB, filter 0 rows) into 0x00BBGGRR
// pixels; IDAT chunks joined and inflated with zlib.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/files.h"

namespace port::test {

inline bool ReadPng(const std::string& path, std::vector<uint32_t>& pixels, int& w, int& h) {
    std::vector<uint8_t> f;
    // 33 bytes are the 8-byte signature and the 25-byte IHDR chunk, so the size reads at 16 and 20
    // stay inside the file.
    if (!quillmar::ReadFile(path, f) || f.size() < 33) return false;
    auto be = [&](size_t at) { return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | f[at + 2] << 8 | f[at + 3]; };
    w = static_cast<int>(be(16));
    h = static_cast<int>(be(20));
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    size_t at = 8;
    std::vector<uint8_t> z;
    while (at + 12 <= f.size()) {
        const uint32_t len = be(at);
        // The loop condition keeps this unsigned subtraction from wrapping, so a length running
        // past the end is refused before the iterators use it.
        if (len > f.size() - at - 12) return false;
        if (std::string(f.begin() + at + 4, f.begin() + at + 8) == "IDAT")
            z.insert(z.end(), f.begin() + at + 8, f.begin() + at + 8 + len);
        at += 12 + len;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(h) * (1 + 3 * static_cast<size_t>(w)));
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, z.data(), static_cast<uLong>(z.size())) != Z_OK || size != raw.size())
        return false;
    pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &raw[static_cast<size_t>(y) * (1 + 3 * static_cast<size_t>(w))];
        if (row[0] != 0) return false;  // the game writes filter 0 only
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + 1 + 3 * x;
            pixels[static_cast<size_t>(y) * w + x] = p[0] | p[1] << 8 | p[2] << 16;
        }
    }
    return true;
}

}  // namespace port::test
