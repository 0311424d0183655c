// The controls editor inside the running launcher: its rows, key capture
// through the launcher's message loop, the lists, "Restaurar padrões", and
// what "Salvar", "Cancelar" and the close box leave in the three files.
#include <windows.h>
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "launcher/win/launcher_fonts.h"
#include "launcher_harness.h"

namespace launcher_test {
namespace {

constexpr int kControlsButton = 4;
enum EditorId { kPlayerList = 20, kDeviceList = 21, kRestore = 30, kCancel = 31, kSave = 32 };
enum Action { kUp, kDown, kLeft, kRight, kLp, kMp, kHp, kLk, kMk, kHk, kStart, kCoin, kPpp, kKkk };
constexpr int kKeyCell = 100, kPadCell = 200, kCaptureButton = 300;

const wchar_t kResting[] = L"Escolha uma a\u00E7\u00E3o. Entradas repetidas trocam de lugar no mesmo jogador.";

// The editor window of a running launcher, driven through posted messages.
class EditorWindow {
public:
    EditorWindow(const LauncherFolder& folder, HWND window) : folder_(folder), window_(window) {}
    HWND Window() const { return window_; }
    HWND Control(int id) const { return GetDlgItem(window_, id); }
    std::wstring Text(HWND control) const {
        wchar_t text[1024] = {};
        GetWindowTextW(control, text, 1024);
        return text;
    }
    std::wstring KeyCell(int action) const { return Text(Control(kKeyCell + action)); }
    int PadCell(int action) const {
        return static_cast<int>(SendMessageW(Control(kPadCell + action), CB_GETCURSEL, 0, 0));
    }
    // The status line: the static right above the note, below the last row.
    std::wstring Status() const { return Text(StatusLine()); }
    std::wstring PadStatus() const { return Text(StaticAt(87)); }
    HWND StatusLine() const { return StaticAt(576); }
    // The note under the status line.
    HWND Note() const { return StaticAt(627); }
    RECT ClientRectOf(HWND control) const {
        RECT r = {};
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    void Click(int id) const {
        HWND button = Control(id);
        PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        folder_.Settle();
    }
    void Select(int id, int index) const {
        HWND list = Control(id);
        SendMessageW(list, CB_SETCURSEL, index, 0);
        PostMessageW(window_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        folder_.Settle();
    }
    // A key press as the keyboard would send it to the focused window.
    void Press(WORD virtualKey, bool extended = false) const {
        const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
        const LPARAM flags = 1 | (scan << 16) | (extended ? (1u << 24) : 0);
        PostMessageW(window_, WM_KEYDOWN, virtualKey, flags);
        PostMessageW(window_, WM_KEYUP, virtualKey, flags | (1u << 30) | (1u << 31));
        folder_.Settle();
    }
    bool WaitUntilClosed() const {
        for (int i = 0; i < 100 && IsWindow(window_); ++i) Sleep(50);
        return !IsWindow(window_);
    }

private:
    HWND StaticAt(int top) const {
        for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(child, &r);
            POINT p = {r.left, r.top};
            ScreenToClient(window_, &p);
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            if (p.y == top && std::wstring(name) == L"Static") return child;
        }
        return nullptr;
    }

    const LauncherFolder& folder_;
    HWND window_;
};

HWND OpenEditor(LauncherFolder& folder) {
    folder.Click(kControlsButton);
    HWND editor = folder.WaitForWindow(L"TOLVEKControls", 15000);
    folder.Settle();
    return editor;
}

const wchar_t* const kTargets[] = {L"controles.ini", L"user\\jogo.ini", L"user\\treino.ini"};

// The height a static control needs for the text at that width, in the
// launcher's control font as this system makes it (a stand-in face may be wider).
int NeededHeight(const std::wstring& text, int width) {
    HDC dc = GetDC(nullptr);
    HFONT font = launcher::MakeFont(launcher::kControlFontSpec);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r = {0, 0, width, 0};
    DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return r.bottom - r.top;
}

// The editor's client height: the note's two lines of 48 pixels, taller by
// what a wider font needs beyond them.
int ExpectedClientHeight(const EditorWindow& editor) {
    const RECT note = editor.ClientRectOf(editor.Note());
    const int needed = NeededHeight(editor.Text(editor.Note()), note.right - note.left);
    return 742 + (needed > 48 ? needed - 48 : 0);
}

TEST(ControlsEditor, OpensOverADisabledMainWindowWithTheRowsOfTheFile) {
    ASSERT_NE(GetSystemMetrics(SM_CXSCREEN), 0);
    LauncherFolder folder;  // controles.ini: [keyboard1] up=Up only
    ASSERT_TRUE(folder.Start());
    HWND window = OpenEditor(folder);
    ASSERT_NE(window, nullptr);
    EditorWindow editor(folder, window);
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::wstring(title), L"TOLVEK \u2014 Controles");
    RECT client = {};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    ASSERT_NE(editor.Note(), nullptr);
    EXPECT_EQ(client.bottom, ExpectedClientHeight(editor));
    EXPECT_EQ(GetWindow(window, GW_OWNER), folder.Main());
    EXPECT_FALSE(IsWindowEnabled(folder.Main()));
    EXPECT_EQ(editor.Status(), kResting);
    EXPECT_EQ(editor.PadStatus(), L"Controle do jogador 1: n\u00E3o conectado (escolha os bot\u00F5es pela lista)");

