// Names that arrive as UTF-8 (as SDL gives them) shown in the wide-character UI.
#pragma once

#include <string>

namespace launcher {

// A null pointer gives the empty string.
std::wstring Utf8ToWide(const char* text);

}  // namespace launcher
