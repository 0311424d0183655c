// Keys on the menu's rows: wrapping cursor, slot, speed, options, pages, and
// the results handed to the Port.
#include <cstdio>

#include "tests/frontend/frontend_temp.h"
#include "tests/menu/menu_fixture.h"

namespace menu_test {
namespace {

class MenuKeys : public MenuTest {
protected:
    Menu menu;
    MenuModel& m = menu.model;
    void OpenOn(const std::string& row) {
        menu.Open(true);
        m.cursor = RowOf(m, row);
    }
};

TEST_F(MenuKeys, CursorWrapsAndMovesBeforeSelecting) {
    BuildsFeatures();
    menu.Open(true);
    const int32_t n = int32_t(m.rows.size());
    m.cursor = 0;
    menu.HandleKeys(kMenuUp);
    EXPECT_EQ(m.cursor, n - 1);
    menu.HandleKeys(kMenuDown);
    EXPECT_EQ(m.cursor, 0);
    menu.HandleKeys(kMenuUp | kMenuDown);
    EXPECT_EQ(m.cursor, 0);
    // Up with Select: Resume is the last row, reached from the first and chosen.
    EXPECT_EQ(menu.HandleKeys(kMenuUp | kMenuSelect), MenuResult::None);
    EXPECT_FALSE(menu.IsOpen());
    // Closed: nothing changes.
    m.cursor = 2;
    EXPECT_EQ(menu.HandleKeys(kMenuDown | kMenuSelect), MenuResult::None);
    EXPECT_EQ(m.cursor, 2);
}

TEST_F(MenuKeys, SlotSpeedAndSoundRows) {
    BuildsFeatures();
    OpenOn("Slot");
    menu.HandleKeys(kMenuLeft);
    EXPECT_EQ(m.slot, 9);
    menu.HandleKeys(kMenuRight);
    EXPECT_EQ(m.slot, 1);
    m.slot = 9;
    menu.HandleKeys(kMenuSelect);
    EXPECT_EQ(m.slot, 1);

    m.cursor = RowOf(m, "Speed");
    m.speedIndex = 3;
    menu.HandleKeys(kMenuRight);
    EXPECT_EQ(m.speedIndex, 3);
    menu.HandleKeys(kMenuSelect);
    EXPECT_EQ(m.speedIndex, 0);
    menu.HandleKeys(kMenuLeft);
    EXPECT_EQ(m.speedIndex, 0);
    EXPECT_TRUE(menu.IsOpen());  // Left on the first page does not go back

    m.cursor = RowOf(m, "Sound");
    menu.HandleKeys(kMenuRight);
    EXPECT_EQ(menu.muted, 1);
    menu.HandleKeys(kMenuLeft);
    EXPECT_EQ(menu.muted, 0);
}

TEST_F(MenuKeys, OptionsWithChoicesAndSwitches) {
    BuildsFeatures();
    menu.Open(true);
    m.cursor = RowOf(m, "Link:Game");
    menu.HandleKeys(kMenuRight);  // Right on a link enters it
    ASSERT_EQ(m.page, "Game");
    m.cursor = RowOf(m, "Option:Run-ahead");  // "Off", "1 frame", "2 frames"
    SetFeature("run_ahead", 2);
    menu.HandleKeys(kMenuRight);
    EXPECT_EQ(RawFeatureValue("run_ahead"), 2);
    menu.HandleKeys(kMenuSelect);
    EXPECT_EQ(RawFeatureValue("run_ahead"), 0);
    SetFeature("run_ahead", 2);
    menu.HandleKeys(kMenuLeft);
    EXPECT_EQ(RawFeatureValue("run_ahead"), 1);

    m.cursor = RowOf(m, "Option:Arcade timing");  // a switch
    SetFeature("arcade_timing", 1);
    menu.HandleKeys(kMenuSelect);
    EXPECT_EQ(RawFeatureValue("arcade_timing"), 0);
    menu.HandleKeys(kMenuRight);
    EXPECT_EQ(RawFeatureValue("arcade_timing"), 0);
    EXPECT_EQ(m.page, "Game");
    menu.HandleKeys(kMenuLeft);  // a switch lets Left go back
    EXPECT_EQ(m.page, "");
    EXPECT_EQ(m.cursor, RowOf(m, "Link:Game"));

    // Without a writer nothing changes.
    m.writeValue = nullptr;
    m.EnterPage("Game");
    m.cursor = RowOf(m, "Option:Run-ahead");
    menu.HandleKeys(kMenuSelect);
    EXPECT_EQ(RawFeatureValue("run_ahead"), 1);
    // Without a reader every value reads 0.
    m.readValue = nullptr;
    EXPECT_EQ(m.ReadOption(0), 0);
}

// A change the settings file cannot take is kept for the run, and the status
// line shows what was said: the file and the reason.
TEST_F(MenuKeys, AFailedSettingsWriteIsShownInTheStatus) {
    BuildsFeatures();
    const std::string plain = ::testing::TempDir() + "menu-keys-plain-file";
    std::FILE* file = std::fopen(plain.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("x", file);
    std::fclose(file);
    const std::string path = plain + "/settings.ini";  // in a folder that is a file
    LoadFeatureValues(path, "");
    OpenOn("Link:Game");
    menu.HandleKeys(kMenuSelect);
    m.cursor = RowOf(m, "Option:Run-ahead");

    ::testing::internal::CaptureStderr();
    menu.HandleKeys(kMenuRight);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(m.status, port::test::CannotWriteThroughAFile(path));
    EXPECT_EQ(said, m.status + "\n");
    EXPECT_EQ(RawFeatureValue("run_ahead"), 1);
    EXPECT_TRUE(menu.IsOpen());

    LoadFeatureValues("", "");
    std::remove(plain.c_str());
}

TEST_F(MenuKeys, BackClosesTheFirstPageAndLeavesAFeaturePage) {
    BuildsFeatures();
    OpenOn("Link:Treino");
    menu.HandleKeys(kMenuSelect);
    EXPECT_EQ(m.page, "Treino");
    menu.HandleKeys(kMenuBack | kMenuDown);
    EXPECT_EQ(m.page, "");
    EXPECT_TRUE(menu.IsOpen());
    EXPECT_EQ(m.cursor, RowOf(m, "Link:Treino"));
    EXPECT_EQ(menu.HandleKeys(kMenuBack), MenuResult::None);
    EXPECT_FALSE(menu.IsOpen());
}

TEST_F(MenuKeys, SelectGivesTheRowsResults) {
    BuildsFeatures();
    AddCommand("first", "");
    AddCommand("second", "");
    const struct {
        const char* row;
        MenuResult result;
    } table[] = {
        {"SaveState", MenuResult::SaveState},
        {"LoadState", MenuResult::LoadState},
        {"Action:Insert coin", MenuResult::InsertCoin},
        {"Action:Player 2 joins", MenuResult::PlayerTwoStart},
        {"Action:Test menu", MenuResult::TestSwitch},
        {"Action:Reset", MenuResult::Reset},
        {"Quit", MenuResult::Quit},
        {"Command:second", MenuResult::FeatureCommand},
    };
    for (auto c : table) {
        OpenOn(c.row);
        EXPECT_EQ(menu.HandleKeys(kMenuSelect), c.result) << c.row;
    }
    EXPECT_EQ(menu.chosenCommand, 1u);
}

TEST_F(MenuKeys, PadWordsBecomeKeysAndAnyPressClearsTheStatus) {
    BuildsFeatures();
    OpenOn("Slot");
    m.status = "Nothing is kept in slot 4.";
    EXPECT_EQ(menu.HandlePad(0x800), MenuResult::None);  // the coin bit: no key
    EXPECT_TRUE(m.status.empty());
    EXPECT_EQ(m.cursor, RowOf(m, "Slot"));
    menu.HandlePad(0x1);
    EXPECT_EQ(m.slot, 2);
    menu.HandlePad(0x2);
    EXPECT_EQ(m.slot, 1);
    menu.HandlePad(0x4);
    EXPECT_EQ(m.cursor, RowOf(m, "Slot") + 1);
    menu.HandlePad(0x8);
    EXPECT_EQ(m.cursor, RowOf(m, "Slot"));
    m.cursor = RowOf(m, "LoadState");
    EXPECT_EQ(menu.HandlePad(0x400), MenuResult::LoadState);  // Start alone selects
    EXPECT_EQ(menu.HandlePad(0x200), MenuResult::LoadState);  // as does any attack button
}

}  // namespace
}  // namespace menu_test
