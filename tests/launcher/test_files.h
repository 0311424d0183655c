// Files and folders the launcher tests make and read, through the wide calls.
#pragma once

#include <string>

namespace launcher_test {

// Removes a folder and everything in it, read-only files too.
void RemoveTree(const std::wstring& folder);
std::string ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);

}  // namespace launcher_test
