/*
 * Connects stdout and stderr to the parent's console on Windows when stderr has no handle, leaving
 * an existing or redirected one alone.
 */
#include "port/platform/console.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace port {

void AttachParentConsole() {
#ifdef _WIN32
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if ((err == nullptr || err == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
}

}  // namespace port
