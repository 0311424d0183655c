#include "port/platform/stop_request.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace port {

namespace {

// Written by a signal handler (or Windows' handler thread), read each frame.
std::atomic<int> stopCode{0};
static_assert(std::atomic<int>::is_always_lock_free);

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // The second press is left to the default handler, which ends the process.
    int none = 0;
    return stopCode.compare_exchange_strong(none, 128 + SIGINT) ? TRUE : FALSE;
}
#else
void OnSignal(int signal) { stopCode.store(128 + signal); }
#endif

}  // namespace

void CatchStopRequests() {
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Back to the default after the first: a second request ends the process.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

int StopRequestCode() { return stopCode.load(); }

}  // namespace port
