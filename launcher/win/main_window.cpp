#include "main_window.h"

#include <commctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "controls_window.h"
#include "game_launch.h"
#include "launcher_app.h"
#include "menu_sound_player.h"
#include "palette.h"
#include "profile_store.h"
#include "settings_window.h"
#include "theme.h"
#include "title_art.h"

namespace launcher {

LauncherApp& App() {
  static LauncherApp app;
  return app;
}

namespace {

enum ControlId : int {
  kChooseZip = 1,
  kPlay = 2,
  kTraining = 3,
  kControls = 4,
  kThemeList = 5,
  kResetImage = 6,
  kSoundsBox = 7,
  kPauseButton = 8,
  kVersionList = 9,
  kBrightness = 10,
  kContrast = 11,
  kVolume = 12,
};

constexpr UINT_PTR kPreviewTimer = 2;
constexpr DWORD kMainStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

const wchar_t kHelpText[] =
    L"F8: temas (se livre). F11: tela cheia. Esc: op\u00E7\u00F5es.\r\n"
    L"Brilho e contraste tamb\u00E9m mudam no jogo aberto.\r\n"
    L"Treino: tempo infinito e reposi\u00E7\u00E3o de vida em repouso.";

std::wstring PercentText(int value) { return DecimalText(value) + L" %"; }

HWND Slider(HWND parent, int x, int y, int width, int id, int low, int high, int position) {
  HWND slider = CreateChild(parent, TRACKBAR_CLASSW, L"", WS_TABSTOP, x, y, width, 36, id);
  SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
  SendMessageW(slider, TBM_SETPOS, TRUE, position);
  return slider;
}

void CreateMainControls(HWND window) {
  LauncherApp& app = App();
  MainControls& c = app.controls;
  const LauncherSettings& s = app.settings;

  HWND versions = CreateChild(window, L"COMBOBOX", L"", WS_TABSTOP | CBS_DROPDOWNLIST, 638, 122, 250, 120, kVersionList);
  for (const VersionInfo& version : kVersions) SendMessageW(versions, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(version.listText));
  SendMessageW(versions, CB_SETCURSEL, s.version, 0);

  CreateChild(window, L"STATIC", L"SEU JOGO", 0, 24, 184, 550, 24, 0);
  c.pathField = CreateChild(window, L"EDIT", s.romPath.c_str(), WS_BORDER | ES_READONLY | ES_AUTOHSCROLL, 24, 211, 424,
                            32, 0);
  CreateChild(window, L"BUTTON", L"Escolher ZIP", WS_TABSTOP | BS_PUSHBUTTON, 460, 211, 114, 32, kChooseZip);

  CreateChild(window, L"STATIC", L"Tema da tela", 0, 24, 270, 160, 26, 0);
  HWND themes = CreateChild(window, L"COMBOBOX", L"", WS_TABSTOP | CBS_DROPDOWNLIST, 200, 264, 374, 160, kThemeList);
  for (const ThemeInfo& theme : kThemes) SendMessageW(themes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(theme.listText));
  SendMessageW(themes, CB_SETCURSEL, s.theme, 0);

  CreateChild(window, L"STATIC", L"Brilho da imagem", 0, 24, 316, 160, 26, 0);
  c.brightnessSlider = Slider(window, 200, 308, 270, kBrightness, 0, 100, s.brightness + 50);
  c.brightnessLabel = CreateChild(window, L"STATIC", L"", 0, 494, 316, 80, 26, 0);
  CreateChild(window, L"STATIC", L"Contraste", 0, 24, 360, 160, 26, 0);
  c.contrastSlider = Slider(window, 200, 352, 270, kContrast, 50, 150, s.contrast);
  c.contrastLabel = CreateChild(window, L"STATIC", L"", 0, 494, 360, 80, 26, 0);
  CreateChild(window, L"BUTTON", L"Restaurar imagem", WS_TABSTOP | BS_PUSHBUTTON, 200, 400, 210, 34, kResetImage);

  CreateChild(window, L"BUTTON", L"JOGAR", WS_TABSTOP | BS_DEFPUSHBUTTON, 24, 466, 174, 52, kPlay);
  CreateChild(window, L"BUTTON", L"Treino", WS_TABSTOP | BS_PUSHBUTTON, 212, 466, 174, 52, kTraining);
  CreateChild(window, L"BUTTON", L"Controles", WS_TABSTOP | BS_PUSHBUTTON, 400, 466, 174, 52, kControls);
  CreateChild(window, L"STATIC", kHelpText, 0, 24, 530, 550, 72, 0);

  HWND sounds = CreateChild(window, L"BUTTON", L"Sons do menu", WS_TABSTOP | BS_AUTOCHECKBOX, 24, 623, 190, 30, kSoundsBox);
  SendMessageW(sounds, BM_SETCHECK, s.soundsOn ? BST_CHECKED : BST_UNCHECKED, 0);
  CreateChild(window, L"STATIC", L"Volume", 0, 230, 626, 70, 26, 0);
  c.volumeSlider = Slider(window, 310, 618, 220, kVolume, 0, 100, s.volume);
  c.volumeLabel = CreateChild(window, L"STATIC", PercentText(s.volume).c_str(), 0, 552, 626, 80, 26, 0);
  c.pauseButton = CreateChild(window, L"BUTTON", L"", WS_TABSTOP | BS_PUSHBUTTON, 620, 552, 252, 34, kPauseButton);
}

void PaintMainWindow(HWND window) {
  LauncherApp& app = App();
  PAINTSTRUCT paint;
  HDC screen = BeginPaint(window, &paint);
  HDC memory = CreateCompatibleDC(screen);
  if (!app.cachedBackground) {
    app.cachedBackground = CreateCompatibleBitmap(screen, kClientWidth, kClientHeight);
    HGDIOBJ old = SelectObject(memory, app.cachedBackground);
    PaintTitleArt(memory, VersionOf(app.settings.version).artLabel);
    SelectObject(memory, old);
  }
  HGDIOBJ old = SelectObject(memory, app.cachedBackground);
  app.preview.Paint(memory);
  BitBlt(screen, 0, 0, kClientWidth, kClientHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  EndPaint(window, &paint);
}

void DropCachedBackground() {
  if (App().cachedBackground) DeleteObject(App().cachedBackground);
  App().cachedBackground = nullptr;
}

void OnSlider(HWND window, HWND slider, int code) {
  LauncherApp& app = App();
  const MainControls& c = app.controls;
  const bool endOfDrag = code == TB_ENDTRACK;
  const int position = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
  if (slider == c.volumeSlider) {
    if (position != app.settings.volume) {
      app.settings.volume = position;
      RebuildMenuSounds();
      SetWindowTextW(c.volumeLabel, PercentText(position).c_str());
      WriteLauncherSetting(L"interface", L"volume", DecimalText(position));
    }
  } else if (slider == c.brightnessSlider || slider == c.contrastSlider) {
    if (slider == c.brightnessSlider) {
      app.settings.brightness = position - 50;
    } else {
      app.settings.contrast = position;
    }
    // Every notification is written, so a running game follows the drag; a
    // failure is told once, when the drag ends.
    ApplyImageSettings(ImageSave::Collect);
    if (endOfDrag) ReportCollectedImageFailure();
  } else {
    return;
  }
  (void)window;
  if (endOfDrag) PlayMenuSound(MenuSoundKind::Click);
}

void OnThemeChange(HWND window, HWND list) {
  LauncherApp& app = App();
  int selection = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  PlayMenuSound(MenuSoundKind::Click);
  if (selection < 0 || selection > 3) selection = 0;
  app.settings.theme = selection;
  if (!WriteLauncherSetting(L"video", L"theme", ThemeOf(selection).value)) {
    MessageBoxW(window,
                L"O tema vale nesta sess\u00E3o, mas n\u00E3o foi poss\u00EDvel guardar a escolha nesta pasta.",
                L"Tema da tela", MB_ICONWARNING);
  }
}

void OnVersionChange(HWND window, HWND list) {
  LauncherApp& app = App();
  int selection = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  app.settings.version = (selection == 1) ? 1 : 0;
  ResolveRomPath();
  ReloadPreviews();
  WriteLauncherSetting(L"jogo", L"versao", VersionOf(app.settings.version).iniValue);
  DropCachedBackground();
  InvalidateRect(window, nullptr, FALSE);
  PlayMenuSound(MenuSoundKind::Click);
}

void OnCommand(HWND window, int id, int code, HWND control) {
  LauncherApp& app = App();
  // Buttons act on a click only: an owner-drawn button reports the second click
  // of a double click as BN_DOUBLECLICKED, which must not start a second game.
  const bool clicked = code == BN_CLICKED;
  switch (id) {
    case kChooseZip:
      if (!clicked) return;
      PlayMenuSound(MenuSoundKind::Click);
      ChooseRomFile(window);
      return;
    case kPlay:
    case kTraining:
      if (clicked) LaunchGame(window, id == kTraining);
      return;
    case kControls:
      if (!clicked) return;
      PlayMenuSound(MenuSoundKind::Click);
      OpenControlsWindow(window);
      return;
    case kThemeList:
      if (code == CBN_SELCHANGE) OnThemeChange(window, control);
      return;
    case kResetImage:
      if (!clicked) return;
      app.settings.brightness = 0;
      app.settings.contrast = 100;
      ApplyImageSettings(ImageSave::Report);
      PlayMenuSound(MenuSoundKind::Back);
      return;
    case kSoundsBox:
      if (!clicked) return;
      app.settings.soundsOn = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
      WriteLauncherSetting(L"interface", L"sounds", app.settings.soundsOn ? L"1" : L"0");
      if (app.settings.soundsOn) {
        PlayMenuSound(MenuSoundKind::Click);
      } else {
        StopMenuSound();
      }
      return;
    case kPauseButton:
      if (!clicked) return;
      app.preview.TogglePause(app.controls.pauseButton);
      PlayMenuSound(MenuSoundKind::Click);
      InvalidateRect(window, nullptr, FALSE);
      return;
    case kVersionList:
      if (code == CBN_SELCHANGE) OnVersionChange(window, control);
      return;
    default:
      return;
  }
}

void OnDestroy(HWND window) {
  LauncherApp& app = App();
  KillTimer(window, kPreviewTimer);
  app.preview.Shutdown();
  DropCachedBackground();
  StopMenuSound();
  DeleteThemeResources();
  PostQuitMessage(0);
}

bool IsDroppedComboBox(HWND control) {
  wchar_t name[32] = {};
  GetClassNameW(control, name, 32);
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
  const bool firstPress = message.message == WM_KEYDOWN && (message.lParam & (1L << 30)) == 0;
  if (message.wParam == VK_RETURN && firstPress) {
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(kPlay, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, kPlay)));
  }
  return true;
}

int RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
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
      CreateMainControls(window);
      ReloadPreviews();
      SetTimer(window, kPreviewTimer, 20, nullptr);
      ApplyImageSettings(ImageSave::None);
      return 0;
    case WM_PAINT:
      PaintMainWindow(window);
      return 0;
    case WM_TIMER:
      if (wParam != kPreviewTimer) break;
      app.preview.Step();
      return 0;
    case WM_HSCROLL:
      if (lParam) OnSlider(window, reinterpret_cast<HWND>(lParam), LOWORD(wParam));
      return 0;
    case WM_COMMAND:
      OnCommand(window, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_DESTROY:
      OnDestroy(window);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int LauncherMain(HINSTANCE instance, HINSTANCE, const wchar_t* commandLine, int showCommand) {
  SetProcessDPIAware();
  LauncherApp& app = App();

  std::vector<wchar_t> modulePath(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, modulePath.data(), static_cast<DWORD>(modulePath.size()));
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
