/*
 * Implements the FileOps interface on std::filesystem, C stdio and the quillmar file helpers.
 * Failures come back as false or Unknown, and Copy is built from Read and Write, so it holds the
 * whole file in memory.
 */
#include "launcher/core/file_ops.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/base/files.h"
#include "core/base/output_file.h"

namespace launcher {

namespace {

namespace fs = std::filesystem;

class PlatformFileOps final : public FileOps {
public:
    bool CreateFolders(const std::string& path) override {
        std::error_code ec;
        fs::path p = quillmar::PathFromUtf8(path);
        fs::create_directories(p, ec);
        // create_directories returns false for a folder that already exists, so the result is
        // taken from what is there afterwards.
        return fs::is_directory(p, ec);
    }

    PathStatus Status(const std::string& path) override {
        std::error_code ec;
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // Present.
        fs::file_status st = fs::symlink_status(quillmar::PathFromUtf8(path), ec);
        // Tested before ec, because a missing path may set an error code too and must not become
        // Unknown.
        if (st.type() == fs::file_type::not_found) return PathStatus::Absent;
        if (ec) return PathStatus::Unknown;
        return PathStatus::Present;
    }

    bool Copy(const std::string& from, const std::string& to) override {
        std::string bytes;
        return Read(from, bytes) && Write(to, bytes);
    }

    bool Read(const std::string& path, std::string& bytes) override {
        bytes.clear();
        std::vector<uint8_t> data;
        if (!quillmar::ReadFile(path, data)) return false;
        bytes.assign(data.begin(), data.end());
        return true;
    }

    bool Write(const std::string& path, const std::string& bytes) override {
        std::FILE* f = quillmar::OpenFile(path, "wb");
        if (!f) return false;
        bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fflush(f) != 0) ok = false;
        // Closing comes even after a failed write, so the handle is released either way.
        if (std::fclose(f) != 0) ok = false;
        return ok;
    }

    bool Replace(const std::string& from, const std::string& to) override { return quillmar::MoveFileOver(from, to); }

    bool Remove(const std::string& path) override {
        std::error_code ec;
        return fs::remove(quillmar::PathFromUtf8(path), ec) && !ec;
    }
};

}  // namespace

FileOps& RealFileOps() {
    static PlatformFileOps ops;
    return ops;
}

}  // namespace launcher
