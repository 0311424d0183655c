#include "launcher/win/title_art.h"

#include <initializer_list>

#include "launcher/win/launcher_app.h"
#include "launcher/win/palette.h"

namespace launcher {

namespace {

void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    const RECT rect = {left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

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

}  // namespace

void PaintTitleArt(HDC dc, const wchar_t* versionLabel) {
    using namespace palette;
    const ThemeResources& fonts = App().theme;
    SetBkMode(dc, TRANSPARENT);

    FillBox(dc, 0, 0, kClientWidth, kClientHeight, kBackground);
    FillShape(dc, {{580, 0}, {920, 0}, {920, 165}, {430, 165}}, kBanner);
    for (int k = 0; k < 7; ++k) {
        FillShape(dc, {{520 + 57 * k, 10}, {532 + 57 * k, 10}, {425 + 57 * k, 150}, {413 + 57 * k, 150}},
                  kBannerStripe);
    }
    Text(dc, L"ARCADE COLLECTION  /  WINDOWS", 26, 10, 500, 34, kFocusCyan, fonts.smallFont, kLeftMiddle);
    Text(dc, L"GORSEFELL", 29, 32, 700, 91, kRed, fonts.titleFont, kLeftMiddle);
    Text(dc, L"GORSEFELL", 26, 29, 700, 88, kAmber, fonts.titleFont, kLeftMiddle);
    Text(dc, L"MARROW 6", 26, 80, 510, 155, kText, fonts.largeTitleFont, kLeftMiddle);
    FillShape(dc, {{382, 101}, {513, 101}, {500, 137}, {369, 137}}, kRed);
    Text(dc, L"VESPER", 381, 100, 509, 138, kText, fonts.headingFont, kCentreMiddle);
    Text(dc, versionLabel, 658, 50, 888, 80, kAmber, fonts.headingFont, kRightMiddle);
    Text(dc, L"VERS\u00C3O EXPERIMENTAL", 680, 91, 888, 116, kMuted, fonts.smallFont, kRightTop);
    FillBox(dc, 24, 162, 890, 165, kRed);
    FillBox(dc, 24, 162, 305, 165, kAmber);

    FillBox(dc, 602, 190, 890, 594, kPanel);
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

    FillBox(dc, 24, 606, 890, 607, kSeparator);
    Text(dc, L"PROJETO INDEPENDENTE  \u00B7  N\u00C3O AFILIADO \u00C0 MORLAINE", 24, 671, 890, 696, kMuted,
         fonts.smallFont, kLeftMiddle);
}

}  // namespace launcher
