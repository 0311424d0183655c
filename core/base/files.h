#pragma once
// Every file of the user's is opened from a UTF-8 path, on every platform, so a
// folder named with "ç" or "ã" works on Windows too.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmar {

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// fopen with a UTF-8 path.
std::FILE* OpenFile(const std::string& utf8Path, const char* mode);

// The size of a regular file; false for anything else (a pipe, a device, a
// folder) or when its size cannot be told.
bool RegularFileSize(const std::string& utf8Path, uint64_t& size);

// Reads a whole regular file, at most the size it has when opened; false (with
// a message naming the path) for anything else, or when it cannot be opened or
// read whole.
bool ReadFile(const std::string& utf8Path, std::vector<uint8_t>& out, std::string* error = nullptr);

// Writes a whole file, replacing the old one only once the new one is written
// whole (see output_file.h); false with a message when it cannot.
bool WriteFile(const std::string& utf8Path, const void* data, size_t size, std::string* error = nullptr);

// True when nothing is at the path (or the path runs through a file): only then
// is a file that ReadFile failed on absent, rather than there and unreadable.
bool NothingAt(const std::string& utf8Path);

bool IsDirectory(const std::string& utf8Path);
bool IsRegularFile(const std::string& utf8Path);

}  // namespace quillmar
