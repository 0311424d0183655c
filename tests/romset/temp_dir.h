#pragma once
// A fresh folder under the system's temporary folder for one test, removed after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/base/files.h"

namespace quillmar::test {

class TempDir {
public:
    TempDir() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("romset_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        name += "_" + std::to_string(std::random_device{}());  // build trees may run the same test at once
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Path() const { return PathToUtf8(path_); }
    std::string File(const std::string& name) const { return Path() + "/" + name; }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::string path = File(name);
        WriteFile(path, bytes.data(), bytes.size());
        return path;
    }

private:
    std::filesystem::path path_;
};

}  // namespace quillmar::test
