// Drives a copy of the launcher in a folder of its own: starts it, finds its
// windows, clicks and types through posted messages, reads what the stub game
// recorded and takes screenshots of the display.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test_files.h"
#include "utf8_text.h"

namespace launcher_test {

std::wstring FromUnixPath(const char* path);
std::wstring ReadIni(const std::wstring& file, const wchar_t* section, const wchar_t* key);

struct Launch {
    std::wstring currentFolder;
    std::wstring commandLine;
    std::vector<std::wstring> arguments;
};

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
    COLORREF At(int x, int y) const;
    void SaveBmp(const std::wstring& path) const;
};

class LauncherFolder {
public:
    // A fresh folder, with blanks and non-ASCII letters in its name, holding the
    // launcher, both stub games, controles.ini and the Asia ROM file.
    LauncherFolder();
    ~LauncherFolder();

    const std::wstring& Path() const { return path_; }
    std::wstring File(const std::wstring& relative) const { return path_ + L"\\" + relative; }
    std::wstring IniFile() const { return File(L"launcher.ini"); }

    bool Start(const std::wstring& arguments = L"");
    HWND Main() const { return main_; }
    HWND Control(int id) const { return GetDlgItem(main_, id); }
    // Waits until the launcher has handled everything posted to it so far.
    void Settle() const;
    void Click(int id) const;
    void DoubleClick(int id) const;
    void Key(HWND target, WORD virtualKey) const;
    void SelectInList(int id, int index) const;
    void Slide(int id, int position, const std::vector<int>& codes) const;

    std::vector<Launch> Launches() const;
    // Waits up to the timeout for at least count launches.
    std::vector<Launch> WaitForLaunches(std::size_t count, DWORD timeoutMs) const;
    // The launcher's message boxes now on screen, by caption.
    std::vector<HWND> MessageBoxes() const;
    std::vector<HWND> WaitForMessageBoxes(std::size_t count, DWORD timeoutMs) const;
    // The launcher's visible top-level window of a class, once it shows; null at the timeout.
    HWND WaitForWindow(const wchar_t* className, DWORD timeoutMs) const;

    Screenshot CaptureClient() const { return CaptureClient(main_); }
    // The client area of one of the launcher's windows as the display shows it.
    Screenshot CaptureClient(HWND window) const;
    bool Close();

private:
    std::wstring path_;
    PROCESS_INFORMATION process_ = {};
    HWND main_ = nullptr;
};

}  // namespace launcher_test
