#pragma once
// Writes a frame of 0x00BBGGRR pixels as an 8-bit RGB PNG, so a person can
// look at what a test drew.
#include <cstdint>
#include <string>

namespace quillmar::test {

bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height, int stride);

}  // namespace quillmar::test
