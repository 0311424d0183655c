/*
 * Builds GIF89a files in memory, along with patterned pictures to put in them. EncodeGif writes
 * the header and palette, then each frame as an optional delay block, an image descriptor and the
 * output of ImageData, which packs its codes through BitWriter. Pixels are stored as plain
 * literals, so the data is valid LZW but not compressed. Sizes are not checked: each frame needs
 * width times height indices, as PatternGif supplies.
 */
#include "gif_writer.h"

namespace launcher_test {

namespace {

// Low byte first, as GIF stores numbers: 320 becomes 0x40, 0x01.
void Put16(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Packs codes from the lowest bit up, across byte borders. Code 256 in 9 bits gives 0x00, 0x01,
// and the next code starts at bit 1 of the second byte.
class BitWriter {
public:
    void Put(uint32_t code, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (used_ == 0) bytes_.push_back(0);
            if (code & (1u << i)) bytes_.back() |= static_cast<uint8_t>(1u << used_);
            used_ = (used_ + 1) & 7;
        }
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

std::string ImageData(const std::vector<uint8_t>& indices) {
    constexpr uint32_t kClear = 256, kEnd = 257;
    BitWriter bits;
    // Each literal after the first adds a table entry; clearing every 200
    // keeps the table below 512 entries, so every code stays 9 bits wide.
    int sinceClear = 0;
    bits.Put(kClear, 9);
    for (uint8_t index : indices) {
        if (sinceClear == 200) {
            bits.Put(kClear, 9);
            sinceClear = 0;
        }
        bits.Put(index, 9);
        ++sinceClear;
    }
    bits.Put(kEnd, 9);
    std::string out(1, static_cast<char>(8));  // minimum code size
    const auto& bytes = bits.Bytes();
    // Each block carries its length in one byte, so 600 bytes are split into 255, 255 and 90. The
    // zero after the loop ends the list.
    for (std::size_t at = 0; at < bytes.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
        out += static_cast<char>(n);
        out.append(reinterpret_cast<const char*>(bytes.data() + at), n);
    }
    out += '\0';
    return out;
}

}  // namespace

std::string EncodeGif(const Gif& gif) {
    std::string out = "GIF89a";
    Put16(out, gif.width);
    Put16(out, gif.height);
    out += static_cast<char>(0xF7);  // a global table of 256 colours
    out += '\0';
    out += '\0';
    for (uint32_t colour : gif.palette) {
        out += static_cast<char>((colour >> 16) & 0xFF);
        out += static_cast<char>((colour >> 8) & 0xFF);
        out += static_cast<char>(colour & 0xFF);
    }
    for (const GifFrame& frame : gif.frames) {
        // Without this block the frame's delay is not written at all.
        if (gif.delays) {
            out += "\x21\xF9\x04";
            out += static_cast<char>(0x04);  // leave the frame in place
            Put16(out, frame.delay);
            out += '\0';
            out += '\0';
        }
        out += '\x2C';
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, gif.width);
        Put16(out, gif.height);
        out += '\0';
        out += ImageData(frame.indices);
    }
    out += '\x3B';
    return out;
}

Gif PatternGif(int width, int height, const std::vector<int>& delays) {
    Gif gif;
    gif.width = width;
    gif.height = height;
    // Entry 10 is 0x0AF572, for example.
    for (uint32_t i = 0; i < 256; ++i) gif.palette[i] = (i << 16) | ((255 - i) << 8) | ((i * 37) & 0xFF);
    for (std::size_t f = 0; f < delays.size(); ++f) {
        GifFrame frame;
        frame.delay = delays[f];
        // The shift of 91 per frame makes successive frames differ at every pixel.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame.indices.push_back(static_cast<uint8_t>((x + y * width + static_cast<int>(f) * 91) & 0xFF));
        gif.frames.push_back(frame);
    }
    return gif;
}

}  // namespace launcher_test
