#include "launcher/win/title_art.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "launcher/win/launcher_app.h"
#include "launcher/win/palette.h"
#include "launcher/win/theme.h"

namespace launcher {

namespace {

void FillShape(HDC dc, std::initializer_list<POINT> points, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, points.begin(), static_cast<int>(points.size()));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

void FillDisc(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, left, top, right, bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

enum Align : UINT {
    kLeftMiddle = DT_LEFT | DT_VCENTER,
    kLeftTop = DT_LEFT | DT_TOP,
    kCentreMiddle = DT_CENTER | DT_VCENTER,
    kCentreTop = DT_CENTER | DT_TOP,
    kRightMiddle = DT_RIGHT | DT_VCENTER,
    kRightTop = DT_RIGHT | DT_TOP,
};

void Text(HDC dc, const wchar_t* text, int left, int top, int right, int bottom, COLORREF colour, HFONT font,
          UINT align) {
    RECT rect = {left, top, right, bottom};
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, colour);
    DrawTextW(dc, text, -1, &rect, DT_SINGLELINE | DT_NOPREFIX | align);
    SelectObject(dc, oldFont);
}

// The title's lines end left of the version column.
constexpr int kTitleLeft = 26;
constexpr int kTitleRight = 628;
// The red tag after the second line: its height band, slant and least width.
constexpr int kTagTop = 101;
constexpr int kTagBottom = 137;
constexpr int kTagSlant = 13;
constexpr int kTagLeastWidth = 131;
constexpr int kTagPadding = 14;
constexpr int kTagGap = 8;
// A title font is never made smaller than this.
constexpr int kLeastTitleHeight = 12;

// How far the text reaches right of where it starts, as drawn: its advance
// plus what the last letter hangs over it (an italic's last stroke).
int InkWidth(HDC dc, HFONT font, const wchar_t* text) {
    HGDIOBJ oldFont = SelectObject(dc, font);
    const int length = lstrlenW(text);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, length, &size);
    int width = size.cx;
    ABC last = {};
    if (length > 0 && GetCharABCWidthsW(dc, text[length - 1], text[length - 1], &last) && last.abcC < 0)
        width -= last.abcC;
    SelectObject(dc, oldFont);
    return width;
}

// The font itself when the text fits `room` pixels; otherwise a smaller copy
// of it that does (the caller deletes it). Fonts are chosen by name and a
// missing one is replaced by whatever the system has, which may be wider.
HFONT FittingFont(HDC dc, HFONT font, const wchar_t* text, int room) {
    const int width = InkWidth(dc, font, text);
    LOGFONTW description = {};
    if (width <= room || !GetObjectW(font, sizeof(description), &description)) return font;
    // A first guess from the proportion, then smaller until it fits: sizes do not scale quite evenly.
    for (int height = std::abs(description.lfHeight) * room / width;; --height) {
        description.lfHeight = -(std::max)(height, kLeastTitleHeight);
        HFONT smaller = CreateFontIndirectW(&description);
        if (!smaller) return font;
        if (height <= kLeastTitleHeight || InkWidth(dc, smaller, text) <= room) return smaller;
        DeleteObject(smaller);
    }
}

void ReleaseFitted(HFONT fitted, HFONT font) {
    if (fitted != font) DeleteObject(fitted);
}

// The second line of the title with its red tag right after it.
void PaintTitleWithTag(HDC dc, const ThemeResources& fonts) {
    using namespace palette;
    const wchar_t* const title = L"MARROW 6";
    const wchar_t* const tag = L"VESPER";
    const int tagWidth = (std::max)(kTagLeastWidth, InkWidth(dc, fonts.headingFont, tag) + 2 * kTagPadding);
    const int room = kTitleRight - kTitleLeft - kTagGap - kTagSlant - tagWidth;
    HFONT font = FittingFont(dc, fonts.largeTitleFont, title, room);
    const int titleRight = kTitleLeft + InkWidth(dc, font, title);
    Text(dc, title, kTitleLeft, 80, titleRight + 1, 155, kText, font, kLeftMiddle);
    ReleaseFitted(font, fonts.largeTitleFont);

    const int left = titleRight + kTagGap;  // the tag's lower left corner
    FillShape(dc,
              {{left + kTagSlant, kTagTop},
               {left + kTagSlant + tagWidth, kTagTop},
               {left + tagWidth, kTagBottom},
               {left, kTagBottom}},
              kRed);
    Text(dc, tag, left, kTagTop - 1, left + kTagSlant + tagWidth, kTagBottom + 1, kText, fonts.headingFont,
         kCentreMiddle);
}

}  // namespace

