/*
 * Starts the game and reports a bad ending without blocking the launcher. LaunchGame checks the
 * ROM, the executable and the settings file in turn, creates the process with its standard error
 * going to a temporary file, and leaves both handles in the single GameWatch. A timer on the owner
 * window then has to call CheckGameEnded, which shows the exit code and the last error text.
 * CloseWatch is the one place where a stored watch is released.
 */
#include "launcher/win/game_launch.h"

#include <string>
#include <vector>

#include "launcher/core/command_line.h"
#include "launcher/core/rom_path.h"
#include "launcher/win/launcher_app.h"
#include "launcher/win/menu_sound_player.h"
#include "launcher/win/settings_window.h"
#include "launcher/win/text_convert.h"

namespace launcher {

namespace {

constexpr const wchar_t* kCaption = L"TOLVEK";

// The mode's settings file exists, or was seeded from controles.ini.
bool PrepareSettingsFile(const std::wstring& settingsFile) {
    const std::wstring userFolder = JoinToFolder(App().settings.folder, L"user");
    CreateDirectoryW(userFolder.c_str(), nullptr);  // an existing folder is fine
    if (GetFileAttributesW(settingsFile.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
        return false;  // status unknown: never overwrite
    const std::wstring base = JoinToFolder(App().settings.folder, L"controles.ini");
    // TRUE makes the copy fail if the file has appeared since the check, so existing settings are
    // not overwritten.
    return CopyFileW(base.c_str(), settingsFile.c_str(), TRUE) != FALSE;
}

// The game being watched: its process and the file its standard error goes to.
struct GameWatch {
    HANDLE process = nullptr;
    HANDLE errors = nullptr;
};

GameWatch& Watch() {
    static GameWatch watch;
    return watch;
}

// A temporary file the game inherits as its standard error; it goes when its
// last handle closes.
HANDLE MakeErrorFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t path[MAX_PATH + 1];
    // GetTempFileNameW already creates the file to reserve its name, which is why it is opened
    // below with CREATE_ALWAYS.
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"tvk", 0, path)) return nullptr;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE file =
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

// The file's last 2,000 bytes, as the game wrote them (UTF-8).
std::string ReadErrors(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) return {};
    // A file of 5000 bytes is read from offset 3000; one of 300 is read whole from offset 0.
    const LONGLONG keep = size.QuadPart < 2000 ? size.QuadPart : 2000;
    LARGE_INTEGER at{};
    at.QuadPart = size.QuadPart - keep;
    std::string text(static_cast<size_t>(keep), '\0');
    DWORD got = 0;
    // The inherited handle shares its file position with this one, so the position stands where
    // the game stopped writing and must be moved back first.
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) ||
        !ReadFile(file, text.data(), static_cast<DWORD>(keep), &got, nullptr))
        return {};
    text.resize(got);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

void CloseWatch(HWND owner) {
    GameWatch& watch = Watch();
    KillTimer(owner, kGameWatchTimer);
    if (watch.process) CloseHandle(watch.process);
    if (watch.errors) CloseHandle(watch.errors);
    // Clearing the handles makes a second call harmless.
    watch = GameWatch{};
}

}  // namespace

void CheckGameEnded(HWND owner) {
    GameWatch& watch = Watch();
    if (!watch.process) {
        KillTimer(owner, kGameWatchTimer);
        return;
    }
    // A timeout of zero only asks whether the process has ended and returns at once.
    if (WaitForSingleObject(watch.process, 0) != WAIT_OBJECT_0) return;
    DWORD code = 0;
    const bool known = GetExitCodeProcess(watch.process, &code) != FALSE;
    // The text is read before CloseWatch, because closing the last handle deletes the file. The
    // watch is closed before the message box, whose own message loop would otherwise deliver the
    // timer again and report the same ending twice.
    const std::string said = watch.errors ? ReadErrors(watch.errors) : std::string();
    CloseWatch(owner);
    if (!known || code == 0) return;
    std::wstring text = L"O jogo terminou com um erro (c\u00F3digo " + std::to_wstring(code) + L").";
    if (!said.empty()) text += L"\n\n" + Utf8ToWide(said.c_str());
    MessageBoxW(owner, text.c_str(), kCaption, MB_ICONERROR);
}

void StopWatchingGame(HWND owner) { CloseWatch(owner); }

void LaunchGame(HWND owner, bool training) {
    LauncherSettings& settings = App().settings;
    if (!IsRegularFile(settings.romPath.c_str())) {
        ChooseRomFile(owner);
        // The user may have closed the file choice without picking a ROM; the launch then ends
        // without a message.
        if (!IsRegularFile(settings.romPath.c_str())) return;
    }
    const std::wstring executable = GameExecutablePath(settings);
    if (!IsRegularFile(executable.c_str())) {
        MessageBoxW(owner, L"O execut\u00E1vel do jogo n\u00E3o est\u00E1 nesta pasta.", kCaption, MB_ICONERROR);
        return;
    }
    if (!PrepareSettingsFile(GameSettingsPath(settings, training))) {
        MessageBoxW(owner, L"N\u00E3o foi poss\u00EDvel preparar a configura\u00E7\u00E3o de controles.", kCaption,
                    MB_ICONERROR);
        return;
    }
    const std::wstring commandLine = JoinCommandLine(GameArguments(settings, training));
    // CreateProcessW may write into its command line, so it gets a writable, null-terminated copy.
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');
    // The game's standard error goes to a file the launcher reads when it ends;
    // that handle is the only one it inherits.
    CloseWatch(owner);
    HANDLE errors = MakeErrorFile();
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (errors) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = errors;
    }
    PROCESS_INFORMATION process = {};
    // Handles are inherited only when there is an error file; without one the game still starts,
    // and a failure is reported by its code alone.
    if (!CreateProcessW(executable.c_str(), writable.data(), nullptr, nullptr, errors ? TRUE : FALSE, 0, nullptr,
                        settings.folder.c_str(), &startup, &process)) {
        if (errors) CloseHandle(errors);
        MessageBoxW(owner, L"N\u00E3o foi poss\u00EDvel abrir o jogo.", kCaption, MB_ICONERROR);
        return;
    }
    // The launcher never waits for the game; a timer looks whether it has ended.
    CloseHandle(process.hThread);
    // The watch takes over the process handle and the error file; CloseWatch closes them.
    Watch() = GameWatch{process.hProcess, errors};
    SetTimer(owner, kGameWatchTimer, 250, nullptr);
    if (App().preview.HasImage()) App().preview.PauseForLaunch(App().controls.pauseButton);
    PlayMenuSound(MenuSoundKind::Launch);
}

}  // namespace launcher
