// Writes a program of seeded random words and an entries file naming every
// fourth word of it: make_random_image <seed> <bytes> <image out> <entries out>.
// Its reset vector points past the vectors; everything after them is noise,
// undefined encodings included, for the translator to take whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/files.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_random_image <seed> <bytes> <image out> <entries out>\n");
        return 2;
    }
    uint64_t state = std::strtoull(argv[1], nullptr, 10) * 0x9E3779B97F4A7C15ull + 1;
    const size_t size = std::strtoul(argv[2], nullptr, 10) & ~size_t(1);
    std::vector<uint8_t> image(size);
    for (uint8_t& b : image) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        b = uint8_t(state >> 24);
    }
    constexpr uint32_t kStart = 0x400;
    const uint8_t vectors[8] = {0x00, 0xFF, 0x80, 0x00, 0x00, 0x00, kStart >> 8, kStart & 0xFF};
    for (size_t i = 0; i < 8 && i < size; ++i) image[i] = vectors[i];
    std::string entries;
    char line[16];
    for (uint32_t a = kStart; a + 2 <= size; a += 8) {
        std::snprintf(line, sizeof line, "%06X\n", a);
        entries += line;
    }
    std::string message;
    if (!quillmar::WriteFile(argv[3], image.data(), image.size(), &message) ||
        !quillmar::WriteFile(argv[4], entries.data(), entries.size(), &message)) {
        std::fprintf(stderr, "make_random_image: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
