/*
 * Writes a file through the base library and prints the reason on standard error when that fails.
 */
#include "port/run/write_or_say.h"

#include <cstdio>

#include "core/base/files.h"

namespace port {

bool WriteFileOrSay(const std::string& path, const void* data, size_t size) {
    std::string error;
    if (quillmar::WriteFile(path, data, size, &error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

}  // namespace port
