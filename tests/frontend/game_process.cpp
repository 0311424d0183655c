#include "tests/frontend/game_process.h"

#include <SDL3/SDL.h>

#include <vector>

#include "core/base/files.h"

namespace port::test {

namespace {

// The Windows C library writes a text stream's line ends as CR LF.
std::string WithLineFeeds(std::string text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
    return out;
}

}  // namespace

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, const char*>>& env, const std::string& errFile) {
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
    SDL_IOStream* err = SDL_IOFromFile(errFile.c_str(), "wb");
    if (!err) {
        SDL_DestroyEnvironment(environment);
        result.err = std::string("cannot open ") + errFile;
        return result;
    }

    SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ARGS_POINTER, argv.data());
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_ENVIRONMENT_POINTER, environment);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDIN_NUMBER, SDL_PROCESS_STDIO_NULL);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDOUT_NUMBER, SDL_PROCESS_STDIO_APP);
    SDL_SetNumberProperty(props, SDL_PROP_PROCESS_CREATE_STDERR_NUMBER, SDL_PROCESS_STDIO_REDIRECT);
    SDL_SetPointerProperty(props, SDL_PROP_PROCESS_CREATE_STDERR_POINTER, err);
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
        SDL_CloseIO(err);
        result.err = std::string("cannot start ") + program + ": " + SDL_GetError();
        return result;
    }
    size_t size = 0;
    int code = -1;
    if (void* out = SDL_ReadProcess(process, &size, &code)) {
        result.out = WithLineFeeds(std::string(static_cast<const char*>(out), size));
        SDL_free(out);
    }
    SDL_DestroyProcess(process);
    SDL_CloseIO(err);
    result.exitCode = code;
    std::vector<uint8_t> bytes;
    if (quillmar::ReadFile(errFile, bytes)) result.err = WithLineFeeds(std::string(bytes.begin(), bytes.end()));
    return result;
}

}  // namespace port::test
