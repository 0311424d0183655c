// A reference splitter of a Windows command line, written from the documented
// rules of the C runtime's start-up code, to check the launcher's quoting.
#pragma once

#include <string>
#include <vector>

namespace launcher_test {

// The program name: up to the closing quote when it starts with one (no escapes
// there), else up to the first blank. The rest:
// - blanks and tabs outside quotes end an argument;
// - 2n backslashes before a quote give n backslashes, and the quote opens or
//   closes quoting; 2n+1 backslashes before a quote give n and a literal quote;
// - backslashes not before a quote are literal;
// - inside quotes, two quotes in a row give one literal quote.
inline std::vector<std::wstring> SplitWindowsCommandLine(const std::wstring& line) {
    std::vector<std::wstring> args;
    std::size_t i = 0;
    auto blank = [&](std::size_t k) { return k < line.size() && (line[k] == L' ' || line[k] == L'\t'); };

    std::wstring program;
    if (i < line.size() && line[i] == L'"') {
        ++i;
        while (i < line.size() && line[i] != L'"') program += line[i++];
        if (i < line.size()) ++i;
    } else {
        while (i < line.size() && !blank(i)) program += line[i++];
    }
    args.push_back(program);

    while (true) {
        while (blank(i)) ++i;
        if (i >= line.size()) break;
        std::wstring arg;
        bool quoted = false;
        while (i < line.size()) {
            if (!quoted && blank(i)) break;
            std::size_t slashes = 0;
            while (i < line.size() && line[i] == L'\\') {
                ++slashes;
                ++i;
            }
            if (i < line.size() && line[i] == L'"') {
                arg.append(slashes / 2, L'\\');
                if (slashes % 2 == 1) {
                    arg += L'"';
                    ++i;
                } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
                    arg += L'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.append(slashes, L'\\');
                if (i < line.size() && !(!quoted && blank(i))) arg += line[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

}  // namespace launcher_test
