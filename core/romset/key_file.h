#pragma once
// The key file and the program cipher. The board family's own cipher is not in
// this build; sets under it are checked but refused. The synthetic test set
// uses the test cipher below, so every load still splits program and opcodes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/romset/rom_set.h"
#include "core/romset/set_profile.h"

namespace quillmar {

// Key file layout (at least 20 bytes, big-endian u32s):
//   0: key word 0   4: key word 1   8: end of the enciphered range in bytes
//   12-19: not read.
constexpr size_t kKeyFileMinSize = 20;

// False, writing nothing, when the file is shorter than 20 bytes.
bool ParseKeyFile(const std::vector<uint8_t>& bytes, RomSet& set);

// Whether this build can apply the cipher at all.
bool CanDecipher(ProgramCipher cipher);

// Deciphers n program words into out. Words at indices [rangeStart, rangeEnd)
// go through the cipher, the others are copied unchanged; a range past n is
// cut at n. in and out may be the same array.
void DecipherProgram(const uint16_t* in, uint16_t* out, size_t n, const uint32_t key[2], uint32_t rangeStart,
                     uint32_t rangeEnd, ProgramCipher cipher);

// The inverse, for making enciphered test programs.
void EncipherProgram(const uint16_t* in, uint16_t* out, size_t n, const uint32_t key[2], uint32_t rangeStart,
                     uint32_t rangeEnd, ProgramCipher cipher);

}  // namespace quillmar
