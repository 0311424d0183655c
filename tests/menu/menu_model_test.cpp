// The menu's pages and rows built from the registry, and the state kept
// across openings.
#include "tests/menu/menu_fixture.h"

namespace menu_test {
namespace {

using Rows = std::vector<std::string>;

TEST_F(MenuTest, FirstPageOfTheseBuildsAndTheirFeaturePages) {
    BuildsFeatures();
    Menu menu;
    menu.Open(true);
    EXPECT_EQ(Names(menu.model), (Rows{"SaveState", "LoadState", "Slot", "--Link:Treino", "Link:Game", "Link:Display",
                                       "Speed", "Sound", "Action:Insert coin", "Action:Player 2 joins",
                                       "Action:Test menu", "--Action:Reset", "Quit", "Resume"}));
    EXPECT_TRUE(menu.IsOpen());
    menu.model.EnterPage("Display");
    EXPECT_EQ(Names(menu.model), (Rows{"Option:Scaling", "Option:Picture shape", "Option:Window size", "Back"}));

    // Without the state rows the first group's first row carries no divider.
    Menu plain;
    plain.Open(false);
    EXPECT_EQ(Names(plain.model).front(), "Link:Treino");
}

TEST_F(MenuTest, PagesCommandsAndLinksFollowTheRegistry) {
    AddPage("Top", "", 1);    // flagged for the first page, with content below
    AddPage("Empty", "", 1);  // flagged but nothing in it: no row
    AddPage("Child", "Top");
    AddPage("Deep", "Child");  // content two levels down only
    AddFeature("a", "Top");
    AddFeature("b", "Loose");
    AddFeature("c", "Child", {"x", "y"});
    AddFeature("d", "Loose");  // a second option of the same page: one link
    AddFeature("e", "Deep");
    AddCommand("free", "");
    AddCommand("topcmd", "Top");
    Menu menu;
    menu.Open(true);
    EXPECT_EQ(Names(menu.model), (Rows{"Link:Top", "--SaveState", "LoadState", "Slot", "--Command:free", "Link:Loose",
                                       "Speed", "Sound", "Action:Insert coin", "Action:Player 2 joins",
                                       "Action:Test menu", "--Action:Reset", "Quit", "Resume"}));
    EXPECT_FALSE(menu.model.PageHasContent("Empty"));
    EXPECT_TRUE(menu.model.PageHasContent("Child"));
    EXPECT_FALSE(menu.model.PageHasContent("Top2"));
    menu.model.EnterPage("Top");
    // The parent's commands, then its child pages, then its options.
    EXPECT_EQ(Names(menu.model), (Rows{"Command:topcmd", "Link:Child", "Option:a", "Back"}));
}

TEST_F(MenuTest, BackAndForthRestoresEveryCursor) {
    AddPage("Top", "");
    AddPage("Child", "Top");
    AddFeature("a", "Top");
    AddFeature("c", "Child");
    Menu menu;
    menu.Open(true);
    MenuModel& m = menu.model;
    const int32_t top = RowOf(m, "Link:Top");
    m.cursor = top;
    m.EnterPage("Top");
    m.cursor = RowOf(m, "Link:Child");
    const int32_t child = m.cursor;
    m.EnterPage("Child");
    EXPECT_EQ(m.cursorStack.size(), 2u);
    m.Back();
    EXPECT_EQ(m.page, "Top");
    EXPECT_EQ(m.cursor, child);
    m.Back();
    EXPECT_EQ(m.page, "");
    EXPECT_EQ(m.cursor, top);
    EXPECT_TRUE(m.cursorStack.empty());
}

TEST_F(MenuTest, StateSurvivesReopeningAndEmptyPagesAreGivenUp) {
    BuildsFeatures();
    Menu menu;
    menu.Open(true);
    MenuModel& m = menu.model;
    m.cursor = RowOf(m, "Resume");
    EXPECT_EQ(menu.HandleKeys(kMenuSelect), MenuResult::None);
    EXPECT_FALSE(menu.IsOpen());
    m.status = "left over";
    menu.Open(true);
    EXPECT_EQ(m.cursor, RowOf(m, "Resume"));
    EXPECT_TRUE(m.status.empty());

    // A page that lost its content falls back to the first page's cursor.
    m.cursor = RowOf(m, "Link:Game");
    m.EnterPage("Game");
    m.cursor = 5;
    ClearFeaturesForTest();
    RegisterTrainingFeatures();
    menu.Open(true);
    EXPECT_EQ(m.page, "");
    EXPECT_TRUE(m.cursorStack.empty());
    EXPECT_EQ(m.cursor, 4);  // where "Game" was, now a row further down the shorter page

    // A cursor past the rebuilt page's rows comes to its last row.
    m.cursor = 99;
    m.BuildRows();
    EXPECT_EQ(m.cursor, int32_t(m.rows.size()) - 1);
}

TEST_F(MenuTest, SpeedIndexIsClampedBeforeAndAfterOpening) {
    Menu menu;
    EXPECT_EQ(menu.model.speedNames.size(), 4u);
    menu.model.SetSpeedIndex(-1);
    EXPECT_EQ(menu.model.speedIndex, 0);
    menu.model.SetSpeedIndex(9);
    EXPECT_EQ(menu.model.speedIndex, 3);
    menu.SetSpeedDivisor(1);
    menu.SetSpeedDivisor(menu.SpeedDivisor() * 2);
    EXPECT_EQ(menu.SpeedDivisor(), 2);
    menu.SetSpeedDivisor(8);
    menu.SetSpeedDivisor(menu.SpeedDivisor() * 2);
    EXPECT_EQ(menu.SpeedDivisor(), 8);
    menu.SetSpeedDivisor(1);
    menu.SetSpeedDivisor(menu.SpeedDivisor() / 2);
    EXPECT_EQ(menu.SpeedDivisor(), 1);
    const struct {
        int32_t divisor, index;
    } table[] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {1000, 3}};
    for (auto c : table) {
        menu.SetSpeedDivisor(c.divisor);
        EXPECT_EQ(menu.model.speedIndex, c.index) << c.divisor;
    }
    menu.model.speedIndex = 7;  // out of the steps: full speed
    EXPECT_EQ(menu.SpeedDivisor(), 1);
}

}  // namespace
}  // namespace menu_test
