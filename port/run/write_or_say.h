#pragma once
// The run's own output files: written whole, or the reason said.
#include <cstddef>
#include <string>

namespace port {

// Writes the file whole, replacing the old one only once the new one is
// written; when it cannot, writes why on standard error and returns false.
bool WriteFileOrSay(const std::string& path, const void* data, size_t size);

}  // namespace port
