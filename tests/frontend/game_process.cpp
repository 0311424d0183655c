#include "tests/frontend/game_process.h"

#include <SDL3/SDL.h>

#include <vector>

namespace port::test {

namespace {

// The Windows C library writes a text stream's line ends as CR LF.
std::string WithLineFeeds(std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
    return out;
}

// Appends what the pipe holds now (its reads never block); whether any came.
bool Drain(SDL_IOStream* pipe, std::string& text) {
    if (!pipe) return false;
    bool any = false;
    char chunk[4096];
    while (size_t got = SDL_ReadIO(pipe, chunk, sizeof chunk)) {
        text.append(chunk, got);
        any = true;
    }
    return any;
}

std::string CommandLine(const std::string& program, const std::vector<std::string>& args) {
    std::string line = program;
    for (const std::string& a : args) line += " " + a;
    return line;
}

}  // namespace

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, const char*>>& env) {
    ProcessResult result;
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    SDL_Environment* environment = SDL_CreateEnvironment(true);
    for (const auto& [name, value] : env) {
        if (value)
            SDL_SetEnvironmentVariable(environment, name.c_str(), value, true);
        else
            SDL_UnsetEnvironmentVariable(environment, name.c_str());
    }

    // Both streams through pipes the test reads while the child runs: no file
    // the child (or wine, after it) may still hold open, and no full pipe
    // that stops the child.
    SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ARGS_POINTER, argv.data());
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ENVIRONMENT_POINTER, environment);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDIN_NUMBER, SDL_PROCESS_STDIO_NULL);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDOUT_NUMBER, SDL_PROCESS_STDIO_APP);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDERR_NUMBER, SDL_PROCESS_STDIO_APP);
    // Under wine a process start can fail now and then while many tests start
    // processes at once ("Internal error"); a second try is not a different run.
    SDL_Process* process = nullptr;
    for (int attempt = 0; attempt < 3 && !process; ++attempt) {
        if (attempt > 0) SDL_Delay(200);
        process = SDL_CreateProcessWithProperties(props);
    }
    SDL_DestroyProperties(props);
    SDL_DestroyEnvironment(environment);
    if (!process) {
        result.err = std::string("cannot start ") + program + ": " + SDL_GetError();
        return result;
    }
    SDL_IOStream* out = SDL_GetProcessOutput(process);
    SDL_IOStream* err = static_cast<SDL_IOStream*>(
        SDL_GetPointerProperty(SDL_GetProcessProperties(process), SDL_PROP_PROCESS_STDERR_POINTER, nullptr));

    const Uint64 deadline = SDL_GetTicks() + Uint64(kProcessSecondsLimit) * 1000;
    int code = -1;
    bool ended = false;
    while (!(ended = SDL_WaitProcess(process, false, &code))) {
        const bool any = Drain(out, result.out) | Drain(err, result.err);
        if (SDL_GetTicks() >= deadline) break;
        if (!any) SDL_Delay(5);
    }
    if (!ended) {
        SDL_KillProcess(process, true);
        SDL_WaitProcess(process, true, nullptr);
        code = -1;
    }
    // What the child wrote before it ended is in the pipes now.
    Drain(out, result.out);
    Drain(err, result.err);
    SDL_DestroyProcess(process);
    result.out = WithLineFeeds(result.out);
    result.err = WithLineFeeds(result.err);
    if (!ended)
        result.err += "\n" + CommandLine(program, args) + " did not end within " +
                      std::to_string(kProcessSecondsLimit) + " s and was killed\n";
    result.exitCode = code;
    return result;
}

}  // namespace port::test
