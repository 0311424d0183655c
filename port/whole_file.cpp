#include "port/whole_file.h"

#include "core/base/files.h"

namespace port {

// The core's file reads and writes, without their messages.
bool RegularFileSize(const std::string& path, uint64_t& size) { return quillmar::RegularFileSize(path, size); }

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) { return quillmar::ReadFile(path, bytes); }

bool WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t count) {
    return quillmar::WriteFile(path, bytes, count);
}

}  // namespace port
