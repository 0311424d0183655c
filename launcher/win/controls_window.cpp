/*
 * Runs the controls editor, a single window that keeps its owner disabled while open. Creating it
 * loads the bindings, builds the controls, and starts SDL's gamepad part and a 50 ms timer. Edits
 * then arrive as list and button commands, as key messages passed to FilterCaptureKey, and as pad
 * polls. They work on the one CaptureState in the editor object, and ShowCaptureState brings the
 * screen up to date. The table is written only by the save button; destroying the window releases
 * the pads and SDL and enables the owner again.
 */
#include "launcher/win/controls_window.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "launcher/core/controls_model.h"
#include "launcher/core/controls_save.h"
#include "launcher/core/key_capture.h"
#include "launcher/core/pad_poll.h"
#include "launcher/core/sdl_value_names.h"
#include "launcher/win/launcher_app.h"
#include "launcher/win/menu_sound_player.h"
#include "launcher/win/text_convert.h"
#include "launcher/win/theme.h"
#include "port/settings/sdl_binding_names.h"

namespace launcher {

namespace {

constexpr wchar_t kClassName[] = L"TOLVEKControls";
constexpr DWORD kEditorStyle = WS_CAPTION | WS_SYSMENU;
constexpr int kClientWidth = 640;
// The note under the status line, and the buttons under it: the note has room
// for two lines; a wider stand-in font that needs more makes the window taller.
constexpr int kNoteTop = 627;
constexpr int kNoteWidth = 600;
constexpr int kNoteLeastHeight = 48;
constexpr int kButtonsBelowNote = 12;
constexpr int kButtonHeight = 36;
constexpr int kMarginBelowButtons = 19;
constexpr UINT_PTR kPadTimer = 1;

// The last three values are bases: row i uses base + i, so id 100 is the key cell of action 0 and
// 201 the pad list of action 1. The row count must stay below 100, or the ranges that OnCommand
// tests would overlap.
enum EditorId : int {
    kPlayerList = 20,
    kDeviceList = 21,
    kRestoreButton = 30,
    kCancelButton = 31,
    kSaveButton = 32,
    kKeyCell = 100,
    kPadCell = 200,
    kCaptureButton = 300,
};

const wchar_t kNote[] =
    L"O 1\u00BA controle \u00E9 do jogador 1; o 2\u00BA \u00E9 do jogador 2.\r\n"
    L"O anal\u00F3gico esquerdo mant\u00E9m o movimento. Reinicie o jogo ap\u00F3s salvar.";
const wchar_t kNoPadCapture[] = L"Captura de controle indispon\u00EDvel. Configure os bot\u00F5es pelas listas.";

// The one instance outlives the window. A non-null window doubles as the sign that the editor is
// open, and sdlReady says whether there is an SDL session to poll and to quit.
struct ControlsEditor {
    HWND window = nullptr;
    CaptureState state;  // the table, the shown player and device, the capture
    PadSlots pads;
    bool sdlReady = false;
    std::vector<PadChoice> padChoices;
    HWND padStatus = nullptr;
    HWND statusLine = nullptr;
    std::array<HWND, port::kActionCount> keyCells = {};
    std::array<HWND, port::kActionCount> padCells = {};
    int noteHeight = kNoteLeastHeight;  // as measured when the window opens
};

ControlsEditor& Editor() {
    static ControlsEditor editor;
    return editor;
}

std::string LauncherFolderUtf8() { return WideToUtf8(App().settings.folder); }

// The pad timer comes through here 20 times a second; setting equal text each time would repaint
// the control and make it flicker.
void SetTextIfChanged(HWND control, const std::wstring& text) {
    wchar_t current[1024] = {};
    GetWindowTextW(control, current, 1024);
    if (text != current) SetWindowTextW(control, text.c_str());
}

void RefreshBindingRows() {
    ControlsEditor& e = Editor();
    const int player = e.state.player;
    for (int i = 0; i < port::kActionCount; ++i) {
        if (e.state.gamepad) {
            SendMessageW(e.padCells[i], CB_SETCURSEL, PadChoiceIndex(e.padChoices, e.state.table.pads[player][i]), 0);
        } else {
            const int32_t code = e.state.table.keys[player][i];
            const std::wstring name = code == 0 ? L"Sem tecla" : Utf8ToWide(SdlValueNames().scancode(code));
            SetWindowTextW(e.keyCells[i], name.c_str());
        }
        // The key button and the pad list of a row share one position, so exactly one of them is
        // shown, according to the chosen device.
        ShowWindow(e.keyCells[i], e.state.gamepad ? SW_HIDE : SW_SHOW);
        ShowWindow(e.padCells[i], e.state.gamepad ? SW_SHOW : SW_HIDE);
    }
}

// Shows what a capture step changed: the status line, and the rows when a
// binding moved.
void ShowCaptureState() {
    ControlsEditor& e = Editor();
    SetTextIfChanged(e.statusLine, Utf8ToWide(e.state.status.c_str()));
    // The flag is used up here, so timer ticks that change no binding leave the rows alone.
    // Resetting a list's selection on each tick would disturb a user who has it open.
    if (!e.state.rowsChanged) return;
    e.state.rowsChanged = false;
    RefreshBindingRows();
}

void EndCapture() {
    // The qualified name reaches the function that works on the state; unqualified, the lookup
    // would stop at this one, which takes no argument.
    launcher::EndCapture(Editor().state);
    ShowCaptureState();
}

void StartCapture(int action) {
    ControlsEditor& e = Editor();
    PlayMenuSound(MenuSoundKind::Click);
    BeginCapture(e.state, action, kActionTitles[action]);
    SetFocus(e.window);  // the keys come to the editor, and no control reacts to them
    ShowCaptureState();
}

HWND AddList(HWND window, int x, int y, int width, int height, int id, DWORD extraStyle,
             const std::vector<std::wstring>& items) {
    HWND list =
        CreateChild(window, L"COMBOBOX", L"", WS_TABSTOP | CBS_DROPDOWNLIST | extraStyle, x, y, width, height, id);
    for (const std::wstring& item : items) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    SendMessageW(list, CB_SETCURSEL, 0, 0);
    return list;
}

void CreateEditorControls(HWND window) {
    ControlsEditor& e = Editor();
    CreateChild(window, L"STATIC", L"Configure os dois jogadores", 0, 20, 15, 610, 25, 0);
    AddList(window, 20, 48, 190, 120, kPlayerList, 0, {L"Jogador 1", L"Jogador 2"});
    AddList(window, 225, 48, 210, 120, kDeviceList, 0, {L"Teclado", L"Controle"});
    e.padStatus = CreateChild(window, L"STATIC", L"", 0, 20, 87, 610, 42, 0);

    // The lists are filled in the order of this vector and are not sorted, so a list's selected
    // index is also the index into padChoices. OnCommand and RefreshBindingRows depend on that
    // match.
    e.padChoices = BuildPadChoices();
    std::vector<std::wstring> choiceNames;
    for (const PadChoice& choice : e.padChoices)
        choiceNames.push_back(Utf8ToWide(PadChoiceName(choice, SdlValueNames().button).c_str()));
    for (int i = 0; i < port::kActionCount; ++i) {
        CreateChild(window, L"STATIC", Utf8ToWide(kActionTitles[i]).c_str(), 0, 20, 139 + 31 * i, 145, 25, 0);
        e.keyCells[i] =
            CreateChild(window, L"BUTTON", L"", WS_TABSTOP | BS_PUSHBUTTON, 170, 135 + 31 * i, 310, 28, kKeyCell + i);
        // For a drop-down list the height covers the opened part too, so 270 sets how far it can
        // unfold and not the height of the row.
        e.padCells[i] = AddList(window, 170, 135 + 31 * i, 310, 270, kPadCell + i, WS_VSCROLL, choiceNames);
        CreateChild(window, L"BUTTON", L"Capturar", WS_TABSTOP | BS_PUSHBUTTON, 492, 135 + 31 * i, 125, 28,
                    kCaptureButton + i);
    }

    e.statusLine = CreateChild(window, L"STATIC", L"", 0, 20, 576, 600, 46, 0);
    CreateChild(window, L"STATIC", kNote, 0, 20, kNoteTop, kNoteWidth, e.noteHeight, 0);
    const int buttons = kNoteTop + e.noteHeight + kButtonsBelowNote;
    CreateChild(window, L"BUTTON", L"Restaurar padr\u00F5es", WS_TABSTOP | BS_PUSHBUTTON, 20, buttons, 190,
                kButtonHeight, kRestoreButton);
    CreateChild(window, L"BUTTON", L"Cancelar", WS_TABSTOP | BS_PUSHBUTTON, 360, buttons, 120, kButtonHeight,
                kCancelButton);
    CreateChild(window, L"BUTTON", L"Salvar", WS_TABSTOP | BS_DEFPUSHBUTTON, 495, buttons, 120, kButtonHeight,
                kSaveButton);
}

// The note's height as its static control will draw it, in the controls' font.
int MeasureNoteHeight() {
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, App().theme.controlFont);
    RECT text = {0, 0, kNoteWidth, 0};
    // With DT_CALCRECT nothing is drawn; the rectangle keeps its width of 600 and its bottom grows
    // to fit the wrapped text.
    DrawTextW(dc, kNote, -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    // The theme's font must be out of the device context before the context is released.
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    return std::max<int>(kNoteLeastHeight, text.bottom - text.top);
}

void PollPadsNow() {
    ControlsEditor& e = Editor();
    if (!e.sdlReady) return;
    // Pads are read even when another window is in front, so this comparison is what keeps a press
    // meant for another program from becoming a binding.
    const std::string padText = PollPads(e.pads, e.state, e.padChoices, GetForegroundWindow() == e.window);
    SetTextIfChanged(e.padStatus, Utf8ToWide(padText.c_str()));
    ShowCaptureState();
}

void OnCreate(HWND window) {
    ControlsEditor& e = Editor();
    e.window = window;
    // A fresh state on each opening discards whatever an earlier, cancelled session left in the
    // static editor; the table then comes from the saved bindings.
    e.state = CaptureState{};
    e.state.table = LoadEditorBindings(LauncherFolderUtf8(), port::SdlBindingNames());
    CreateEditorControls(window);

    // SDL unloads XInput when it quits, and wine's XInput can still be running
    // the last instructions of its device thread then: the launcher crashed on
    // closing the editor. A reference of our own, never dropped, keeps it loaded.
    static const HMODULE xinput = LoadLibraryW(L"XInput1_4.dll");
    (void)xinput;

    // The launcher's own loop runs the Win32 messages; SDL only reads the pads.
    SDL_SetHint("SDL_WINDOWS_ENABLE_MESSAGELOOP", "0");
    // SDL has no window of its own here and would treat the program as being in the background,
    // holding back pad input. Both hints are set before SDL_Init so that they apply from the
    // start.
    SDL_SetHint("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    e.sdlReady = SDL_Init(SDL_INIT_GAMEPAD);
    // Without SDL the editor stays usable: PollPadsNow returns early, so this text remains, while
    // key capture and the pad lists still work.
    if (!e.sdlReady) SetWindowTextW(e.padStatus, kNoPadCapture);

    EndCapture();  // the resting status, and the rows shown
    SetTimer(window, kPadTimer, 50, nullptr);
}

void OnDestroy(HWND window) {
    ControlsEditor& e = Editor();
    // The order matters: the timer stops first so that no poll follows, and the pads are closed
    // while SDL is still running.
    KillTimer(window, kPadTimer);
    ClosePads(e.pads);
    if (e.sdlReady) SDL_Quit();
    e.sdlReady = false;
    e.window = nullptr;
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner) {
        // The owner is enabled before it is brought forward, since a disabled window cannot take
        // the input focus.
        EnableWindow(owner, TRUE);
        SetForegroundWindow(owner);
    }
}

void OnSave(HWND window) {
    ControlsEditor& e = Editor();
    std::string error;
    // On failure the window stays open with the edits intact, so the user can try again.
    if (SaveBindings(LauncherFolderUtf8(), e.state.table, error, SdlValueNames())) {
        PlayMenuSound(MenuSoundKind::Click);
        DestroyWindow(window);
        return;
    }
    MessageBoxW(window, Utf8ToWide(error.c_str()).c_str(), L"Controles", MB_ICONERROR);
}

void OnCommand(HWND window, int id, int code, HWND control) {
    ControlsEditor& e = Editor();
    // Buttons act on a click only: an owner-drawn button reports the second
    // click of a double click as BN_DOUBLECLICKED.
    const bool clicked = code == BN_CLICKED;
    if (id == kPlayerList || id == kDeviceList) {
        if (code != CBN_SELCHANGE) return;
        const int player = static_cast<int>(SendMessageW(GetDlgItem(window, kPlayerList), CB_GETCURSEL, 0, 0));
        const int device = static_cast<int>(SendMessageW(GetDlgItem(window, kDeviceList), CB_GETCURSEL, 0, 0));
        // With no selection the list answers -1, which falls to player 1 here and to the keyboard
        // below.
        e.state.player = player == 1 ? 1 : 0;
        e.state.gamepad = device == 1;
        // A running capture belongs to the player and device that were shown, so it ends before
        // the rows switch to the new ones.
        EndCapture();
        return;
    }
    if (id >= kKeyCell && id < kKeyCell + port::kActionCount) {
        if (clicked) StartCapture(id - kKeyCell);
        return;
    }
    if (id >= kCaptureButton && id < kCaptureButton + port::kActionCount) {
        if (clicked) StartCapture(id - kCaptureButton);
        return;
    }
    if (id >= kPadCell && id < kPadCell + port::kActionCount) {
        if (code != CBN_SELCHANGE) return;
        const int selection = static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0));
        // The range check also stops the -1 of an empty selection from being used as an index.
        if (selection >= 0 && selection < static_cast<int>(e.padChoices.size()))
            AssignPadBinding(e.state.table, e.state.player, id - kPadCell, e.padChoices[selection]);
        EndCapture();
        return;
    }
    // Everything handled from here on is a plain push button.
    if (!clicked) return;
    switch (id) {
        case kRestoreButton:
            RestoreFactory(e.state.table, e.state.player, e.state.gamepad);
            EndCapture();
            return;
        case kCancelButton:
            PlayMenuSound(MenuSoundKind::Back);
            // Takes the same way out as the caption's close button, so both drop the edits.
            SendMessageW(window, WM_CLOSE, 0, 0);
            return;
        case kSaveButton: OnSave(window); return;
        default: return;
    }
}

