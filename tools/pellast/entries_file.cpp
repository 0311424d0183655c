/*
 * Turns text with one hexadecimal address a line into a list of addresses, and reports each
 * rejected line as a warning instead of failing. A line is trimmed, relieved of an optional 0x or
 * $ prefix, read as digits and then checked for parity, range and decodability; the first check
 * that fails gives the reason. Accepted addresses keep their order and any duplicates.
 */
#include "tools/pellast/entries_file.h"

#include <cstdio>

namespace pellast {

namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

}  // namespace

std::string QuotedLine(const std::string& line, size_t limit) {
    std::string out;
    for (size_t i = 0; i < line.size() && i < limit; ++i) {
        // Unsigned, because where char is signed a byte from 0x80 up would be negative and pass
        // for a control byte.
        const unsigned char ch = static_cast<unsigned char>(line[i]);
        if (ch < 0x20 || ch == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
            out += escaped;
        } else {
            out += char(ch);
        }
    }
    return out;
}

std::vector<uint32_t> ParseEntries(const std::string& text, uint32_t programSize,
                                   const std::function<bool(uint32_t)>& decodable, std::vector<std::string>& warnings) {
    std::vector<uint32_t> entries;
    size_t pos = 0;
    int number = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(pos, end - pos));
        // Without a final newline this lands past the end and stops the loop.
        pos = end + 1;
        ++number;
        const auto drop = [&](const char* why) {
            warnings.push_back("line " + std::to_string(number) + " (\"" + QuotedLine(line) + "\"): " + why +
                               "; dropped");
        };
        if (line.empty()) {
            drop("empty");
            continue;
        }
        size_t i = 0;
        if (line.size() > 2 && line[0] == '0' && (line[1] == 'x' || line[1] == 'X')) i = 2;
        if (line[0] == '$') i = 1;
        uint64_t value = 0;
        // A lone "$" leaves no digits and is refused here; a lone "0x" keeps its prefix and fails
        // at the x.
        bool digits = i < line.size();
        for (size_t k = i; k < line.size() && digits; ++k) {
            const int d = HexDigit(line[k]);
            if (d < 0) digits = false;
            value = value * 16 + uint64_t(d < 0 ? 0 : d);
            // Holds long numbers at 0xFFFFFFFF so they cannot wrap round to a low address; that
            // value is odd, so the parity check drops it.
            if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
        }
        if (!digits) {
            drop("not a hex address");
            continue;
        }
        if (value & 1) {
            drop("odd address");
            continue;
        }
        if (value >= programSize) {
            drop("past the program");
            continue;
        }
        // Asked last, so the callback sees only even addresses below programSize.
        if (!decodable(uint32_t(value))) {
            drop("no instruction can be decoded there");
            continue;
        }
        entries.push_back(uint32_t(value));
    }
    return entries;
}

}  // namespace pellast
