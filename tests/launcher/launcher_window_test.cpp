// The whole launcher in a virtual display: its window, its settings file and
// the games it starts (a stub that records its command line).
#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gif_writer.h"
#include "launcher/win/main_controls.h"
#include "launcher_harness.h"

namespace launcher_test {
namespace {

// The controls are found by the ids the launcher gives them.
using namespace launcher;  // NOLINT: the control ids

// COLORREF keeps red in its low byte, so the channels are printed one by one to read as rrggbb:
// RGB(222, 55, 62) gives "de373e". Six digits and the terminator fit the 16 characters.
std::string Hex(COLORREF c) {
    char text[16];
    wsprintfA(text, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// The colours are compared as text so that a failed check prints both in hex, next to the point's
// name and its client coordinates.
void ExpectPixel(const Screenshot& shot, int x, int y, COLORREF expected, const char* what) {
    EXPECT_EQ(Hex(shot.At(x, y)), Hex(expected)) << what << " at " << x << "," << y;
}

// The display must exist: these tests fail, never skip, without one.
void RequireDisplay() { ASSERT_NE(GetSystemMetrics(SM_CXSCREEN), 0); }

TEST(LauncherWindow, ClientSizeAndPaintedPixels) {
    RequireDisplay();
    LauncherFolder folder;
    ASSERT_TRUE(folder.Start());
    RECT client = {};
    // A client rectangle starts at 0,0, so right and bottom are the width and the height. The
    // pixel positions used below depend on this exact size.
    GetClientRect(folder.Main(), &client);
    EXPECT_EQ(client.right, 920);
    EXPECT_EQ(client.bottom, 710);
    wchar_t title[64] = {};
    GetWindowTextW(folder.Main(), title, 64);
    EXPECT_EQ(std::wstring(title), L"TOLVEK \u2014 Iniciar");

    const Screenshot shot = folder.CaptureClient();
    wchar_t shotPath[MAX_PATH] = {};
    // The call returns 0 when the variable is not set, so the picture is saved only on request and
    // the checks run either way.
    if (GetEnvironmentVariableW(L"TOLVEK_LAUNCHER_SHOT", shotPath, MAX_PATH)) shot.SaveBmp(shotPath);
    ExpectPixel(shot, 910, 5, RGB(20, 37, 59), "banner");
    ExpectPixel(shot, 433, 163, RGB(222, 55, 62), "rule");
    ExpectPixel(shot, 100, 163, RGB(255, 197, 71), "rule, left part");
    ExpectPixel(shot, 5, 700, RGB(12, 17, 29), "background");
    ExpectPixel(shot, 605, 193, RGB(22, 30, 47), "preview panel");
    // The two ends of the card have different colours, so one point is taken near each end.
    ExpectPixel(shot, 620, 430, RGB(61, 30, 44), "fight card, player 1");
    ExpectPixel(shot, 870, 430, RGB(22, 59, 79), "fight card, player 2");
    ExpectPixel(shot, 694, 353, RGB(12, 17, 29), "disc behind VS");
    ExpectPixel(shot, 400, 606, RGB(45, 57, 77), "separator");
    ExpectPixel(shot, 32, 474, RGB(255, 197, 71), "JOGAR, primary");
    ExpectPixel(shot, 220, 474, RGB(22, 30, 47), "Treino, secondary");
    ExpectPixel(shot, 212, 500, RGB(67, 81, 105), "Treino's frame");
}

// The title's second line and its red tag, whatever font stands in for the
// one asked for: the title is drawn, none of it lies at or right of the tag's
// leftmost corner (nothing of its last letter under the tag or peeping out
// above or below it), there is background just left of the tag in each of its
// rows, and the tag ends before the version column.
TEST(LauncherWindow, TheTitleEndsBeforeItsTag) {
    RequireDisplay();
    LauncherFolder folder;
    ASSERT_TRUE(folder.Start());
    const Screenshot shot = folder.CaptureClient();
    const COLORREF tag = RGB(222, 55, 62);
    // Three colours count as background. Any other pixel counts as ink, including the blended edge
    // of a letter, so even a faint overlap is found.
    auto ground = [](COLORREF c) { return c == RGB(12, 17, 29) || c == RGB(20, 37, 59) || c == RGB(29, 51, 74); };
    // The bottom row is exclusive: the tag is looked for in rows 102 to 135. The version column's
    // left edge, 638, is the limit for the title and the tag alike.
    const int tagTop = 102, tagBottom = 136, versionColumn = 638;
    int tagLeft = versionColumn;
    // The first pass finds the tag's left edge row by row, since it need not be the same in each
    // row, and keeps the smallest in tagLeft. The second pass needs that finished value.
    for (int y = tagTop; y < tagBottom; ++y) {
        int left = 26;
        while (left < versionColumn && shot.At(left, y) != tag) ++left;
        ASSERT_LT(left, versionColumn) << "no tag in row " << y;
        tagLeft = std::min(tagLeft, left);
        // The three pixels before the tag must be background in this very row, so a letter that
        // touches the tag's edge fails even where the edge lies right of tagLeft.
        for (int x = left - 3; x < left; ++x)
            EXPECT_TRUE(ground(shot.At(x, y))) << "the title runs under the tag at " << x << "," << y;
        // Starts at the last column of the 920 pixel client area. The assertion above has shown
        // that the row holds a tag pixel, so the scan stops.
        int right = 919;
        while (shot.At(right, y) != tag) --right;
        EXPECT_LT(right, versionColumn) << "the tag reaches the version column in row " << y;
    }
    int titleInk = 0;
    for (int y = 80; y < 155; ++y) {
        // Adds one for each pixel that is not background. Counting stops three pixels short of the
        // tag, where the next loop takes over.
        for (int x = 26; x < tagLeft - 3; ++x) titleInk += !ground(shot.At(x, y));
        const bool besideTag = y >= tagTop && y < tagBottom;
        // In the tag's rows only the three columns before tagLeft are looked at; above and below
        // them the search runs on to column 629, where a letter could show past the tag.
        // Tag-coloured pixels are allowed, and the break limits the output to one failure a row.
        for (int x = tagLeft - 3; x < (besideTag ? tagLeft : versionColumn - 8); ++x)
            if (!ground(shot.At(x, y)) && shot.At(x, y) != tag) {
                ADD_FAILURE() << "title at " << x << "," << y << ", right of the tag's corner at " << tagLeft;
                break;
            }
    }
    // A title that was not drawn at all would pass the checks above, so a minimum amount of ink is
    // required.
    EXPECT_GT(titleInk, 1000) << "no title";
}

TEST(LauncherWindow, PlayStartsTheGameWithTheQuotedArguments) {
    RequireDisplay();
    LauncherFolder folder;
    // Written before Start, so that the launcher finds these values when it opens. They must come
    // back below as the theme, brightness and contrast arguments.
    WriteBytes(folder.IniFile(), "[video]\ntheme=crt\nbrightness=-20\ncontrast=130\n");
    ASSERT_TRUE(folder.Start());
    folder.Click(kPlay);
    const auto launches = folder.WaitForLaunches(1, 15000);
    ASSERT_EQ(launches.size(), 1u);
    const std::wstring& f = folder.Path();
    // The whole list is compared, so order, count and the mix of slashes in the paths all matter.
    // The training test reads the same 23 places by index: 2 is the ROM, 18 the settings file, 20
    // the EEPROM file and 22 the features.
    const std::vector<std::wstring> expected = {
        f + L"\\tolvek-game.exe",
        L"--rom",
        f + L"\\user/roms/tolvek.zip",
        L"--cpu",
        L"native",
        L"--sound",
        L"z80",
        L"--theme",
        L"crt",
        L"--brightness",
        L"-20",
        L"--contrast",
        L"130",
        L"--renderer",
        L"sdl",
        L"--scale",
        L"3",
        L"--settings",
        f + L"\\user\\jogo.ini",
        L"--eeprom",
        f + L"\\user/board.eeprom",
        L"--features",
        L"-infinite_time,-refill_health",
    };
    EXPECT_EQ(launches[0].arguments, expected);
    EXPECT_EQ(launches[0].currentFolder, f);
    // Splitting the line into arguments drops the quotes, so the raw text is checked too. The 19
    // characters beside the folder are the opening quote, the 16 of \tolvek-game.exe, the closing
    // quote and the space.
    EXPECT_EQ(launches[0].commandLine.substr(0, f.size() + 19), L"\"" + f + L"\\tolvek-game.exe\" ");
    // The mode's settings file was seeded from controles.ini.
    EXPECT_EQ(ReadBytes(folder.File(L"user\\jogo.ini")), "[keyboard1]\nup=Up\n");
    EXPECT_TRUE(folder.MessageBoxes().empty());
}

// The second version changes the program, the ROM and the EEPROM file, and training changes the
// settings file and the features. Both are checked with a single launch.
TEST(LauncherWindow, VersionListRelabelsAndTrainingStartsTheOtherGame) {
    RequireDisplay();
    LauncherFolder folder;
    WriteBytes(folder.File(L"user\\roms\\tolvekb.zip"), "PK");
    WriteBytes(folder.File(L"user\\treino.ini"), "[keyboard1]\nup=W\n");
    ASSERT_TRUE(folder.Start());
    // Taken before the selection, as the reference for the two pixel comparisons below.
    const Screenshot asia = folder.CaptureClient();

    folder.SelectInList(kVersionList, 1);
    folder.Settle();
    EXPECT_EQ(ReadIni(folder.IniFile(), L"jogo", L"versao"), L"brasil");
    const Screenshot brasil = folder.CaptureClient();
    int labelChanges = 0;
    int titleChanges = 0;
    // The label's area must change by more than 50 pixels, while the title's area must stay the
    // same to the pixel. A selection that redrew the title differently would fail the second
    // count.
    for (int y = 50; y < 80; ++y)
        for (int x = 658; x < 888; ++x) labelChanges += asia.At(x, y) != brasil.At(x, y);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 560; ++x) titleChanges += asia.At(x, y) != brasil.At(x, y);
    EXPECT_GT(labelChanges, 50);
    EXPECT_EQ(titleChanges, 0);

    folder.Click(kTraining);
    const auto launches = folder.WaitForLaunches(1, 15000);
    ASSERT_EQ(launches.size(), 1u);
    const auto& args = launches[0].arguments;
    // Stops the test before the indexing below, which reaches up to args[22].
    ASSERT_EQ(args.size(), 23u);
    EXPECT_EQ(args[0], folder.Path() + L"\\tolvekb-game.exe");
    EXPECT_EQ(args[2], folder.Path() + L"\\user/roms/tolvekb.zip");
    EXPECT_EQ(args[18], folder.Path() + L"\\user\\treino.ini");
    EXPECT_EQ(args[20], folder.Path() + L"\\user/board-brasil.eeprom");
    // The same two features as in the play test, here without the leading minus signs.
    EXPECT_EQ(args[22], L"infinite_time,refill_health");
    // An existing settings file is never overwritten.
    EXPECT_EQ(ReadBytes(folder.File(L"user\\treino.ini")), "[keyboard1]\nup=W\n");
}

// The game's own error text must reach the player in a box that belongs to the main window, and a
// later good run must stay silent.
TEST(LauncherWindow, AGameThatEndsWithAnErrorHasItsMessageShown) {
    RequireDisplay();
    LauncherFolder folder;
    const std::string said =
        "Gorsefell Marrow 6 Vesper: this build cannot load the game's own ROM set: neither its file list nor its "
        "program cipher is known to it\n";
    // While this file exists the stub game fails with its text as the message. Removing it further
    // down makes the next run end well.
    WriteBytes(folder.File(L"fails.txt"), said);
    ASSERT_TRUE(folder.Start());
    folder.Click(kPlay);
    ASSERT_EQ(folder.WaitForLaunches(1, 15000).size(), 1u);
    const auto boxes = folder.WaitForMessageBoxes(1, 10000);
    ASSERT_EQ(boxes.size(), 1u);
    wchar_t text[1024] = {};
    GetDlgItemTextW(boxes[0], 0xFFFF, text, 1024);
    // The launcher puts its own sentence with the exit code first, then a blank line, then the
    // game's text. The newline that ends the game's text is not shown, hence the size minus one.
    EXPECT_EQ(std::wstring(text),
              L"O jogo terminou com um erro (c\u00F3digo 1).\n\n" + FromUtf8(said.substr(0, said.size() - 1)));
    EXPECT_EQ(GetWindow(boxes[0], GW_OWNER), folder.Main());
    // The box has to be gone before the second run, because the last check expects no box at all.
    PostMessageW(boxes[0], WM_COMMAND, IDOK, 0);
    folder.Settle();

    // A game that ends well says nothing.
    DeleteFileW(folder.File(L"fails.txt").c_str());
    folder.Click(kPlay);
    // The count includes the first run, so the second game is the one that makes it 2.
    ASSERT_EQ(folder.WaitForLaunches(2, 15000).size(), 2u);
    // A box that should not appear can only be ruled out after giving it time to appear.
    Sleep(1000);
    folder.Settle();
    EXPECT_TRUE(folder.MessageBoxes().empty());
}

TEST(LauncherWindow, EscapeStartsNothingAndEnterStartsOneGame) {
    RequireDisplay();
    LauncherFolder folder;
    ASSERT_TRUE(folder.Start());
    SetFocus(nullptr);
    // Escape goes to two buttons and to the window itself, as each could handle the key in its own
    // way.
    folder.Key(folder.Control(kPlay), VK_ESCAPE);
    folder.Key(folder.Main(), VK_ESCAPE);
    folder.Key(folder.Control(kChooseZip), VK_ESCAPE);
    folder.Settle();
    EXPECT_TRUE(folder.MessageBoxes().empty()) << "Escape opened a dialog";
    folder.Key(folder.Control(kPlay), VK_RETURN);
    const auto launches = folder.WaitForLaunches(1, 15000);
    folder.Settle();
    Sleep(1000);
    // This total covers the Escape keys as well: a game started by one of them would make it 2 or
    // more. The pause before it leaves time for a late second start.
    EXPECT_EQ(folder.Launches().size(), 1u);
    EXPECT_TRUE(folder.MessageBoxes().empty());
}

// Two clicks in quick succession must count as one start, yet the button must work again
// afterwards. The pause before the count gives a second game time to show up.
TEST(LauncherWindow, DoubleClickStartsOneGame) {
    RequireDisplay();
    LauncherFolder folder;
    ASSERT_TRUE(folder.Start());
    folder.DoubleClick(kPlay);
    ASSERT_EQ(folder.WaitForLaunches(1, 15000).size(), 1u);
    folder.Settle();
    Sleep(1000);
    EXPECT_EQ(folder.Launches().size(), 1u);
    // A second single click is a second, independent game.
    folder.Click(kPlay);
    EXPECT_EQ(folder.WaitForLaunches(2, 15000).size(), 2u);
}

TEST(LauncherWindow, EachSetterWritesLauncherIni) {
    RequireDisplay();
    LauncherFolder folder;
    // A comment and a section that the launcher has no use for. Both must survive all the writes
    // below.
    WriteBytes(folder.IniFile(), "; kept\n[outro]\nchave=valor\n");
    ASSERT_TRUE(folder.Start());
    const std::wstring ini = folder.IniFile();

    // Position 80 is stored as 30, and the reset below puts 0 at position 50: the stored
    // brightness is the position minus 50. No end of drag is sent, so the value has to be written
    // while the thumb still moves.
    folder.Slide(kBrightness, 80, {TB_THUMBTRACK});
    folder.Settle();
    EXPECT_EQ(ReadIni(ini, L"video", L"brightness"), L"30");
    EXPECT_EQ(ReadIni(ini, L"video", L"contrast"), L"100");
    folder.Slide(kContrast, 60, {TB_THUMBTRACK, TB_ENDTRACK});
    folder.Settle();
    EXPECT_EQ(ReadIni(ini, L"video", L"contrast"), L"60");
    wchar_t label[32] = {};
    // The label has no id here and is found as the window after the slider in z-order, so a
    // control placed between the two would break this check.
    GetWindowTextW(GetWindow(folder.Control(kContrast), GW_HWNDNEXT), label, 32);
    EXPECT_EQ(std::wstring(label), L"60 %");

    folder.Click(kResetImage);
    folder.Settle();
    EXPECT_EQ(ReadIni(ini, L"video", L"brightness"), L"0");
    EXPECT_EQ(ReadIni(ini, L"video", L"contrast"), L"100");
    // The reset must move the thumb as well as rewrite the file, or the slider would disagree with
    // the stored value.
    EXPECT_EQ(SendMessageW(folder.Control(kBrightness), TBM_GETPOS, 0, 0), 50);

    folder.SelectInList(kThemeList, 3);
    folder.Settle();
    EXPECT_EQ(ReadIni(ini, L"video", L"theme"), L"cabinet");

    folder.Click(kSoundsBox);
    folder.Settle();
    EXPECT_EQ(ReadIni(ini, L"interface", L"sounds"), L"0");

    folder.Slide(kVolume, 70, {TB_THUMBTRACK, TB_ENDTRACK});
    folder.Settle();
    EXPECT_EQ(ReadIni(ini, L"interface", L"volume"), L"70");

    folder.SelectInList(kVersionList, 1);
    folder.Settle();
    EXPECT_EQ(ReadIni(ini, L"jogo", L"versao"), L"brasil");
    // Going back must write the first version's name, not merely leave the second one's behind.
    folder.SelectInList(kVersionList, 0);
    folder.Settle();
    EXPECT_EQ(ReadIni(ini, L"jogo", L"versao"), L"asia");

    EXPECT_EQ(ReadIni(ini, L"outro", L"chave"), L"valor");
    // Searching backwards from position 0 can match only at the very start, so the comment must
    // still be the first thing in the file.
    EXPECT_EQ(ReadBytes(ini).rfind("; kept", 0), 0u) << ReadBytes(ini);
    EXPECT_TRUE(folder.MessageBoxes().empty());
}

TEST(LauncherWindow, SliderWriteFailureIsReportedOncePerDrag) {
    RequireDisplay();
    LauncherFolder folder;
    // A folder where the file should be: every write fails.
    ASSERT_TRUE(CreateDirectoryW(folder.IniFile().c_str(), nullptr));
    ASSERT_TRUE(folder.Start());
    // One drag with five notifications, several of which could fail on their own. Together they
    // may raise one box.
    folder.Slide(kBrightness, 70, {TB_THUMBTRACK, TB_THUMBTRACK, TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK});
    auto boxes = folder.WaitForMessageBoxes(1, 10000);
    ASSERT_EQ(boxes.size(), 1u);
    wchar_t caption[32] = {};
    GetWindowTextW(boxes[0], caption, 32);
    EXPECT_EQ(std::wstring(caption), L"Imagem");
    // The box stays open during this wait, so a second one raised beside it would be counted. The
    // wait after closing it catches a report that was held back until then.
    Sleep(1000);
    EXPECT_EQ(folder.MessageBoxes().size(), 1u);
    PostMessageW(boxes[0], WM_COMMAND, IDOK, 0);
    folder.Settle();
    Sleep(500);
    EXPECT_TRUE(folder.MessageBoxes().empty()) << "reported more than once";
}

TEST(LauncherWindow, RomPathOutsideTheAnsiCodePage) {
    RequireDisplay();
    LauncherFolder folder;
    // The Japanese letters and the last letter are not in the Western European code page 1252, so
    // a conversion to it anywhere on the way would lose them.
    const std::wstring romFolder = folder.File(L"Jo\u00E3o \u00C1rea \u65E5\u672C \u0151");
    ASSERT_TRUE(CreateDirectoryW(romFolder.c_str(), nullptr));
    const std::wstring rom = romFolder + L"\\jogo \u00E7.zip";
    WriteBytes(rom, "PK");
    // launcher.ini in UTF-8, as the game programs read it.
    const std::wstring relative = L"Jo\u00E3o \u00C1rea \u65E5\u672C \u0151\\jogo \u00E7.zip";
    // The path is stored relative to the launcher's folder. The edit field and the game's argument
    // must both show it in full.
    WriteBytes(folder.IniFile(), "[roms]\nasia=" + ToUtf8(relative) + "\n");
    ASSERT_TRUE(folder.Start());
    wchar_t shown[1024] = {};
    // WM_GETTEXT is sent because GetWindowText cannot read an edit control that belongs to another
    // process. The size counts the terminator.
    SendMessageW(FindWindowExW(folder.Main(), nullptr, L"Edit", nullptr), WM_GETTEXT, 1024,
                 reinterpret_cast<LPARAM>(shown));
    EXPECT_EQ(std::wstring(shown), rom) << ReadBytes(folder.IniFile());
    folder.Click(kPlay);
    const auto launches = folder.WaitForLaunches(1, 15000);
    ASSERT_EQ(launches.size(), 1u);
    ASSERT_EQ(launches[0].arguments.size(), 23u);
    EXPECT_EQ(launches[0].arguments[2], rom);
}

TEST(LauncherWindow, PreviewPlaysFromTheVersionFolderAndPausesForALaunch) {
    RequireDisplay();
    LauncherFolder folder;
    ASSERT_TRUE(CreateDirectoryW(folder.File(L"user\\previews").c_str(), nullptr));
    // A red and a blue frame, 20 x 15.
    Gif gif;
    gif.width = 20;
    gif.height = 15;
    gif.palette[1] = 0xFF0000;
    gif.palette[2] = 0x0000FF;
    // 300 indices fill the 20 x 15 picture with one colour, so scaling cannot change the middle.
    // The delay of 10 is in hundredths of a second.
    gif.frames.push_back({std::vector<uint8_t>(300, 1), 10});
    gif.frames.push_back({std::vector<uint8_t>(300, 2), 10});
    // The extension is in capitals, so the search must ignore case.
    WriteBytes(folder.File(L"user\\previews\\luta.GIF"), EncodeGif(gif));
    ASSERT_TRUE(folder.Start());
    HWND pause = folder.Control(kPauseButton);
    wchar_t text[64] = {};
    GetWindowTextW(pause, text, 64);
    EXPECT_EQ(std::wstring(text), L"Pausar pr\u00E9via");
    EXPECT_TRUE(IsWindowEnabled(pause));
    const Screenshot shot = folder.CaptureClient();
    ExpectPixel(shot, 615, 247, RGB(0, 0, 0), "picture frame");
    const COLORREF middle = shot.At(746, 345);
    // The animation is running, so the capture may show either frame.
    EXPECT_TRUE(middle == RGB(255, 0, 0) || middle == RGB(0, 0, 255)) << Hex(middle);

    // The label names what the next click will do: "Pausar" while the preview plays, "Retomar"
    // while it is paused.
    folder.Click(kPauseButton);
    folder.Settle();
    GetWindowTextW(pause, text, 64);
    EXPECT_EQ(std::wstring(text), L"Retomar pr\u00E9via");
    folder.Click(kPauseButton);
    folder.Settle();
    GetWindowTextW(pause, text, 64);
    EXPECT_EQ(std::wstring(text), L"Pausar pr\u00E9via");

    folder.Click(kPlay);
    ASSERT_EQ(folder.WaitForLaunches(1, 15000).size(), 1u);
    folder.Settle();
    GetWindowTextW(pause, text, 64);
    // Nobody clicked the pause button this time. The label shows that starting the game paused the
    // preview.
    EXPECT_EQ(std::wstring(text), L"Retomar pr\u00E9via");

    // The other version has no previews.
    folder.SelectInList(kVersionList, 1);
    folder.Settle();
    GetWindowTextW(pause, text, 64);
    EXPECT_EQ(std::wstring(text), L"Pr\u00E9via n\u00E3o preparada");
    EXPECT_FALSE(IsWindowEnabled(pause));
}

TEST(LauncherResources, IconAndManifest) {
    // Loading as a data file gives access to the resources without running any of the program's
    // code.
    HMODULE exe = LoadLibraryExW(FromUnixPath(TOLVEK_LAUNCHER_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);
    EXPECT_NE(FindResourceW(exe, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
    HRSRC manifest = FindResourceW(exe, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    const char* text = static_cast<const char*>(LockResource(LoadResource(exe, manifest)));
    // Resource data has no terminator, so its length comes from SizeofResource. The copy is needed
    // because the pointer leads into the loaded file.
    const std::string xml(text, SizeofResource(exe, manifest));
    EXPECT_NE(xml.find("<activeCodePage"), std::string::npos);
    // The tag's start and end are searched for separately, so attributes may stand between them.
    // This setting makes UTF-8 the process's ANSI code page.
    EXPECT_NE(xml.find(">UTF-8</activeCodePage>"), std::string::npos);
    EXPECT_NE(xml.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(xml.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    FreeLibrary(exe);
}

}  // namespace
}  // namespace launcher_test
