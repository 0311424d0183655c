#pragma once
// Drawing the in-game menu over a picture, and the texts every row shows.
#include <cstdint>
#include <string>

#include "port/menu/menu.h"

namespace port {

constexpr uint32_t kMenuDim = 0x96000000;
constexpr uint32_t kMenuPanel = 0xFF1E1614;
constexpr uint32_t kMenuWhite = 0xFFFFFFFF;
constexpr uint32_t kMenuQuiet = 0xFFB0A4A0;
constexpr uint32_t kMenuGreen = 0xFF78DC6E;
constexpr uint32_t kMenuDivider = 0x46FFFFFF;
constexpr uint32_t kMenuBar = 0x28FFFFFF;

struct RowText {
    std::string label;
    std::string value;  // empty: none drawn
    uint32_t valueColour = kMenuWhite;
    std::string help;
};

// The measures of one drawing, in pixels; every one a multiple of the unit.
struct MenuLayout {
    float unit = 1;        // S
    float panelWidth = 0;  // P
    float innerWidth = 0;  // I
    int32_t footerLines = 0, helpLines = 0, dividers = 0;
    float room = 0;         // A, in units
    int32_t shownRows = 0;  // V
    float rowHeight = 0;
    int32_t firstRow = 0;
    float panelHeight = 0, panelX = 0, panelY = 0;
};

MenuLayout LayoutMenu(const MenuModel& model, int32_t width, int32_t height);

RowText DescribeRow(const MenuModel& model, const MenuRow& row);

// The footer that names the keys.
std::string MenuFooter(const MenuModel& model);

void DrawMenu(const MenuModel& model, uint32_t* pixels, int32_t width, int32_t height);

}  // namespace port
