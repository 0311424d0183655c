#include "port/whole_file.h"

#include <filesystem>
#include <system_error>

#include "core/base/files.h"

namespace port {

bool RegularFileSize(const std::string& path, uint64_t& size) {
    std::error_code ec;
    std::filesystem::path p = quillmar::PathFromUtf8(path);
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    uintmax_t n = std::filesystem::file_size(p, ec);
    if (ec) return false;
    size = n;
    return true;
}

// The core's whole-file reads and writes, without their messages.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) { return quillmar::ReadFile(path, bytes); }

bool WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t count) {
    return quillmar::WriteFile(path, bytes, count);
}

}  // namespace port
