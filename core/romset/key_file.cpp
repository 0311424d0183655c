#include "core/romset/key_file.h"

#include <algorithm>

namespace quillmar {
namespace {

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint16_t RotateLeft(uint16_t v, unsigned r) {
    r &= 15;
    return r ? uint16_t((v << r) | (v >> (16 - r))) : v;
}

// The test cipher, a bijection of each word that depends on the key and on
// the word's index i:
//   plain  = rotl16(stored ^ Pad(i), Turn(i)) - (u16)key1
//   stored = rotr16(plain + (u16)key1, Turn(i)) ^ Pad(i)
// Pad(i) = (u16)(key0 + i * (key1 >> 16 | 1)), Turn(i) = (key0 >> 16) + i, mod 16.
uint16_t Pad(const uint32_t key[2], uint32_t i) { return uint16_t(key[0] + i * ((key[1] >> 16) | 1)); }
unsigned Turn(const uint32_t key[2], uint32_t i) { return ((key[0] >> 16) + i) & 15; }

uint16_t TestDecipher(uint16_t stored, const uint32_t key[2], uint32_t i) {
    return uint16_t(RotateLeft(uint16_t(stored ^ Pad(key, i)), Turn(key, i)) - uint16_t(key[1]));
}

uint16_t TestEncipher(uint16_t plain, const uint32_t key[2], uint32_t i) {
    return uint16_t(RotateLeft(uint16_t(plain + uint16_t(key[1])), 16 - Turn(key, i)) ^ Pad(key, i));
}

// The words in the range mapped, the rest copied; every word copied under a
// cipher this build cannot undo.
template <typename WordMap>
void MapRange(const uint16_t* in, uint16_t* out, size_t n, uint32_t rangeStart, uint32_t rangeEnd, ProgramCipher cipher,
              WordMap map) {
    if (!CanDecipher(cipher)) {
        std::copy(in, in + n, out);
        return;
    }
    size_t end = std::min<size_t>(rangeEnd, n);
    size_t start = std::min<size_t>(rangeStart, end);
    for (size_t i = 0; i < n; ++i) out[i] = (i >= start && i < end) ? map(in[i], uint32_t(i)) : in[i];
}

}  // namespace

bool ParseKeyFile(const std::vector<uint8_t>& bytes, RomSet& set) {
    if (bytes.size() < kKeyFileMinSize) return false;
    set.key[0] = Be32(bytes.data());
    set.key[1] = Be32(bytes.data() + 4);
    set.cipherEnd = Be32(bytes.data() + 8);
    return true;
}

bool CanDecipher(ProgramCipher cipher) { return cipher == ProgramCipher::Test; }

void DecipherProgram(const uint16_t* in, uint16_t* out, size_t n, const uint32_t key[2], uint32_t rangeStart,
                     uint32_t rangeEnd, ProgramCipher cipher) {
    MapRange(in, out, n, rangeStart, rangeEnd, cipher,
             [key](uint16_t w, uint32_t i) { return TestDecipher(w, key, i); });
}

void EncipherProgram(const uint16_t* in, uint16_t* out, size_t n, const uint32_t key[2], uint32_t rangeStart,
                     uint32_t rangeEnd, ProgramCipher cipher) {
    MapRange(in, out, n, rangeStart, rangeEnd, cipher,
             [key](uint16_t w, uint32_t i) { return TestEncipher(w, key, i); });
}

}  // namespace quillmar
