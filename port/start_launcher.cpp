/*
 * Looks for a launcher beside the running program, reads that launcher's settings to learn whether
 * a ROM is already named, and starts it with arguments to match. Which launcher was found decides
 * the settings folder, the section and the arguments, so the search has to come first.
 */
#include "port/start_launcher.h"

#include <SDL3/SDL.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "core/base/files.h"
#include "port/settings/game_profile.h"
#include "port/settings/ini_file.h"

namespace port {

namespace {

#ifdef _WIN32
constexpr const char* kProgramSuffix = ".exe";
#else
constexpr const char* kProgramSuffix = "";
#endif

constexpr const char* kGenericLauncher = "quillmar-launcher";
constexpr const char* kGenericPrefFolder = "Quillmar";

// An error while looking counts as absent, and the error code keeps the check from throwing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(quillmar::PathFromUtf8(path), ec) && !ec;
}

}  // namespace

bool StartLauncher() {
    const quillmar::SetProfile& profile = GameProfile();
    const char* base = SDL_GetBasePath();  // owned by SDL
    if (!base) return false;
    // SDL's base path ends in a separator, so the name is appended directly.
    std::string path = std::string(base) + profile.launcherName + kProgramSuffix;
    bool generic = false;
    if (!Exists(path)) {
        path = std::string(base) + kGenericLauncher + kProgramSuffix;
        if (!Exists(path)) return false;
        generic = true;
    }

    bool romNamed = false;
    if (char* pref = SDL_GetPrefPath("", generic ? kGenericPrefFolder : kGameTitle)) {
        IniFile ini(std::string(pref) + "launcher.ini");
        // SDL allocated the path, and `ini` was built from a copy of it.
        SDL_free(pref);
        ini.Load();
        romNamed = !ini.Get(generic ? profile.launcherSection : "game", "rom").empty();
    }

    std::string play = romNamed ? "--play" : "--page";
    // The list must end in a null. The generic launcher gets a mode and the set's name; the set's
    // own gets at most --play.
    const char* args[4] = {path.c_str(), nullptr, nullptr, nullptr};
    if (generic) {
        args[1] = play.c_str();
        args[2] = profile.setName;
    } else if (romNamed) {
        args[1] = "--play";
    }
    SDL_Process* process = SDL_CreateProcess(args, false);
    if (!process) return false;
    SDL_DestroyProcess(process);  // the launcher runs on; nothing waits for it
    return true;
}

}  // namespace port