void PaintTitleArt(HDC dc, const wchar_t* versionLabel) {
    using namespace palette;
    const ThemeResources& fonts = App().theme;
    SetBkMode(dc, TRANSPARENT);

    FillSolid(dc, RECT{0, 0, kClientWidth, kClientHeight}, kBackground);
    FillShape(dc, {{580, 0}, {920, 0}, {920, 165}, {430, 165}}, kBanner);
    for (int k = 0; k < 7; ++k) {
        FillShape(dc, {{520 + 57 * k, 10}, {532 + 57 * k, 10}, {425 + 57 * k, 150}, {413 + 57 * k, 150}},
                  kBannerStripe);
    }
    Text(dc, L"ARCADE COLLECTION  /  WINDOWS", 26, 10, 500, 34, kFocusCyan, fonts.smallFont, kLeftMiddle);
    HFONT firstLine = FittingFont(dc, fonts.titleFont, L"GORSEFELL", kTitleRight - kTitleLeft - 3);
    Text(dc, L"GORSEFELL", 29, 32, kTitleRight, 91, kRed, firstLine, kLeftMiddle);  // its shadow
    Text(dc, L"GORSEFELL", 26, 29, kTitleRight, 88, kAmber, firstLine, kLeftMiddle);
    ReleaseFitted(firstLine, fonts.titleFont);
    PaintTitleWithTag(dc, fonts);
    Text(dc, versionLabel, 658, 50, 888, 80, kAmber, fonts.headingFont, kRightMiddle);
    Text(dc, L"VERS\u00C3O EXPERIMENTAL", 680, 91, 888, 116, kMuted, fonts.smallFont, kRightTop);
    FillSolid(dc, RECT{24, 162, 890, 165}, kRed);
    FillSolid(dc, RECT{24, 162, 305, 165}, kAmber);

    FillSolid(dc, RECT{602, 190, 890, 594}, kPanel);
    FillShape(dc, {{616, 206}, {743, 206}, {704, 568}, {616, 568}}, kCardPlayer1);
    FillShape(dc, {{770, 206}, {876, 206}, {876, 568}, {731, 568}}, kCardPlayer2);
    for (int k = 0; k < 8; ++k) {
        FillShape(dc, {{618, 263 + 31 * k}, {873, 235 + 31 * k}, {873, 239 + 31 * k}, {618, 267 + 31 * k}}, kCardBand);
    }
    Text(dc, L"PLAYER 1", 618, 217, 740, 247, kAmber, fonts.smallFont, kLeftMiddle);
    Text(dc, L"PLAYER 2", 756, 217, 877, 247, kFocusCyan, fonts.smallFont, kRightTop);
    FillDisc(dc, 686, 290, 812, 416, kBackground);
    Text(dc, L"VS", 688, 304, 812, 394, kAmber, fonts.largeTitleFont, kCentreMiddle);
    Text(dc, L"READY TO FIGHT", 612, 444, 880, 481, kText, fonts.headingFont, kCentreMiddle);
    Text(dc, L"2 JOGADORES  \u00B7  6 BOT\u00D5ES", 612, 490, 880, 520, kMuted, fonts.smallFont, kCentreTop);
    Text(dc, L"ATALHOS 3P / 3K", 612, 527, 880, 553, kAmber, fonts.smallFont, kCentreTop);

    FillSolid(dc, RECT{24, 606, 890, 607}, kSeparator);
    Text(dc, L"PROJETO INDEPENDENTE  \u00B7  N\u00C3O AFILIADO \u00C0 MORLAINE", 24, 671, 890, 696, kMuted,
         fonts.smallFont, kLeftMiddle);
}

}  // namespace launcher
