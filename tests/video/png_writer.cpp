/*
 * Encodes a frame as a PNG wholly in memory: rows are unpacked to RGB bytes, deflated as one zlib
 * stream, wrapped in chunks and handed to WriteFile in a single call. A compression failure
 * returns before the file is touched.
 */
#include "tests/video/png_writer.h"

#include <zlib.h>

#include <vector>

#include "core/base/files.h"

namespace quillmar::test {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// The length counts the data alone, but the CRC covers type and data, so start is taken after the
// length is appended. The type must supply four characters.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutU32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

}  // namespace

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, int stride) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (1 + 3 * size_t(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            // The stride counts pixels, not bytes, and may exceed the width; red is the low byte.
            const uint32_t p = pixels[size_t(y) * stride + x];
            raw.push_back(uint8_t(p));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p >> 16));
        }
    }
    // Goes into compress2 as the buffer's capacity and comes back as the bytes used, hence the
    // resize.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, uint32_t(width));
    PutU32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return WriteFile(path, png.data(), png.size());
}

}  // namespace quillmar::test
