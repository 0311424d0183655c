// Menu drawing: the layout figures, the texts of each row and what is drawn.
#include <cmath>

#include "port/menu/canvas.h"
#include "port/menu/menu_draw.h"
#include "tests/menu/menu_fixture.h"

namespace menu_test {
namespace {

// A test registers its features before opening the menu or entering a page, then compares what
// LayoutMenu, DescribeRow and DrawMenu give for the model.
class MenuDraw : public MenuTest {
protected:
    Menu menu;
    // Refers to the model inside menu, so menu must stay declared above it.
    MenuModel& m = menu.model;
};

TEST_F(MenuDraw, FirstPageLayoutOnTheSnapshotAndOnThePicture) {
    BuildsFeatures();
    menu.Open(true);
    ASSERT_EQ(m.rows.size(), 14u);
    const MenuLayout big = LayoutMenu(m, 896, 672);
    EXPECT_EQ(big.unit, 2);
    EXPECT_NEAR(big.panelWidth, 806.4, 1e-3);
    // A character is 6 units wide, 12 pixels at unit 2, so 64 columns mean an inner width from 768
    // up to just under 780 pixels.
    EXPECT_EQ(port::WrapColumns(std::string(64 * 2, 'x'), big.unit, big.innerWidth), 64u);
    EXPECT_EQ(big.footerLines, 1);
    EXPECT_EQ(big.helpLines, 4);  // the Speed row's help
    EXPECT_EQ(big.dividers, 2);
    EXPECT_EQ(big.room, 218);
    EXPECT_EQ(big.shownRows, 14);
    // The room is counted in units and the row height in pixels: 218 units over 14 rows, times 2
    // pixels a unit, is about 31.14.
    EXPECT_NEAR(big.rowHeight, 218.0 / 14 * 2, 1e-3);
    EXPECT_NEAR(big.panelHeight, 672, 1e-3);

    const MenuLayout small = LayoutMenu(m, 384, 224);
    EXPECT_EQ(small.unit, 1);
    EXPECT_EQ(port::WrapColumns(std::string(100, 'x'), small.unit, small.innerWidth), 54u);
    EXPECT_EQ(small.footerLines, 2);
    EXPECT_EQ(small.helpLines, 4);
    EXPECT_EQ(small.room, 96);
    EXPECT_EQ(small.shownRows, 6);
    // The selected row stays in the middle until the last row is shown.
    const int32_t firsts[14] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8};
    // With 6 of 14 rows shown, the first row is the cursor less 3, kept within 0 and 8: cursor 4
    // gives 1, cursor 11 gives 8, and 12 and 13 stay at 8.
    for (int32_t c = 0; c < 14; ++c) {
        m.cursor = c;
        EXPECT_EQ(LayoutMenu(m, 384, 224).firstRow, firsts[c]) << c;
    }
}

TEST_F(MenuDraw, NoTwoRowsOfAPageShareTheirShownName) {
    Registry().songCount = 3;  // a game with a song table: the custom soundtrack's page is there
    BuildsFeatures();
    menu.Open(true);
    std::vector<std::string> pages{""};
    // The names are collected before any page is entered, because entering one changes the rows
    // being walked here. The empty name stands for the first page, which is already open.
    for (const MenuRow& row : m.rows)
        if (row.kind == MenuRowKind::PageLink) pages.push_back(row.page);
    ASSERT_GE(pages.size(), 5u);  // Treino, Game, Display and the soundtrack's page
    for (const std::string& page : pages) {
        if (!page.empty()) m.EnterPage(page);
        std::vector<std::string> shown;
        for (const MenuRow& row : m.rows) shown.push_back(DescribeRow(m, row).label);
        // Comparing each row only with those after it checks every pair once.
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_NE(shown[i], shown[j]) << "page \"" << page << "\", rows " << i << " and " << j;
        if (!page.empty()) menu.Open(true);
    }
}

TEST_F(MenuDraw, RowTexts) {
    BuildsFeatures();
    AddPage("Recorded", "");
    AddFeature("rec", "Recorded");
    AddFeature("loose1", "Loose");
    AddFeature("loose2", "Loose");
    menu.Open(true);
    // Looks the row up again on each call, so it follows later value changes and the move to
    // another page.
    auto describe = [&](const std::string& row) { return DescribeRow(m, m.rows[size_t(RowOf(m, row))]); };

    EXPECT_EQ(describe("Link:Loose").value, ">");
    EXPECT_EQ(describe("Link:Loose").valueColour, kMenuQuiet);
    EXPECT_EQ(describe("Link:Loose").help, "The page of Loose choices.");
    SetFeature("loose1", 1);
    SetFeature("loose2", 1);
    SetFeature("rec", 1);
    // Both Loose features are nonzero, hence the count of 2; that page has no record of its own,
    // unlike Recorded.
    EXPECT_EQ(describe("Link:Loose").value, "2 on  >");
    EXPECT_EQ(describe("Link:Loose").valueColour, kMenuGreen);
    EXPECT_EQ(describe("Link:Recorded").value, ">");  // a page with a record shows no count

    EXPECT_EQ(describe("Speed").valueColour, kMenuQuiet);
    m.speedIndex = 2;
    EXPECT_EQ(describe("Speed").value, "1/4");
    EXPECT_EQ(describe("Speed").valueColour, kMenuGreen);
    m.slot = 7;
    EXPECT_EQ(describe("Slot").value, "7");
    menu.muted = 1;
    EXPECT_EQ(describe("Sound").value, "Muted");
    EXPECT_EQ(describe("Sound").valueColour, kMenuGreen);

    m.EnterPage("Game");
    SetFeature("arcade_timing", 1);
    // 7 is past the last of the three choices, and the row shows the last one, "2 frames".
    SetFeature("run_ahead", 7);
    EXPECT_EQ(describe("Option:Arcade timing").value, "On");
    EXPECT_EQ(describe("Option:Arcade timing").valueColour, kMenuGreen);
    EXPECT_EQ(describe("Option:Run-ahead").value, "2 frames");
    EXPECT_EQ(describe("Back").help, "To the first page (Left does the same).");
    SetFeature("arcade_timing", 0);
    EXPECT_EQ(describe("Option:Arcade timing").value, "Off");
    EXPECT_EQ(describe("Option:Arcade timing").valueColour, kMenuQuiet);

    EXPECT_EQ(MenuFooter(m), "Up/Down: choose   Left/Right or Enter or A: change   Esc: close");
}

TEST_F(MenuDraw, NothingWithoutRowsAndTheStatusReplacesTheHelp) {
    // The menu has not been opened yet, so the model has no rows and the picture must come back
    // untouched, without even the dimming.
    std::vector<uint32_t> pixels(896 * 672, 0xFF336699), before = pixels;
    DrawMenu(m, pixels.data(), 896, 672);
    EXPECT_EQ(pixels, before);

    BuildsFeatures();
    menu.Open(true);
    m.cursor = RowOf(m, "LoadState");
    const int32_t L = LayoutMenu(m, 896, 672).helpLines;
    m.status = std::string(400, 'x');  // five lines of 64: the help area grows
    // At 64 characters a line, 400 fill six lines and leave 16 for a seventh. The larger count
    // wins, so a short status does not shrink the area.
    EXPECT_EQ(LayoutMenu(m, 896, 672).helpLines, std::max(L, 7));
    m.status = "Nothing is kept in slot 4.";
    DrawMenu(m, pixels.data(), 896, 672);
    // Every pixel was dimmed, and the panel's colour is there.
    int32_t white = 0, panel = 0;
    for (uint32_t p : pixels) {
        white += p == kMenuWhite;
        panel += p == kMenuPanel;
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(panel, 100000);
    // The panel is 806.4 of 896 pixels wide, so the corners lie beside it and show only the
    // dimming: 0x33 is 51, and 51 * 105 / 255 = 21, or 0x15.
    for (uint32_t p : {pixels[0], pixels.back()}) EXPECT_EQ(p, 0xFF152A3Fu);  // dimmed by 150 of 255
}

TEST_F(MenuDraw, LongValuesShrinkThenShorten) {
    // Pushed directly because AddFeature would use the key as the label, and this test needs a
    // long label beside the value.
    Registry().features.push_back(
        {"f",
         "P",
         "A long label for a row",
         "h",
         0,
         {"off", "medium value text", "a value that is far too wide for any row of the panel"}});
    menu.Open(true);
    m.EnterPage("P");
    m.cursor = 0;
    const int32_t W = 896, H = 672;
    // Each value is drawn on a fresh black picture, so green left by the previous one cannot
    // count.
    auto rowPixels = [&](int32_t value) {
        SetFeature("f", value);
        std::vector<uint32_t> pixels(size_t(W) * H, 0xFF000000);
        DrawMenu(m, pixels.data(), W, H);
        return pixels;
    };
    // Drawn at one scale or the other, the value ends at the inner right edge.
    const MenuLayout k = LayoutMenu(m, W, H);
    const float right = k.panelX + 8 * k.unit + k.innerWidth;
    for (int32_t v : {1, 2}) {
        const auto pixels = rowPixels(v);
        // Stays -1 when no green is drawn, which then fails the lower bound below.
        int32_t lastGreen = -1;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                if (pixels[size_t(y) * W + x] == kMenuGreen) lastGreen = std::max(lastGreen, x);
        EXPECT_LE(lastGreen, int32_t(right)) << v;
        // The last glyph ends in a blank column, so the rightmost green pixel falls short of the
        // edge; 12 pixels is one whole character at scale 2.
        EXPECT_GT(lastGreen, int32_t(right) - 12) << v;
    }
}

}  // namespace
}  // namespace menu_test
