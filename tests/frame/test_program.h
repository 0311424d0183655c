#pragma once
// The assembled test programs, read from the build tree.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/files.h"

namespace frame_test {

inline std::vector<uint8_t> LoadProgram(const char* name) {
    std::vector<uint8_t> bytes;
    quillmar::ReadFile(std::string(FRAME_PROGRAM_DIR) + "/" + name, bytes);
    return bytes;
}

}  // namespace frame_test
