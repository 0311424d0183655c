/*
 * Starts the launcher, holds its one shared record and runs the message loop until the main window
 * is destroyed. LauncherMain finds the program's folder, loads the settings and makes the theme
 * and sounds; only then does it create the window, whose WM_CREATE builds the controls and starts
 * the preview. From there MainWndProc passes timers, slider moves, commands and paints to the code
 * that handles them, while RunMessageLoop filters keys before they are dispatched.
 */
#include "launcher/win/main_window.h"

#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "launcher/win/controls_window.h"
#include "launcher/win/game_launch.h"
#include "launcher/win/launcher_app.h"
#include "launcher/win/main_commands.h"
#include "launcher/win/main_controls.h"
#include "launcher/win/menu_sound_player.h"
#include "launcher/win/settings_window.h"
#include "launcher/win/theme.h"
#include "launcher/win/title_art.h"

namespace launcher {

// Made at the first call and destroyed at program exit, so the preview's destructor can run long
// after OnDestroy has shut the preview down.
LauncherApp& App() {
    static LauncherApp app;
    return app;
}

namespace {

// Must differ from kGameWatchTimer (3): both timers belong to the same window and WM_TIMER tells
// them apart by this number.
constexpr UINT_PTR kPreviewTimer = 2;
constexpr DWORD kMainStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

void PaintMainWindow(HWND window) {
    LauncherApp& app = App();
    PAINTSTRUCT paint;
    HDC screen = BeginPaint(window, &paint);
    HDC memory = CreateCompatibleDC(screen);
    if (!app.cachedBackground) {
        // Made from the screen's context, because a new memory context holds a monochrome bitmap
        // and would give a monochrome copy.
        app.cachedBackground = CreateCompatibleBitmap(screen, kClientWidth, kClientHeight);
        HGDIOBJ old = SelectObject(memory, app.cachedBackground);
        PaintTitleArt(memory, VersionOf(app.settings.version).artLabel);
        SelectObject(memory, old);
    }
    HGDIOBJ old = SelectObject(memory, app.cachedBackground);
    // The preview is drawn into the cached bitmap itself, over the art. It fills its panel first,
    // which covers the frame from the last paint.
    app.preview.Paint(memory);
    BitBlt(screen, 0, 0, kClientWidth, kClientHeight, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context, and
    // DropCachedBackground will want to delete this one later.
    SelectObject(memory, old);
    DeleteDC(memory);
    EndPaint(window, &paint);
}

void OnDestroy(HWND window) {
    LauncherApp& app = App();
    KillTimer(window, kPreviewTimer);
    StopWatchingGame(window);
    app.preview.Shutdown();
    DropCachedBackground();
    StopMenuSound();
    DeleteThemeResources();
    // Makes GetMessageW return 0, which ends RunMessageLoop.
    PostQuitMessage(0);
}

bool IsDroppedComboBox(HWND control) {
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    // The class name is tested first, because the number of CB_GETDROPPEDSTATE has no such meaning
    // for other kinds of window.
    return std::wstring_view(name) == L"ComboBox" && SendMessageW(control, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// Escape and Enter on the main window. The dialog-message handling would turn
// them into the commands of whichever controls have ids 2 and 1 ("JOGAR" and
// "Escolher ZIP"); here Escape does nothing and Enter does what the default
// button, "JOGAR", does. An open drop-down list keeps both keys for itself.
bool FilterMainWindowKey(const MSG& message) {
    HWND main = App().mainWindow;
    if (message.message != WM_KEYDOWN && message.message != WM_KEYUP && message.message != WM_CHAR) return false;
    if (message.wParam != VK_ESCAPE && message.wParam != VK_RETURN) return false;
    if (message.hwnd != main && !IsChild(main, message.hwnd)) return false;
    if (IsDroppedComboBox(message.hwnd)) return false;
    // Bit 30 is set when the key was already down, so holding Enter sends one command and the
    // repeats are only swallowed.
    const bool firstPress = message.message == WM_KEYDOWN && (message.lParam & (1L << 30)) == 0;
    if (message.wParam == VK_RETURN && firstPress) {
        SendMessageW(main, WM_COMMAND, MAKEWPARAM(kPlay, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(main, kPlay)));
    }
    return true;
}

int RunMessageLoop() {
    MSG message;
    // GetMessageW returns -1 on an error; testing for more than 0 ends the loop then too, instead
    // of handling an unfilled message.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The order decides who gets a key: FilterCaptureKey first, then the Enter and Escape
        // filter, but only without a controls window, then dialog navigation in whichever window
        // is in front of the user.
        if (FilterCaptureKey(message)) continue;
        HWND editor = ControlsWindow();
        if (!editor && FilterMainWindowKey(message)) continue;
        if (IsDialogMessageW(editor ? editor : App().mainWindow, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT themed = 0;
    if (HandleThemeMessage(message, wParam, lParam, themed)) return themed;
    LauncherApp& app = App();
    switch (message) {
        case WM_CREATE:
            app.mainWindow = window;
            app.theme.controlFont = CreateControlFont();
            // The controls come before ReloadPreviews, which would find no pause button to label
            // otherwise.
            CreateMainControls(window);
            ReloadPreviews();
            // The tick only sets how often deadlines are checked; the pace of the animation comes
            // from the frame delays.
            SetTimer(window, kPreviewTimer, 20, nullptr);
            ApplyImageSettings(ImageSave::None);
            return 0;
        case WM_PAINT: PaintMainWindow(window); return 0;
        case WM_TIMER:
            if (wParam == kGameWatchTimer) {
                CheckGameEnded(window);
                return 0;
            }
            if (wParam != kPreviewTimer) break;
            app.preview.Step(window);
            return 0;
        case WM_HSCROLL:
            // lParam is 0 when the message comes from a window's own scroll bar and not from a
            // control.
            if (lParam) OnMainSlider(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
            return 0;
        case WM_COMMAND:
            OnMainCommand(window, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_DESTROY: OnDestroy(window); return 0;
        default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int LauncherMain(HINSTANCE instance, HINSTANCE, const wchar_t* commandLine, int showCommand) {
    SetProcessDPIAware();
    LauncherApp& app = App();

    std::vector<wchar_t> modulePath(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, modulePath.data(), static_cast<DWORD>(modulePath.size()));
    // Cuts the program's name and then the separators before it: C:\Games\a.exe becomes C:\Games.
    // Code that adds a name must bring its own backslash, as ReloadPreviews does.
    std::wstring folder(modulePath.data(), length);
    while (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder.pop_back();
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    app.settings.folder = folder;

    LoadLauncherSettings();
    CreateThemeResources();
    RebuildMenuSounds();

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = MainWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = app.theme.backgroundBrush;
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassW(&windowClass);

    RECT frame = {0, 0, kClientWidth, kClientHeight};
    // Grows the rectangle by the frame and caption, which makes left and top negative; the outer
    // size is therefore the difference of the edges.
    AdjustWindowRect(&frame, kMainStyle, FALSE);
    HWND window = CreateWindowExW(0, kMainWindowClass, L"TOLVEK \u2014 Iniciar", WS_CLIPCHILDREN | kMainStyle,
                                  CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                  nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    SetDarkCaption(window);
    ShowWindow(window, showCommand);

    if (commandLine && std::wstring_view(commandLine) == L"--controls") OpenControlsWindow(window);
    return RunMessageLoop();
}

}  // namespace launcher
