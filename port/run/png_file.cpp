/*
 * Drops the top byte of every pixel, compresses the rows in one pass and wraps the result in PNG
 * chunks, all in memory. WritePng turns to the file only once EncodePng has returned bytes, so a
 * failed compression never starts a write.
 */
#include "port/run/png_file.h"

#include <zlib.h>

#include <cstdio>

#include "port/run/write_or_say.h"

namespace port {

namespace {

// PNG integers have their high byte first: 320 (0x140) goes out as 00 00 01 40.
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// Length, type, data, then the CRC-32 of type and data.
void WritePngChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t length) {
    PutBe32(out, uint32_t(length));
    // Kept as an offset, not a pointer, because the inserts below may move the buffer.
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (length) out.insert(out.end(), data, data + length);
    // The CRC leaves out the length field, as PNG requires, so it starts at the type and covers
    // length + 4 bytes.
    const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + typeAt, uInt(4 + length));
    PutBe32(out, uint32_t(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const uint32_t* pixels, int width, int height) {
    // One filter byte precedes the RGB triples of each row: a width of 320 gives 961 bytes.
    const size_t rowBytes = 1 + size_t(width) * 3;
    std::vector<uint8_t> raw(rowBytes * size_t(height));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &raw[rowBytes * size_t(y)];
        *row++ = 0;  // filter: none
        const uint32_t* line = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            *row++ = uint8_t(line[x]);
            *row++ = uint8_t(line[x] >> 8);
            *row++ = uint8_t(line[x] >> 16);
        }
    }
    // compressBound is the worst case, so the buffer is large enough. compress2 then lowers
    // packedSize to the bytes it used, and only those go into IDAT.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6) != Z_OK) return {};

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    PutBe32(header, uint32_t(width));
    PutBe32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // depth 8, RGB, deflate, no filter set, no interlace
    WritePngChunk(out, "IHDR", header.data(), header.size());
    WritePngChunk(out, "IDAT", packed.data(), packedSize);
    WritePngChunk(out, "IEND", nullptr, 0);
    return out;
}

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height) {
    const std::vector<uint8_t> bytes = EncodePng(pixels, width, height);
    if (bytes.empty()) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return WriteFileOrSay(path, bytes.data(), bytes.size());
}

}  // namespace port
