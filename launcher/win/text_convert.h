// Names that arrive as UTF-8 (as SDL gives them) shown in the wide-character UI,
// and wide paths given to the UTF-8 core.
#pragma once

#include <string>

namespace launcher {

// A null pointer gives the empty string.
std::wstring Utf8ToWide(const char* text);
// Paths handed to the portable core, which takes UTF-8.
std::string WideToUtf8(const std::wstring& text);

}  // namespace launcher
