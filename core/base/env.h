#pragma once
// Diagnostic switches come from QUILLMAR_* environment variables, looked up once
// at first use and kept for the run: callers keep the result in a function-local static.
#include <cstdlib>

namespace quillmar {

// The variable's value, or null when unset.
inline const char* EnvValue(const char* name) { return std::getenv(name); }

// True when the variable is set to anything but "" or "0".
inline bool EnvFlag(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && !(v[0] == '0' && v[1] == 0);
}

}  // namespace quillmar
