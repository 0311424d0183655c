#pragma once
// A fresh folder for one front-end test, removed after it; files in and out as text.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/files.h"
#include "tests/romset/temp_dir.h"

namespace port::test {

class FrontendTemp : public quillmar::test::TempDir {
public:
    // Writes the text, making the folders on the way.
    std::string Write(const std::string& name, const std::string& text) const {
        std::string path = File(name);
        std::error_code ec;
        std::filesystem::create_directories(quillmar::PathFromUtf8(path).parent_path(), ec);
        quillmar::WriteFile(path, text.data(), text.size());
        return path;
    }
    std::string Read(const std::string& name) const {
        std::vector<uint8_t> bytes;
        if (!quillmar::ReadFile(File(name), bytes)) return "<missing>";
        return std::string(bytes.begin(), bytes.end());
    }
    bool Exists(const std::string& name) const { return quillmar::IsRegularFile(File(name)); }
};

// What a failed write says of a path that goes through a file as if it were a
// folder: POSIX says "not a directory", Windows "no such file".
inline std::string CannotWriteThroughAFile(const std::string& path) {
#ifdef _WIN32
    const int reason = ENOENT;
#else
    const int reason = ENOTDIR;
#endif
    return "cannot write " + path + " (" + std::strerror(reason) + ")";
}

}  // namespace port::test
