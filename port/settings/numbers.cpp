/*
 * Turns text into numbers in two manners. ReadSigned, ReadInt32 and ReadUnsigned build on strtoll
 * and strtoull and always give a number, while the Whole readers share ReadDigits, which gives up
 * at the first character that is no digit, and they store a result only when they return true.
 */
#include "port/settings/numbers.h"

#include <cstdlib>
#include <limits>

namespace port {

namespace {

// The digit's value in the base, or -1.
int DigitValue(char c, int base) {
    // 99 lies above both base 10 and base 16, so a character that is no digit ends as -1, as does
    // 'a' in base 10.
    int v = 99;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

// The digits from `at` to the end, none missing, without passing `high`.
bool ReadDigits(const std::string& text, size_t at, int base, uint64_t high, uint64_t& out) {
    if (at >= text.size()) return false;
    uint64_t v = 0;
    for (size_t i = at; i < text.size(); ++i) {
        int d = DigitValue(text[i], base);
        if (d < 0) return false;
        if (v > (high - uint64_t(d)) / uint64_t(base)) return false;
        v = v * uint64_t(base) + uint64_t(d);
    }
    out = v;
    return true;
}

}  // namespace

int64_t ReadSigned(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

int32_t ReadInt32(const std::string& text) {
    int64_t v = ReadSigned(text);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

uint64_t ReadUnsigned(const std::string& text, int base) { return std::strtoull(text.c_str(), nullptr, base); }

bool ReadWholeUnsigned(const std::string& text, uint64_t high, uint64_t& out, int base) {
    size_t at = 0;
    // A bare "0x" is too short for this, so it is read from its start and refused at the x.
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) at = 2;
    return ReadDigits(text, at, base, high, out);
}

bool ReadWholeSigned(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    const bool negative = !text.empty() && text[0] == '-';
    const size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // The largest magnitude the range allows on the side of the sign.
    uint64_t limit;
    // Adding 1 before negating avoids overflow at the lowest int64_t; a low of -128 gives 127 + 1
    // = 128.
    if (negative)
        limit = low >= 0 ? 0 : uint64_t(-(low + 1)) + 1;
    else if (high < 0)
        return false;
    else
        limit = uint64_t(high);
    uint64_t magnitude;
    if (!ReadDigits(text, at, 10, limit, magnitude)) return false;
    // Negated as unsigned, so a magnitude of 2^63 becomes the lowest int64_t without signed
    // overflow.
    const int64_t v = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    // Needed for a range that leaves out zero: with 50 to 150, "7" passes the digit limit and is
    // refused here.
    if (v < low || v > high) return false;
    out = v;
    return true;
}

}  // namespace port
