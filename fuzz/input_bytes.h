#pragma once
// Small helpers the state fuzzers share to read their inputs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fuzz {

// Copies into a buffer kept from input to input: a state is a third of a
// megabyte, and a fresh vector of it each time (its allocation and the
// sanitizer's byte-wise move) would cost more than the run.
inline void CopyInto(std::vector<uint8_t>& to, const uint8_t* from, size_t size) {
    to.resize(size);
    if (size) std::memcpy(to.data(), from, size);
}

// Three bytes, low first.
inline uint32_t Read24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

}  // namespace fuzz
