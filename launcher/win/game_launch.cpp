#include "game_launch.h"

#include <string>
#include <vector>

#include "command_line.h"
#include "launcher_app.h"
#include "menu_sound_player.h"
#include "rom_path.h"
#include "settings_window.h"

namespace launcher {

namespace {

constexpr const wchar_t* kCaption = L"TOLVEK";

// The mode's settings file exists, or was seeded from controles.ini.
bool PrepareSettingsFile(const std::wstring& settingsFile) {
  const std::wstring userFolder = JoinToFolder(App().settings.folder, L"user");
  CreateDirectoryW(userFolder.c_str(), nullptr);  // an existing folder is fine
  if (GetFileAttributesW(settingsFile.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;  // status unknown: never overwrite
  const std::wstring base = JoinToFolder(App().settings.folder, L"controles.ini");
  return CopyFileW(base.c_str(), settingsFile.c_str(), TRUE) != FALSE;
}

}  // namespace

void LaunchGame(HWND owner, bool training) {
  LauncherSettings& settings = App().settings;
  if (!IsRegularFile(settings.romPath.c_str())) {
    ChooseRomFile(owner);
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
  std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
  writable.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(executable.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      settings.folder.c_str(), &startup, &process)) {
    MessageBoxW(owner, L"N\u00E3o foi poss\u00EDvel abrir o jogo.", kCaption, MB_ICONERROR);
    return;
  }
  // The launcher never waits for the game.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (App().preview.HasImage()) App().preview.PauseForLaunch(App().controls.pauseButton);
  PlayMenuSound(MenuSoundKind::Launch);
}

}  // namespace launcher
