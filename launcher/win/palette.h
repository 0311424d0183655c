// Every colour the launcher paints.
#pragma once

#include <windows.h>

namespace launcher::palette {

// A COLORREF keeps red in the lowest byte, so this one is 0x001D110C. The pixels in
// preview_player.cpp have red and blue the other way round, so these constants do not fit there.
constexpr COLORREF kBackground = RGB(12, 17, 29);
// The preview has a rectangle of the same name; the palette:: prefix keeps the two apart.
constexpr COLORREF kPanel = RGB(22, 30, 47);
constexpr COLORREF kSecondaryPressed = RGB(43, 55, 77);
constexpr COLORREF kSecondaryFrame = RGB(67, 81, 105);
constexpr COLORREF kAmber = RGB(255, 197, 71);
constexpr COLORREF kAmberPressed = RGB(216, 147, 34);
constexpr COLORREF kFocusCyan = RGB(70, 197, 218);
constexpr COLORREF kText = RGB(231, 235, 242);
constexpr COLORREF kMuted = RGB(160, 173, 194);
constexpr COLORREF kSliderChannel = RGB(61, 76, 101);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The title art's own colours.
constexpr COLORREF kBanner = RGB(20, 37, 59);
constexpr COLORREF kBannerStripe = RGB(29, 51, 74);
constexpr COLORREF kRed = RGB(222, 55, 62);
constexpr COLORREF kCardPlayer1 = RGB(61, 30, 44);
constexpr COLORREF kCardPlayer2 = RGB(22, 59, 79);
constexpr COLORREF kCardBand = RGB(42, 58, 76);
constexpr COLORREF kSeparator = RGB(45, 57, 77);

}  // namespace launcher::palette
