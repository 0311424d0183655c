/*
 * Turns a path relative to the build tree into an absolute one, as a C string that stays valid for
 * the rest of the run. The root is the nearest folder above the running executable that holds
 * CMakeCache.txt, searched for once, on the first call; without one the program exits with status
 * 2. Later calls only join, tidy and store the path.
 */
#include "tests/support/build_tree_path.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillmar {
namespace {

namespace fs = std::filesystem;

fs::path RunningProgram() {
#ifdef _WIN32
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A length equal to the buffer's size means the name was cut off, so the buffer doubles
        // and the call is repeated.
        if (length < name.size()) return fs::path(name.substr(0, length));
        name.resize(name.size() * 2);
    }
#else
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : program;
#endif
}

fs::path FindBuildRoot() {
    const fs::path program = RunningProgram();
    std::error_code error;
    for (fs::path folder = program.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (fs::exists(folder / "CMakeCache.txt", error)) return folder;
        // A root folder is its own parent, so without this the loop would not end.
        if (folder == folder.parent_path()) break;
    }
    std::fprintf(stderr, "no build tree (a folder with CMakeCache.txt) above the program '%s'\n",
                 program.string().c_str());
    std::exit(2);
}

}  // namespace

const char* BuildTreePath(const char* relative) {
    static std::mutex lock;
    static std::list<std::string> kept;  // stable addresses for the callers' pointers
    static const fs::path root = FindBuildRoot();
    const fs::path full = (root / relative).lexically_normal();
    // relative_path drops the drive, so C:/b/x becomes /b/x.
    std::string path = "/" + full.relative_path().generic_string();
    if (path.size() > 1 && path.back() == '/') path.pop_back();  // "dir/." normalises to "dir/"
    std::lock_guard<std::mutex> hold(lock);
    return kept.emplace_back(std::move(path)).c_str();
}

}  // namespace quillmar
