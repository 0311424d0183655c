#pragma once
// Numbers in option values and settings.
//
// ReadSigned, ReadInt32 and ReadUnsigned read as the C library reads: blanks
// skipped, a sign, leading digits taken, the rest ignored, no digits 0. Results
// saturate the same way on every platform (Windows' long is 32-bit).
//
// The Whole readers take a number only when the text is nothing but the
// number: no blanks, no trailing text, not empty, and within the range given.
#include <cstdint>
#include <string>

namespace port {

int64_t ReadSigned(const std::string& text);
int32_t ReadInt32(const std::string& text);  // saturated to the 32-bit range
uint64_t ReadUnsigned(const std::string& text, int base = 10);

// Decimal digits only (base 10), or hexadecimal digits with an optional "0x"
// (base 16); no sign.
bool ReadWholeUnsigned(const std::string& text, uint64_t high, uint64_t& out, int base = 10);
// An optional sign, then decimal digits.
bool ReadWholeSigned(const std::string& text, int64_t low, int64_t high, int64_t& out);

}  // namespace port
