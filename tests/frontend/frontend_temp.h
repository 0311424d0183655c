#pragma once
// A fresh folder for one front-end test, removed after it; files in and out as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/base/files.h"

namespace port::test {

class FrontendTemp {
public:
    FrontendTemp() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("frontend_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        name += "_" + std::to_string(std::random_device{}());
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~FrontendTemp() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Path() const { return quillmar::PathToUtf8(path_); }
    std::string File(const std::string& name) const { return Path() + "/" + name; }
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

private:
    std::filesystem::path path_;
};

}  // namespace port::test
