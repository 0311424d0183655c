/*
 * Searches printed code as plain text, without parsing it, for the names of registers and flags,
 * to count them, rename them or tell which are written. One walker finds the register names and
 * hands each offset to a callback of the function that needs it. Writes are told from reads by the
 * characters next to a name, so the results rest on the printer's spelling and spacing. No state
 * is kept between calls.
 */
#include "tools/pellast/emit/register_use.h"

#include <cctype>
#include <cstring>

namespace pellast {

namespace {

bool IsNameChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_'; }

bool StartsWith(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// Whether the operator after a register's name changes it.
bool AssignsAfter(const std::string& code, size_t at) {
    while (at < code.size() && code[at] == ' ') ++at;
    if (at >= code.size()) return false;
    // "c.d[0] = 1" is a write, "c.d[0] == 1" is not.
    if (code[at] == '=') return !StartsWith(code, at, "==");
    if (StartsWith(code, at, "++") || StartsWith(code, at, "--")) return true;
    for (const char* op : {"+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="}) {
        if (StartsWith(code, at, op)) return true;
    }
    return false;
}

// Whether what comes right before a register's name changes it or takes its address.
bool ChangesBefore(const std::string& code, size_t at) {
    if (at >= 2 && (StartsWith(code, at - 2, "++") || StartsWith(code, at - 2, "--"))) return true;
    // Only an '&' touching the name takes its address; the binary "x & c.d[0]" has a space
    // between, and "&&" is ruled out.
    return at >= 1 && code[at - 1] == '&' && (at < 2 || code[at - 2] != '&');
}

// Calls visit(at, register) for each c.d[n] (register n) and c.a[n]
// (register 8 + n) in the text, at the offset of its "c.".
template <typename Visit>
void EachRegisterName(const std::string& code, Visit visit) {
    for (size_t at = code.find("c."); at != std::string::npos; at = code.find("c.", at + 1)) {
        // Skips longer names and members of other objects, such as "pc.d[0]" or "x.c.d[0]".
        if (at > 0 && (IsNameChar(code[at - 1]) || code[at - 1] == '.')) continue;
        if (at + 6 > code.size()) break;
        const char file = code[at + 2];
        const char digit = code[at + 4];
        if ((file != 'd' && file != 'a') || code[at + 3] != '[' || digit < '0' || digit > '7' || code[at + 5] != ']')
            continue;
        visit(at, (file == 'a' ? 8 : 0) + uint32_t(digit - '0'));
    }
}

}  // namespace

void CountRegisterNames(const std::string& code, uint32_t counts[16]) {
    EachRegisterName(code, [&](size_t, uint32_t reg) { ++counts[reg]; });
}

std::string NamedInContext(const std::string& code, uint32_t registers) {
    std::string out;
    size_t from = 0;
    EachRegisterName(code, [&](size_t at, uint32_t reg) {
        if (!(registers >> reg & 1)) return;
        // Copies up to and including "c.", so "c.d[1] = c.a[0];" with registers 2 becomes
        // "c.cpu.d[1] = c.a[0];".
        out.append(code, from, at + 2 - from);
        out += "cpu.";
        from = at + 2;
    });
    out.append(code, from, std::string::npos);
    return out;
}

RegisterUse RegistersNamed(const std::string& code) {
    RegisterUse use;
    static const char kFlagLetters[] = "CVZNX";
    for (size_t at = code.find("c.flag"); at != std::string::npos; at = code.find("c.flag", at + 1)) {
        if (at > 0 && (IsNameChar(code[at - 1]) || code[at - 1] == '.')) continue;
        if (at + 6 >= code.size()) break;
        const char* letter = std::strchr(kFlagLetters, code[at + 6]);
        // strchr also finds the terminating zero, so a null character in the text needs the second
        // test.
        if (letter == nullptr || *letter == '\0') continue;
        const uint32_t bit = FlagsHeld(uint8_t(1u << (letter - kFlagLetters)));
        use.held |= bit;
        use.written |= bit;
    }
    EachRegisterName(code, [&](size_t at, uint32_t reg) {
        const uint32_t bit = 1u << reg;
        use.held |= bit;
        if (AssignsAfter(code, at + 6) || ChangesBefore(code, at)) use.written |= bit;
    });
    return use;
}

}  // namespace pellast
