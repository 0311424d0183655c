/*
 * Carries the process from its command line to its exit code. EntryPoint lets SDL call Main, which
 * fills the options of a single Port, prepares it and then either dumps the program or runs one of
 * two loops. Prepare must succeed before the dump or a loop starts, and Finish follows the loop
 * even when that returned a failure.
 */
#include "port/game_main.h"

#define SDL_MAIN_HANDLED
#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "core/hooks/rewrites.h"
#include "port/platform/console.h"
#include "port/platform/stop_request.h"
#include "port/run/headless_run.h"
#include "port/run/port.h"
#include "port/settings/game_profile.h"
#include "port/start_launcher.h"
#include "port/window/present_test_run.h"
#include "port/window/window_loop.h"

namespace port {

int EntryPoint(int argc, char** argv) {
#ifdef _WIN32
    // SDL builds the UTF-8 arguments from the process's wide command line.
    (void)argc;
    (void)argv;
    return SDL_RunApp(0, nullptr, Main, nullptr);
#else
    // Here the arguments already are the bytes the user gave (UTF-8); SDL's
    // runner would replace a missing vector with a made-up one.
    return SDL_RunApp(argc, argv, Main, nullptr);
#endif
}

int Main(int argc, char** argv) {
    AttachParentConsole();
    // Only a start without arguments tries the launcher; when that returns true, this process ends
    // with code 0.
    if (argc == 1 && StartLauncher()) return 0;

    auto port = std::make_unique<Port>();
    switch (ParseCommandLine(argc, argv, port->options)) {
        case CommandLine::Run: break;
        case CommandLine::Done: return 0;
        case CommandLine::Refused: return 2;
    }

    std::string error;
    if (!port->Prepare(error)) {
        std::string message = error;
        if (argc == 1 && !GameProfile().placeholderLists) message += GameProfile().startMessage;
        std::fprintf(stderr, "%s: %s\n", kGameTitle, message.c_str());
        if (!port->options.headless)
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kGameTitle, message.c_str(), nullptr);
        return 1;
    }

    // A dump returns straight away, so neither a loop nor Finish runs.
    if (!port->options.dumpProgram.empty()) return DumpProgram(*port);

    if (port->options.headless) CatchStopRequests();
    const auto start = std::chrono::steady_clock::now();
    int code = port->options.headless ? RunHeadless(*port) : RunWindowed(*port);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The present test can turn a good code into 1 but never clears a failure.
    if (port->options.headless && !port->options.presentTest.empty() && RunPresentTest(*port) != 0) code = 1;
    if (port->options.stats) PrintStats(*port, seconds);
    if (!port->Finish()) code = 1;
    // Checked last, so 4 replaces whatever code the run or Finish left.
    if (port->options.checkRewrites && !quillmar::ReportRewrites()) code = 4;
    return code;
}

}  // namespace port
