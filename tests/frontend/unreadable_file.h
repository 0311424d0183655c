#pragma once
// Keeps a file that is there unreadable to this process while it lives, as a
// file of another user's or one locked by another program is. POSIX: mode
// 0200, writable but not readable (a read-only mark alone already keeps a file
// from being replaced), and for root, whom modes do not stop, the effective
// user set to nobody's with the file's folder opened to everyone meanwhile, so
// that whatever the code under test writes there still goes through. Windows:
// the file held open without sharing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/base/files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace port::test {

class UnreadableFile {
public:
    explicit UnreadableFile(const std::string& path) : path_(path) {
#ifdef _WIN32
        const std::filesystem::path p = quillmar::PathFromUtf8(path);
        handle_ = CreateFileW(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(handle_, INVALID_HANDLE_VALUE) << path;
#else
        folder_ = quillmar::PathToUtf8(quillmar::PathFromUtf8(path).parent_path());
        struct stat st {};
        EXPECT_EQ(stat(folder_.c_str(), &st), 0) << folder_;
        folderMode_ = st.st_mode & 07777;
        EXPECT_EQ(chmod(path.c_str(), 0200), 0) << path;
        if (geteuid() == 0) {
            EXPECT_EQ(chmod(folder_.c_str(), 0777), 0) << folder_;
            dropped_ = seteuid(kNobody) == 0;
            EXPECT_TRUE(dropped_) << "seteuid";
        }
#endif
    }
    ~UnreadableFile() {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#else
        if (dropped_) {
            EXPECT_EQ(seteuid(0), 0);
        }
        chmod(folder_.c_str(), folderMode_);
        chmod(path_.c_str(), 0644);
#endif
    }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

private:
    std::string path_;
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    static constexpr uid_t kNobody = 65534;
    std::string folder_;
    mode_t folderMode_ = 0755;
    bool dropped_ = false;
#endif
};

}  // namespace port::test
