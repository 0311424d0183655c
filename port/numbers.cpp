/*
 * Turns text into integers through the C library, which stops at the first character that does not
 * fit and saturates at the 64-bit limits.
 */
#include "port/numbers.h"

#include <cstdlib>
#include <limits>

namespace port {

int64_t ReadSigned(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

int32_t ReadInt32(const std::string& text) {
    // Read as 64 bits first so the clamps see the real value: 3000000000 becomes 2147483647.
    int64_t v = ReadSigned(text);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

uint64_t ReadUnsigned(const std::string& text, int base) { return std::strtoull(text.c_str(), nullptr, base); }

}  // namespace port
