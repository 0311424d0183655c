// Small animated GIFs for the preview tests, written without an image library:
// a 256-colour table and uncompressed LZW (a clear code before the table could
// grow past 9-bit codes).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace launcher_test {

struct GifFrame {
    std::vector<uint8_t> indices;  // width x height palette indices
    int delay = 0;                 // hundredths of a second
};

struct Gif {
    int width = 0;
    int height = 0;
    std::array<uint32_t, 256> palette = {};  // 0x00RRGGBB
    std::vector<GifFrame> frames;
    bool delays = true;  // write a graphic control block per frame
};

std::string EncodeGif(const Gif& gif);

// A test picture: every index used, a different pattern per frame.
Gif PatternGif(int width, int height, const std::vector<int>& delays);

}  // namespace launcher_test
