/*
 * Prints one line to standard error, then ends the process with code 1; the missing-check message
 * goes the same way.
 */
#include "core/base/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace quillmar {

void FatalError(const char* line) {
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::exit(1);
}

void FailNoCheckBuild() { FatalError("this build cannot check translated code (build the check target)"); }

}  // namespace quillmar
