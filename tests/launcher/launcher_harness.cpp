/*
 * Runs the launcher as a separate process inside a temporary folder and works it from outside
 * through window messages. The constructor fills the folder, Start launches the program and finds
 * its main window, and the input methods then address that window or its controls. Most input is
 * posted and returns before the launcher has handled it, so a test calls Settle or one of the
 * waiting methods before it looks at the outcome. Outcomes are read from the stub game's record
 * files, from the launcher's visible windows or from the screen. Close ends the process and checks
 * its exit code, and the destructor calls it before deleting the folder.
 */
#include "launcher_harness.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace launcher_test {

namespace {

// Carries the search terms into the EnumWindows callback and the matches back out, in the order
// Windows lists them.
struct WindowSearch {
    DWORD process;
    const wchar_t* className;
    std::vector<HWND> found;
};

// Keeps a window only if it belongs to the process, has exactly this class and is visible, so a
// window created but not yet shown does not count.
BOOL CALLBACK CollectWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (owner == search->process && std::wstring(name) == search->className && IsWindowVisible(window)) {
        search->found.push_back(window);
    }
    // FALSE would stop the enumeration at this window.
    return TRUE;
}

std::vector<HWND> TopWindows(DWORD process, const wchar_t* className) {
    WindowSearch search{process, className, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls until the list holds at least count entries or the time is up.
template <typename List>
auto WaitForCount(std::size_t count, DWORD timeoutMs, List list) {
    // The list is read at least once, even with a timeout of 0. When time runs out the result is
    // whatever was there last, so callers have to check its size.
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    auto items = list();
    while (items.size() < count && GetTickCount64() < end) {
        Sleep(50);
        items = list();
    }
    return items;
}

}  // namespace

// Wine maps the Unix root to drive Z:, so "/tmp/a.exe" becomes "Z:\tmp\a.exe". The path has to be
// absolute, and ASCII too, since each byte is widened on its own.
std::wstring FromUnixPath(const char* path) {
    std::wstring out = L"Z:";
    for (const char* p = path; *p; ++p) out += (*p == '/') ? L'\\' : static_cast<wchar_t>(*p);
    return out;
}

// "<missing>" tells an absent key from one stored empty. Values are cut at 1023 characters.
std::wstring ReadIni(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t value[1024] = {};
    GetPrivateProfileStringW(section, key, L"<missing>", value, 1024, file.c_str());
    return value;
}

// Pixels are stored row by row with red in the high byte, while a COLORREF has red in the low one:
// 0x00112233 comes back as 0x00332211. x and y must lie inside the picture.
COLORREF Screenshot::At(int x, int y) const {
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void Screenshot::SaveBmp(const std::wstring& path) const {
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    // A negative height means the top row comes first, which is how pixels is ordered.
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    // At 4 bytes a pixel, every row is already a multiple of 4 bytes long, so no padding is
    // needed.
    const DWORD imageBytes = static_cast<DWORD>(pixels.size() * 4);
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly, at 14 + 40 = 54 bytes.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + imageBytes;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    bytes.append(reinterpret_cast<const char*>(pixels.data()), imageBytes);
    WriteBytes(path, bytes);
}

LauncherFolder::LauncherFolder() {
    // With the process id, the counter keeps folder names apart both within one test program and
    // between programs running at once.
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp) + L"Lan\u00E7ador de teste " + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++);
    // Process ids are reused, so an earlier run may have left a folder of this name.
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
    const struct {
        const char* from;
        const wchar_t* to;
    } programs[] = {{TOLVEK_LAUNCHER_EXE, L"tolvek-launcher.exe"},
                    {TOLVEK_STUB_GAME_EXE, L"tolvek-game.exe"},
                    {TOLVEK_STUB_GAME_EXE, L"tolvekb-game.exe"}};
    for (const auto& program : programs) {
        // A constructor cannot return a failure and ASSERT_ macros do not work in one, so a failed
        // copy is recorded and the setup goes on.
        if (!CopyFileW(FromUnixPath(program.from).c_str(), File(program.to).c_str(), FALSE)) {
            ADD_FAILURE() << "could not copy " << program.from << " into the test folder (error " << GetLastError()
                          << ")";
        }
    }
    WriteBytes(File(L"controles.ini"), "[keyboard1]\nup=Up\n");
    CreateDirectoryW(File(L"user").c_str(), nullptr);
    CreateDirectoryW(File(L"user\\roms").c_str(), nullptr);
    WriteBytes(File(L"user\\roms\\tolvek.zip"), "PK");
}

// The launcher has to end first: Windows does not delete a running program's file or a process's
// current folder.
LauncherFolder::~LauncherFolder() {
    Close();
    RemoveTree(path_);
}

