#include "text_convert.h"

#include <windows.h>

namespace launcher {

std::wstring Utf8ToWide(const char* text) {
  if (!text) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.pop_back();  // the terminator counted in length
  return wide;
}

}  // namespace launcher
