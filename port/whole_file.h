#pragma once
// Whole-file reads and writes from UTF-8 paths.
#include <cstdint>
#include <string>
#include <vector>

namespace port {

// The size of a regular file; false for anything else (a pipe, a device, a
// folder) or when its size cannot be told.
bool RegularFileSize(const std::string& path, uint64_t& size);

// Reads a regular file whole, sized from the file before reading; false when
// it cannot be opened, is no regular file or reads short.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// Writes the bytes as the file's whole contents; false unless every byte was
// written and the file closed cleanly.
bool WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t count);

}  // namespace port
