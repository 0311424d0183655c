/*
 * Converts between UTF-8 and UTF-16 by asking the system for the length, then filling a string of
 * that size; a failed length query gives an empty string.
 */
#include "launcher/win/text_convert.h"

#include <windows.h>

namespace launcher {

std::wstring Utf8ToWide(const char* text) {
    if (!text) return {};
    // With -1 the length counts the terminator: "abc" gives 4, cut back to 3 below.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.pop_back();  // the terminator counted in length
    return wide;
}

std::string WideToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace launcher
