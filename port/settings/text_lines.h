#pragma once
// Reading the front end's small text files (movies, entries) from their bytes:
// lines end with "\n" (a "\r" before it is dropped), numbers are read the way
// the standard conversions read them, without their overflow traps.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace port {

// Calls visit(begin, end) for every line of the bytes.
template <typename Visit>
void ForEachLine(const char* p, size_t size, Visit&& visit) {
    const char* end = p + size;
    while (p < end) {
        const char* eol = p;
        while (eol < end && *eol != '\n') ++eol;
        const char* lineEnd = eol;
        if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
        visit(p, lineEnd);
        p = eol < end ? eol + 1 : end;
    }
}

template <typename Visit>
void ForEachLine(const std::vector<uint8_t>& bytes, Visit&& visit) {
    ForEachLine(reinterpret_cast<const char*>(bytes.data()), bytes.size(), visit);
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Blanks, then decimal digits (wrapping at 64 bits); false when there is no digit.
inline bool ParseDecimal(const char*& p, const char* end, uint64_t& value) {
    while (p < end && IsBlank(*p)) ++p;
    const char* start = p;
    value = 0;
    while (p < end && *p >= '0' && *p <= '9') value = value * 10 + uint64_t(*p++ - '0');
    return p != start;
}

// Blanks, an optional "0x", then hexadecimal digits (the low 32 bits kept);
// false when there is no digit.
inline bool ParseHex(const char*& p, const char* end, uint32_t& value) {
    while (p < end && IsBlank(*p)) ++p;
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
    const char* start = p;
    value = 0;
    while (p < end && HexDigit(*p) >= 0) value = value << 4 | uint32_t(HexDigit(*p++));
    return p != start;
}

}  // namespace port