bool LauncherFolder::Start(const std::wstring& arguments) {
    const std::wstring exe = File(L"tolvek-launcher.exe");
    // The quotes are needed because the folder's name has blanks. Arguments are added as given, so
    // the caller quotes those that need it.
    std::wstring line = L"\"" + exe + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    // CreateProcessW may write into its command line, so it gets a modifiable, null-terminated
    // copy.
    std::vector<wchar_t> writable(line.begin(), line.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(exe.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, path_.c_str(), &startup,
                        &process_)) {
        std::fprintf(stderr, "the launcher did not start (CreateProcess error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        return false;
    }
    WaitForInputIdle(process_.hProcess, 20000);
    // 200 tries 50 ms apart make the 10 s named in the message below.
    for (int tries = 0; tries < 200 && !main_; ++tries) {
        const auto windows = TopWindows(process_.dwProcessId, L"TOLVEKLocalLauncher");
        if (!windows.empty()) {
            main_ = windows.front();
        } else {
            Sleep(50);
        }
    }
    if (!main_) {
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        std::fprintf(stderr, "the launcher showed no main window in 10 s (%s, code %lu)\n",
                     code == STILL_ACTIVE ? "still running" : "ended", static_cast<unsigned long>(code));
    }
    Settle();
    return main_ != nullptr;
}

void LauncherFolder::Settle() const {
    // A sent message is handled only once the launcher's loop reaches it, after
    // everything posted before it; a second round lets follow-up work finish.
    DWORD_PTR result = 0;
    for (int round = 0; round < 2; ++round) {
        // WM_NULL makes the window do nothing; only the wait for its answer matters. The limit of
        // 10 s a round keeps a hung launcher from hanging the test.
        SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
        Sleep(100);
    }
}

// Posted, so the call returns even if the click opens a message box that would hold up a sent
// message until it closed. The point (5, 5) is relative to the button.
void LauncherFolder::Click(int id) const {
    HWND button = Control(id);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

void LauncherFolder::DoubleClick(int id) const {
    HWND button = Control(id);
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // Windows reports the second press of a double click as this message in place of another
    // button-down.
    PostMessageW(button, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// lParam holds a repeat count of 1 and the scan code from bit 16; the release also sets bits 30
// and 31. For Q, scan code 0x10, that is 0x00100001 down and 0xC0100001 up.
void LauncherFolder::Key(HWND target, WORD virtualKey) const {
    const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    PostMessageW(target, WM_KEYUP, virtualKey, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

// CB_SETCURSEL does not notify the parent, so the notification a user's choice would cause is
// posted by hand.
void LauncherFolder::SelectInList(int id, int index) const {
    HWND list = Control(id);
    SendMessageW(list, CB_SETCURSEL, index, 0);
    PostMessageW(main_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// TBM_SETPOS sends no scroll message either. Each code becomes one WM_HSCROLL with the same
// position, in the order given.
void LauncherFolder::Slide(int id, int position, const std::vector<int>& codes) const {
    HWND slider = Control(id);
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    for (int code : codes) {
        PostMessageW(main_, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(slider));
    }
}

// Each text file is one launch: the current folder, the command line, then one argument per line.
// Text after the last newline is dropped. The order is the file system's, which need not be the
// order of the launches.
std::vector<Launch> LauncherFolder::Launches() const {
    std::vector<Launch> launches;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(File(L"launches\\*.txt").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return launches;
    do {
        const std::wstring text = FromUtf8(ReadBytes(File(L"launches\\") + found.cFileName));
        std::vector<std::wstring> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1) {
            lines.push_back(text.substr(start, end - start));
        }
        Launch launch;
        // A file with fewer than two full lines still counts as a launch, with its fields left
        // empty.
        if (lines.size() >= 2) {
            launch.currentFolder = lines[0];
            launch.commandLine = lines[1];
            launch.arguments.assign(lines.begin() + 2, lines.end());
        }
        launches.push_back(launch);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return launches;
}

std::vector<Launch> LauncherFolder::WaitForLaunches(std::size_t count, DWORD timeoutMs) const {
    return WaitForCount(count, timeoutMs, [this] { return Launches(); });
}

// #32770 is the window class Windows gives dialogs, message boxes included.
std::vector<HWND> LauncherFolder::MessageBoxes() const { return TopWindows(process_.dwProcessId, L"#32770"); }

std::vector<HWND> LauncherFolder::WaitForMessageBoxes(std::size_t count, DWORD timeoutMs) const {
    return WaitForCount(count, timeoutMs, [this] { return MessageBoxes(); });
}

HWND LauncherFolder::WaitForWindow(const wchar_t* className, DWORD timeoutMs) const {
    const auto windows =
        WaitForCount(1, timeoutMs, [this, className] { return TopWindows(process_.dwProcessId, className); });
    return windows.empty() ? nullptr : windows.front();
}

// Copies from the screen and not from the window, so anything lying over the window is in the
// picture too.
Screenshot LauncherFolder::CaptureClient(HWND window) const {
    // Paint now, then give the display a moment to show it.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Settle();
    Sleep(200);
    Screenshot shot;
    RECT client = {};
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    shot.width = client.right;
    shot.height = client.bottom;
    shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, origin.x, origin.y, SRCCOPY | CAPTUREBLT);
    // GDI may queue its drawing; the pixels can be read directly only after the queue is flushed.
    GdiFlush();
    const auto* source = static_cast<const std::uint32_t*>(bits);
    // The top byte carries no colour; clearing it lets pixels be compared as 0x00RRGGBB.
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) shot.pixels[i] = source[i] & 0xFFFFFF;
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

// Does nothing when no process is held, so a test may call it before the destructor does.
bool LauncherFolder::Close() {
    if (!process_.hProcess) return true;
    // An open message box disables its owner and runs its own message loop, so the boxes are asked
    // to close before the main window.
    for (HWND box : MessageBoxes()) PostMessageW(box, WM_CLOSE, 0, 0);
    if (main_) PostMessageW(main_, WM_CLOSE, 0, 0);
    bool ended = WaitForSingleObject(process_.hProcess, 10000) == WAIT_OBJECT_0;
    if (!ended) TerminateProcess(process_.hProcess, 1);
    // TerminateProcess returns before the process is gone, and the exit code and the folder's
    // removal need it to have ended.
    WaitForSingleObject(process_.hProcess, 5000);
    // A launcher that crashed on the way out (an exception code) or had to be
    // ended fails the test that started it.
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    EXPECT_TRUE(ended) << "the launcher did not end within 10 s of being closed";
    EXPECT_EQ(code, 0u) << "the launcher ended with exit code 0x" << std::hex << code;
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
    main_ = nullptr;
    return ended;
}

}  // namespace launcher_test
