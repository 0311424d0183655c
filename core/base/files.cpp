#include "core/base/files.h"

#include <system_error>

namespace quillmar {

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

std::FILE* OpenFile(const std::string& utf8Path, const char* mode) {
#ifdef _WIN32
    std::filesystem::path p = PathFromUtf8(utf8Path);
    std::wstring wmode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(p.c_str(), wmode.c_str());
#else
    return std::fopen(utf8Path.c_str(), mode);
#endif
}

bool ReadFile(const std::string& utf8Path, std::vector<uint8_t>& out, std::string* error) {
    std::FILE* f = OpenFile(utf8Path, "rb");
    if (!f) {
        if (error) *error = "cannot open " + utf8Path;
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.insert(data.end(), chunk, chunk + n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        if (error) *error = "cannot read " + utf8Path;
        return false;
    }
    out.swap(data);
    return true;
}

bool WriteFile(const std::string& utf8Path, const void* data, size_t size, std::string* error) {
    std::FILE* f = OpenFile(utf8Path, "wb");
    if (!f) {
        if (error) *error = "cannot create " + utf8Path;
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok && error) *error = "cannot write " + utf8Path;
    return ok;
}

bool IsDirectory(const std::string& utf8Path) {
    std::error_code ec;
    return std::filesystem::is_directory(PathFromUtf8(utf8Path), ec);
}

bool IsRegularFile(const std::string& utf8Path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathFromUtf8(utf8Path), ec);
}

}  // namespace quillmar
