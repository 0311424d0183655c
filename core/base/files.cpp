/*
 * Opens, reads and inspects files named by UTF-8 strings, converting each name to a native path
 * where one is needed. ReadFile takes the size first, then opens the file and reads exactly that
 * many bytes, while WriteFile passes its work to WriteWholeFile. The status queries take an
 * error_code, so a failed lookup becomes a plain result.
 */
#include "core/base/files.h"

#include "core/base/output_file.h"

#include <new>
#include <system_error>

namespace quillmar {

std::filesystem::path PathFromUtf8(const std::string& utf8) {
    // char8_t text is taken as UTF-8 on every platform; plain char on Windows would be read in the
    // native narrow encoding.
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

bool RegularFileSize(const std::string& utf8Path, uint64_t& size) {
    std::error_code ec;
    const std::filesystem::path path = PathFromUtf8(utf8Path);
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const uintmax_t n = std::filesystem::file_size(path, ec);
    if (ec) return false;
    // Set only on success, so a failure leaves the caller's value alone.
    size = n;
    return true;
}

bool ReadFile(const std::string& utf8Path, std::vector<uint8_t>& out, std::string* error) {
    // Only a regular file, and only as many bytes as it holds: a device never
    // ends, and a named pipe would wait for a writer at the open.
    uint64_t size = 0;
    std::FILE* f = RegularFileSize(utf8Path, size) ? OpenFile(utf8Path, "rb") : nullptr;
    if (!f) {
        if (error) *error = "cannot open " + utf8Path;
        return false;
    }
    std::vector<uint8_t> data;
    bool failed = false;
    try {
        data.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        // Noted rather than returned, so the file is still closed below.
        failed = true;
    }
    // An empty file asks for 0 bytes and gets 0, which succeeds; a file that shrank after it was
    // measured comes up short and fails.
    failed = failed || std::fread(data.data(), 1, data.size(), f) != data.size() || std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        if (error) *error = "cannot read " + utf8Path;
        return false;
    }
    // The caller's bytes change only here, after a whole read.
    out.swap(data);
    return true;
}

bool WriteFile(const std::string& utf8Path, const void* data, size_t size, std::string* error) {
    return WriteWholeFile(utf8Path, data, size, error, RealFileLayer());
}

bool NothingAt(const std::string& utf8Path) {
    std::error_code ec;
    // The link itself is examined, so a link to a missing file still counts as something there.
    const std::filesystem::file_status status = std::filesystem::symlink_status(PathFromUtf8(utf8Path), ec);
    return status.type() == std::filesystem::file_type::not_found || ec == std::errc::not_a_directory;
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
