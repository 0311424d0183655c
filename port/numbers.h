#pragma once
// Numbers in option values and settings read as the C library reads them:
// blanks skipped, a sign, leading digits taken, the rest ignored, no digits 0.
// Results saturate the same way on every platform (Windows' long is 32-bit).
#include <cstdint>
#include <string>

namespace port {

int64_t ReadSigned(const std::string& text);
int32_t ReadInt32(const std::string& text);  // saturated to the 32-bit range
uint64_t ReadUnsigned(const std::string& text, int base = 10);

}  // namespace port
