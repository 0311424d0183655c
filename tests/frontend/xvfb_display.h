#pragma once
// A display of the test's own: Xvfb on a free display number, stopped when
// the object goes. Name() is empty when Xvfb did not start (a failure for the
// window tests, never a skip).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/base/files.h"

namespace port::test {

// Runs a shell command and gives what it printed.
inline std::string Shell(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out;
}

class Display {
public:
    Display() {
        using namespace std::chrono_literals;
        std::string file = std::filesystem::temp_directory_path() / ("xvfb_" + std::to_string(getpid()));
        // -displayfd picks a free display and tells us its number.
        std::string cmd =
            "Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>" + file + " >/dev/null 2>&1 & echo $!";
        pid_ = std::atoi(Shell(cmd).c_str());
        for (int i = 0; i < 100 && number_.empty(); ++i) {
            std::this_thread::sleep_for(100ms);
            std::vector<uint8_t> bytes;
            if (quillmar::ReadFile(file, bytes) && !bytes.empty()) {
                number_.assign(bytes.begin(), bytes.end());
                number_ = number_.substr(0, number_.find('\n'));
            }
        }
        std::filesystem::remove(file);
    }
    ~Display() {
        if (pid_ > 0) Shell("kill " + std::to_string(pid_));
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    std::string Name() const { return number_.empty() ? "" : ":" + number_; }

private:
    int pid_ = 0;
    std::string number_;
};

}  // namespace port::test
