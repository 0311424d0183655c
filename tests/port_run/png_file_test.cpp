// PNG files read back by a small reader of our own: signature, chunk CRCs,
// the header's fields, the inflated size and known pixels.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "port/run/png_file.h"
#include "tests/port_run/test_set_board.h"

namespace port_test {
namespace {

// Reads a PNG back independently of the writer, so that the tests can check the file's structure
// and its pixels. ReadPng walks the chunks, using this big-endian read for lengths, CRCs and
// sizes, joins the compressed data and inflates it into Png. The tests then compare the header
// fields and look up pixels in the inflated rows, each of which starts with a filter byte.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

struct Png {
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colourType = 0, compression = 0, filter = 0, interlace = 0;
    std::vector<std::string> chunkTypes;
    std::vector<uint8_t> image;  // inflated
};

// Reads every chunk, checking its CRC; fails the test on anything malformed.
void ReadPng(const std::vector<uint8_t>& f, Png& png) {
    static const uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // A failed ASSERT returns from the function, which is why it is void and fills png by
    // reference; a caller has to check for fatal failures before using the result.
    ASSERT_GE(f.size(), 8u);
    ASSERT_EQ(0, std::memcmp(f.data(), kSignature, 8));
    std::vector<uint8_t> idat;
    size_t at = 8;
    while (at < f.size()) {
        // Length, type and CRC take 4 bytes each, so 12 is the size of a chunk without data; this
        // must hold before the length is read.
        ASSERT_LE(at + 12, f.size());
        const uint32_t length = Be32(&f[at]);
        ASSERT_LE(at + 12 + length, f.size());
        const std::string type(reinterpret_cast<const char*>(&f[at + 4]), 4);
        uint32_t crc = 0xFFFFFFFF;  // bit by bit over type and data
        // The CRC covers the type and the data but not the length, hence the start at at + 4.
        for (size_t i = at + 4; i < at + 8 + length; ++i) {
            crc ^= f[i];
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        ASSERT_EQ(~crc, Be32(&f[at + 8 + length])) << type;
        const uint8_t* data = &f[at + 8];
        if (type == "IHDR") {
            ASSERT_EQ(length, 13u);
            png.width = Be32(data);
            png.height = Be32(data + 4);
            png.depth = data[8];
            png.colourType = data[9];
            png.compression = data[10];
            png.filter = data[11];
            png.interlace = data[12];
        } else if (type == "IDAT") {
            // The compressed stream may be split over several IDAT chunks, and the pieces form one
            // zlib stream when joined in file order.
            idat.insert(idat.end(), data, data + length);
        } else if (type == "IEND") {
            ASSERT_EQ(length, 0u);
        }
        png.chunkTypes.push_back(type);
        at += 12 + length;
    }
    // Each row takes a filter byte and three bytes per pixel. The one spare byte lets a stream
    // that is a byte too long inflate, so that its true size reaches the caller's check.
    png.image.resize(size_t(png.height) * (1 + size_t(png.width) * 3) + 1);
    // Going in, size is the room available; coming out, it is the number of bytes inflated.
    uLongf size = uLongf(png.image.size());
    ASSERT_EQ(uncompress(png.image.data(), &size, idat.data(), uLong(idat.size())), Z_OK);
    png.image.resize(size);
}

TEST(PngFile, AFrameReadsBackWithItsHeaderAndPixels) {
    TempDir dir;
    std::vector<uint32_t> pixels(384 * 224);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
    pixels[0] = 0xFF112233;  // the top byte is dropped
    pixels[223 * 384 + 383] = 0x00ABCDEF;
    // The space and the letter outside ASCII check that the writer makes the file under the very
    // name ReadAll looks for.
    const std::string path = dir.File("frame ç.png");
    ASSERT_TRUE(port::WritePng(path, pixels.data(), 384, 224));

    Png png;
    ASSERT_NO_FATAL_FAILURE(ReadPng(ReadAll(path), png));
    EXPECT_EQ(png.chunkTypes, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(png.width, 384u);
    EXPECT_EQ(png.height, 224u);
    EXPECT_EQ(png.depth, 8);
    EXPECT_EQ(png.colourType, 2);
    // The three are unsigned, so their sum is zero just when each of them is.
    EXPECT_EQ(png.compression + png.filter + png.interlace, 0);
    ASSERT_EQ(png.image.size(), 224u * 1153u);
    // Filter type 0 means that the row is stored unchanged, without which the bytes below could
    // not be compared with the pixels directly.
    for (size_t row = 0; row < 224; ++row) ASSERT_EQ(png.image[row * 1153], 0) << "row " << row;
    // Red, green, blue from the low, middle and high bytes.
    EXPECT_EQ(png.image[1], 0x33);
    EXPECT_EQ(png.image[2], 0x22);
    EXPECT_EQ(png.image[3], 0x11);
    // Row 223 begins at 257119; past its filter byte and 383 pixels this gives 258269, the last
    // three of 258272 bytes.
    const size_t last = 223 * 1153 + 1 + 383 * 3;
    EXPECT_EQ(png.image[last], 0xEF);
    EXPECT_EQ(png.image[last + 1], 0xCD);
    EXPECT_EQ(png.image[last + 2], 0xAB);
    // The step is no multiple of 384, so the samples fall in different columns: i = 7920 is row
    // 20, column 240, at byte 23781.
    for (size_t i = 1; i < pixels.size(); i += 7919) {
        const size_t at = (i / 384) * 1153 + 1 + (i % 384) * 3;
        ASSERT_EQ(png.image[at], uint8_t(pixels[i])) << i;
        ASSERT_EQ(png.image[at + 2], uint8_t(pixels[i] >> 16)) << i;
    }
}

TEST(PngFile, AFileThatCannotBeWrittenIsReported) {
    TempDir dir;
    // One valid pixel is enough here, as the missing folder is what must make the call fail.
    const uint32_t pixel = 0;
    const std::string path = dir.File("missing/x.png");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(port::WritePng(path, &pixel, 1, 1));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cannot write " + path + " (" + std::string(std::strerror(ENOENT)) + ")\n");
}

}  // namespace
}  // namespace port_test
