#pragma once
// The assembled test programs, read from the build tree.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/files.h"

namespace frame_test {

inline std::vector<uint8_t> LoadProgram(const char* name) {
    std::vector<uint8_t> bytes;
    quillmar::ReadFile(std::string(FRAME_PROGRAM_DIR) + "/" + name, bytes);
    return bytes;
}

// Sets a variable for the rest of the process; null (or "" on Windows) unsets it.
inline void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

}  // namespace frame_test