LRESULT CALLBACK ControlsWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT themed = 0;
    // The theme gets the first look at each message; one it handles never reaches the switch.
    if (HandleThemeMessage(message, wParam, lParam, themed)) return themed;
    switch (message) {
        case WM_CREATE: OnCreate(window); return 0;
        case WM_TIMER: PollPadsNow(); return 0;
        case WM_COMMAND: OnCommand(window, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); return 0;
        case WM_CLOSE:
            DestroyWindow(window);  // the edits are dropped
            return 0;
        case WM_DESTROY: OnDestroy(window); return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

HWND ControlsWindow() { return Editor().window; }

void OpenControlsWindow(HWND owner) {
    ControlsEditor& e = Editor();
    if (e.window) {
        SetForegroundWindow(e.window);
        return;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ControlsWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = App().theme.backgroundBrush;
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);  // fails harmlessly when already registered

    // WM_CREATE runs inside CreateWindowExW and places the note and the buttons by this height, so
    // it has to be measured before the window is created.
    e.noteHeight = MeasureNoteHeight();
    // With the least note height this is 627 + 48 + 12 + 36 + 19 = 742.
    const int clientHeight = kNoteTop + e.noteHeight + kButtonsBelowNote + kButtonHeight + kMarginBelowButtons;
    RECT frame = {0, 0, kClientWidth, clientHeight};
    // Grows the client area to the outer size; left and top turn negative, hence the subtractions
    // in the creation call.
    AdjustWindowRect(&frame, kEditorStyle, FALSE);
    // Disabling the owner makes the editor modal. Each way out must undo it: OnDestroy does so for
    // a window that opened, the branch below for one that did not.
    EnableWindow(owner, FALSE);
    HWND window = CreateWindowExW(
        WS_EX_APPWINDOW, kClassName, L"TOLVEK \u2014 Controles", WS_CLIPCHILDREN | kEditorStyle, CW_USEDEFAULT,
        CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, nullptr);
    if (!window) {
        EnableWindow(owner, TRUE);
        return;
    }
    SetDarkCaption(window);
    ShowWindow(window, SW_SHOW);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// Translates the Windows message for the capture logic and shows the outcome. False means the key
// was not taken, which includes the case of no open editor.
bool FilterCaptureKey(const MSG& message) {
    ControlsEditor& e = Editor();
    if (!e.window) return false;
    KeyMessage key;
    key.message = message.message;
    key.virtualKey = static_cast<uint32_t>(message.wParam);
    key.lParam = static_cast<uint32_t>(message.lParam);
    // Focus may have moved to a list or button inside the editor, so messages to its children
    // count as well.
    key.toEditor = message.hwnd == e.window || IsChild(e.window, message.hwnd);
    if (!FilterCaptureKey(e.state, key)) return false;
    ShowCaptureState();
    return true;
}

}  // namespace launcher
