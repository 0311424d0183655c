#pragma once
// Pictures as 8-bit RGB PNG files: signature, IHDR, one IDAT made by zlib at
// level 6, IEND. Pixels are 0x00BBGGRR words; the top byte is dropped.
#include <cstdint>
#include <string>
#include <vector>

namespace port {

// The file's bytes; empty when zlib fails.
std::vector<uint8_t> EncodePng(const uint32_t* pixels, int width, int height);

// Writes the file; when it cannot be written says "cannot write <path>" on
// standard error and returns false.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace port
