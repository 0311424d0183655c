#pragma once
// Reading a range of an open file, with 64-bit offsets on every platform.
#include <cstdint>
#include <cstdio>

namespace quillmar {

// The file's size; false when it cannot be found.
bool FileSize(std::FILE* file, uint64_t& size);

// Reads up to count bytes at offset into out; the number read (0 when the
// offset cannot be reached).
uint64_t ReadAt(std::FILE* file, uint64_t offset, void* out, uint64_t count);

}  // namespace quillmar
