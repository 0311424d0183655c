#include "port/whole_file.h"

#include <cstdio>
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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    uint64_t size = 0;
    if (!RegularFileSize(path, size) || size > SIZE_MAX) return false;
    std::FILE* f = quillmar::OpenFile(path, "rb");
    if (!f) return false;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    bool ok = data.empty() || std::fread(data.data(), 1, data.size(), f) == data.size();
    std::fclose(f);
    if (ok) bytes.swap(data);
    return ok;
}

bool WriteWholeFile(const std::string& path, const uint8_t* bytes, size_t count) {
    std::FILE* f = quillmar::OpenFile(path, "wb");
    if (!f) return false;
    bool ok = count == 0 || std::fwrite(bytes, 1, count, f) == count;
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

}  // namespace port
