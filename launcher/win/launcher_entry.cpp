/*
 * Passes the arguments of the Windows entry point on to LauncherMain and returns its exit code.
 */
#include <windows.h>

#include "launcher/win/main_window.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previousInstance, PWSTR commandLine, int showCommand) {
    return launcher::LauncherMain(instance, previousInstance, commandLine, showCommand);
}