    const std::vector<std::wstring> player1 = {L"Up", L"Down", L"Left", L"Right", L"A", L"S",         L"D",
                                               L"Z",  L"X",    L"C",    L"1",     L"5", L"Sem tecla", L"Sem tecla"};
    for (int a = 0; a < 14; ++a) {
        EXPECT_EQ(editor.KeyCell(a), player1[a]) << a;
        EXPECT_TRUE(IsWindowVisible(editor.Control(kKeyCell + a)));
        EXPECT_FALSE(IsWindowVisible(editor.Control(kPadCell + a)));
        EXPECT_TRUE(IsWindowVisible(editor.Control(kCaptureButton + a)));
    }
    // A file without [keyboard2] leaves player 2 without keys.
    editor.Select(kPlayerList, 1);
    for (int a = 0; a < 14; ++a) EXPECT_EQ(editor.KeyCell(a), L"Sem tecla") << a;
    // The gamepad view: lists in place of the key cells, the default controls.
    editor.Select(kDeviceList, 1);
    const std::vector<int> pads = {12, 13, 14, 15, 3, 4, 11, 1, 2, 28, 7, 5, 0, 0};
    for (int a = 0; a < 14; ++a) {
        EXPECT_EQ(editor.PadCell(a), pads[a]) << a;
        EXPECT_FALSE(IsWindowVisible(editor.Control(kKeyCell + a)));
        EXPECT_TRUE(IsWindowVisible(editor.Control(kPadCell + a)));
    }
    EXPECT_EQ(editor.PadStatus(), L"Controle do jogador 2: n\u00E3o conectado (escolha os bot\u00F5es pela lista)");
}

// Laid out from the measured text: the note holds all of its lines, between
// the status line and the buttons, which stay inside the window.
TEST(ControlsEditor, TheNoteHoldsItsTextAboveTheButtons) {
    ASSERT_NE(GetSystemMetrics(SM_CXSCREEN), 0);
    LauncherFolder folder;
    ASSERT_TRUE(folder.Start());
    HWND window = OpenEditor(folder);
    ASSERT_NE(window, nullptr);
    EditorWindow editor(folder, window);
    HWND noteControl = editor.Note();
    ASSERT_NE(noteControl, nullptr);
    const std::wstring text = editor.Text(noteControl);
    ASSERT_NE(text.find(L"Reinicie o jogo ap\u00F3s salvar."), std::wstring::npos) << "not the note";

    const RECT note = editor.ClientRectOf(noteControl);
    EXPECT_GE(note.bottom - note.top, NeededHeight(text, note.right - note.left)) << "the note is cut off";
    EXPECT_GE(note.top, editor.ClientRectOf(editor.StatusLine()).bottom) << "over the status line";
    RECT client = {};
    GetClientRect(window, &client);
    for (int id : {kRestore, kCancel, kSave}) {
        const RECT button = editor.ClientRectOf(editor.Control(id));
        EXPECT_GE(button.top, note.bottom) << id;
        EXPECT_LE(button.bottom, client.bottom) << id;
    }
}

TEST(ControlsEditor, KeyCaptureSwapsRefusesClearsAndSaves) {
    ASSERT_NE(GetSystemMetrics(SM_CXSCREEN), 0);
    LauncherFolder folder;
    WriteBytes(folder.File(L"controles.ini"), "; mine\n[keyboard1]\nup=Up\n\n[keyboard2]\nlp=Z\n");
    ASSERT_TRUE(folder.Start());
    HWND window = OpenEditor(folder);
    ASSERT_NE(window, nullptr);
    EditorWindow editor(folder, window);

    // "Soco fraco" takes Z from "Chute fraco", which gets A; player 2 also uses Z.
    editor.Click(kKeyCell + kLp);
    EXPECT_EQ(editor.Status(), L"Soco fraco: pressione uma tecla. Esc cancela; Delete remove a tecla.");
    editor.Press('Z');
    EXPECT_EQ(editor.KeyCell(kLp), L"Z");
    EXPECT_EQ(editor.KeyCell(kLk), L"A");
    EXPECT_EQ(editor.Status(), L"Aten\u00E7\u00E3o: o outro jogador tamb\u00E9m usa essa tecla.");

    // F1 is refused and the capture goes on; Escape ends it unchanged.
    editor.Click(kCaptureButton + kUp);
    editor.Press(VK_F1);
    EXPECT_EQ(editor.Status(), L"F1 e F11 s\u00E3o reservadas para o menu e tela cheia. Escolha outra tecla.");
    EXPECT_EQ(editor.KeyCell(kUp), L"Up");
    editor.Press(VK_ESCAPE);
    EXPECT_EQ(editor.Status(), kResting);
    editor.Press('Q');
    EXPECT_EQ(editor.KeyCell(kUp), L"Up") << "a key after Escape was captured";

    // Delete clears one action; the keypad Enter is told from Return.
    editor.Click(kKeyCell + kDown);
    editor.Press(VK_DELETE);
    EXPECT_EQ(editor.KeyCell(kDown), L"Sem tecla");
    editor.Click(kKeyCell + kStart);
    editor.Press(VK_RETURN, true);
    EXPECT_EQ(editor.KeyCell(kStart), L"Keypad Enter");
    EXPECT_EQ(editor.KeyCell(kDown), L"Sem tecla");

    editor.Click(kSave);
    ASSERT_TRUE(editor.WaitUntilClosed());
    folder.Settle();
    EXPECT_TRUE(IsWindowEnabled(folder.Main()));
    EXPECT_TRUE(folder.MessageBoxes().empty());
    for (const wchar_t* target : kTargets) {
        const std::wstring file = folder.File(target);
        EXPECT_EQ(ReadIni(file, L"keyboard1", L"lp"), L"Z") << target;
        EXPECT_EQ(ReadIni(file, L"keyboard1", L"lk"), L"A") << target;
        EXPECT_EQ(ReadIni(file, L"keyboard1", L"down"), L"none") << target;
        EXPECT_EQ(ReadIni(file, L"keyboard1", L"start"), L"Keypad Enter") << target;
        EXPECT_EQ(ReadIni(file, L"keyboard1", L"up"), L"Up") << target;
        EXPECT_EQ(ReadIni(file, L"keyboard2", L"lp"), L"Z") << target;
        EXPECT_EQ(ReadIni(file, L"gamepad1", L"hk"), L"righttrigger") << target;
    }
    EXPECT_EQ(ReadBytes(folder.File(L"controles.ini")).rfind("; mine\n[keyboard1]\nup=Up\n", 0), 0u);
}

TEST(ControlsEditor, PadListsSwapAndRestoreTouchesOnlyTheShownPlayerAndDevice) {
    ASSERT_NE(GetSystemMetrics(SM_CXSCREEN), 0);
    LauncherFolder folder;
    DeleteFileW(folder.File(L"controles.ini").c_str());  // the factory table
    ASSERT_TRUE(folder.Start());
    HWND window = OpenEditor(folder);
    ASSERT_NE(window, nullptr);
    EditorWindow editor(folder, window);

    editor.Select(kPlayerList, 1);
    const std::vector<std::wstring> player2 = {L"I", L"K", L"J", L"L", L"R", L"T",         L"Y",
                                               L"F", L"G", L"H", L"2", L"6", L"Sem tecla", L"Sem tecla"};
    for (int a = 0; a < 14; ++a) EXPECT_EQ(editor.KeyCell(a), player2[a]) << a;
    editor.Click(kKeyCell + kUp);
    editor.Press('W');
    EXPECT_EQ(editor.KeyCell(kUp), L"W");

    // Player 2's pad: "Inferior" (index 1) for "Cima" swaps with "Chute fraco".
    editor.Select(kDeviceList, 1);
    editor.Select(kPadCell + kUp, 1);
    EXPECT_EQ(editor.PadCell(kUp), 1);
    EXPECT_EQ(editor.PadCell(kLk), 12);
    // "Sem botão" swaps nothing.
    editor.Select(kPadCell + kMk, 0);
    EXPECT_EQ(editor.PadCell(kMk), 0);
    EXPECT_EQ(editor.PadCell(kLk), 12);

    // Restore player 2's pad: the key W stays, and so does all of player 1.
    editor.Click(kRestore);
    EXPECT_EQ(editor.PadCell(kUp), 12);
    EXPECT_EQ(editor.PadCell(kLk), 1);
    EXPECT_EQ(editor.PadCell(kMk), 2);
    editor.Select(kDeviceList, 0);
    EXPECT_EQ(editor.KeyCell(kUp), L"W");

    editor.Select(kPlayerList, 0);
    editor.Select(kDeviceList, 1);
    editor.Select(kPadCell + kLp, 28);  // the right trigger, which "Chute forte" had
    editor.Select(kPlayerList, 1);
    editor.Click(kRestore);
    editor.Click(kSave);
    ASSERT_TRUE(editor.WaitUntilClosed());
    for (const wchar_t* target : kTargets) {
        const std::wstring file = folder.File(target);
        EXPECT_EQ(ReadIni(file, L"keyboard2", L"up"), L"W") << target;
        EXPECT_EQ(ReadIni(file, L"gamepad2", L"up"), L"dpup") << target;
        EXPECT_EQ(ReadIni(file, L"gamepad1", L"lp"), L"righttrigger") << target;
        EXPECT_EQ(ReadIni(file, L"gamepad1", L"hk"), L"x") << target;
    }
}

TEST(ControlsEditor, CloseBoxAndCancelLeaveTheFilesAlone) {
    ASSERT_NE(GetSystemMetrics(SM_CXSCREEN), 0);
    LauncherFolder folder;
    const std::string before = ReadBytes(folder.File(L"controles.ini"));
    ASSERT_TRUE(folder.Start(L"--controls"));
    HWND window = folder.WaitForWindow(L"TOLVEKControls", 15000);
    ASSERT_NE(window, nullptr) << "--controls opened no editor";
    EditorWindow editor(folder, window);
    editor.Click(kKeyCell + kLp);
    editor.Press('Q');
    ASSERT_EQ(editor.KeyCell(kLp), L"Q");
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(editor.WaitUntilClosed());
    folder.Settle();
    EXPECT_TRUE(IsWindowEnabled(folder.Main()));

    // Opened again, the edit is gone; "Cancelar" drops the next one too.
    HWND again = OpenEditor(folder);
    ASSERT_NE(again, nullptr);
    EditorWindow second(folder, again);
    EXPECT_EQ(second.KeyCell(kLp), L"A");
    second.Click(kKeyCell + kLp);
    second.Press('Q');
    second.Click(kCancel);
    ASSERT_TRUE(second.WaitUntilClosed());
    EXPECT_EQ(ReadBytes(folder.File(L"controles.ini")), before);
    EXPECT_EQ(GetFileAttributesW(folder.File(L"user\\jogo.ini").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(folder.File(L"user\\treino.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Whether the process that owns the window has the module loaded.
bool HasModule(HWND window, const wchar_t* name) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32W module = {};
    module.dwSize = sizeof(module);
    bool found = false;
    for (BOOL more = Module32FirstW(snapshot, &module); more && !found; more = Module32NextW(snapshot, &module))
        found = _wcsicmp(module.szModule, name) == 0;
    CloseHandle(snapshot);
    return found;
}

// SDL loads XInput for the pads and unloads it when the editor closes; wine's
// XInput can then still be finishing its device thread, which crashed the
// launcher now and then. XInput stays loaded across every close.
TEST(ControlsEditor, ClosingKeepsXInputLoaded) {
    ASSERT_NE(GetSystemMetrics(SM_CXSCREEN), 0);
    LauncherFolder folder;
    ASSERT_TRUE(folder.Start(L"--controls"));
    for (int round = 0; round < 2; ++round) {
        HWND window = round == 0 ? folder.WaitForWindow(L"TOLVEKControls", 15000) : OpenEditor(folder);
        ASSERT_NE(window, nullptr) << round;
        ASSERT_TRUE(HasModule(folder.Main(), L"XInput1_4.dll")) << "the editor's pads did not load XInput";
        EditorWindow editor(folder, window);
        if (round == 0) {
            PostMessageW(window, WM_CLOSE, 0, 0);
        } else {
            editor.Click(kCancel);
        }
        ASSERT_TRUE(editor.WaitUntilClosed()) << round;
        folder.Settle();
        EXPECT_TRUE(IsWindowEnabled(folder.Main())) << round;
        EXPECT_TRUE(HasModule(folder.Main(), L"XInput1_4.dll")) << "unloaded by close " << round;
    }
}

TEST(ControlsEditor, FailedSaveKeepsTheEditorAndTheFiles) {
    ASSERT_NE(GetSystemMetrics(SM_CXSCREEN), 0);
    LauncherFolder folder;
    const std::string before = ReadBytes(folder.File(L"controles.ini"));
    // A folder where treino.ini should be: its replacement fails last.
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"user\\treino.ini").c_str(), nullptr));
    ASSERT_TRUE(folder.Start());
    HWND window = OpenEditor(folder);
    ASSERT_NE(window, nullptr);
    EditorWindow editor(folder, window);
    editor.Click(kKeyCell + kLp);
    editor.Press('Q');
    editor.Click(kSave);
    const auto boxes = folder.WaitForMessageBoxes(1, 10000);
    ASSERT_EQ(boxes.size(), 1u);
    wchar_t caption[32] = {};
    GetWindowTextW(boxes[0], caption, 32);
    EXPECT_EQ(std::wstring(caption), L"Controles");
    EXPECT_EQ(GetWindow(boxes[0], GW_OWNER), window);
    PostMessageW(boxes[0], WM_COMMAND, IDOK, 0);
    folder.Settle();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(editor.KeyCell(kLp), L"Q") << "the edits were lost";
    EXPECT_EQ(ReadBytes(folder.File(L"controles.ini")), before);
    EXPECT_EQ(GetFileAttributesW(folder.File(L"user\\jogo.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace launcher_test
