#pragma once
// Big-endian words and longs of the 68000's memory, read and written in place.
#include <cstdint>
#include <cstring>

namespace quillmar::big_endian {

inline uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return __builtin_bswap16(v);
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

inline void Store16(uint8_t* p, uint16_t value) {
    value = __builtin_bswap16(value);
    std::memcpy(p, &value, 2);
}

inline void Store32(uint8_t* p, uint32_t value) {
    value = __builtin_bswap32(value);
    std::memcpy(p, &value, 4);
}

}  // namespace quillmar::big_endian
