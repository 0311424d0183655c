/*
 * Gives the launcher's windows one dark look through shared brushes and fonts, themed child
 * controls and painting on the parent's side. CreateChild makes push buttons owner-drawn, so their
 * WM_DRAWITEM reaches DrawButton through HandleThemeMessage, which also answers the sliders'
 * custom draw and the controls' colour requests. The brush and fonts live in App().theme; they
 * must be made before controls use them and deleted only after the last use.
 */
#include "launcher/win/theme.h"

#include <commctrl.h>
#include <dwmapi.h>
#include <uxtheme.h>

#include <string_view>

#include "launcher/win/launcher_app.h"
#include "launcher/win/launcher_fonts.h"
#include "launcher/win/menu_sound_player.h"
#include "launcher/win/palette.h"

namespace launcher {

namespace {

// Clearing the handle lets DeleteThemeResources run twice, or after a font was never made, without
// deleting anything twice.
void DeleteFontOnce(HFONT& font) {
    if (font) DeleteObject(font);
    font = nullptr;
}

LRESULT HandleCustomDraw(const NMCUSTOMDRAW& draw, bool& handled) {
    handled = true;
    if (draw.dwDrawStage == CDDS_PREPAINT) {
        FillSolid(draw.hdc, draw.rc, palette::kBackground);
        // Without this reply the control sends no item stages, and the channel and thumb would not
        // be drawn here.
        return CDRF_NOTIFYITEMDRAW;
    }
    if (draw.dwDrawStage == CDDS_ITEMPREPAINT) {
        if (draw.dwItemSpec == TBCD_CHANNEL) FillSolid(draw.hdc, draw.rc, palette::kSliderChannel);
        if (draw.dwItemSpec == TBCD_THUMB) FillSolid(draw.hdc, draw.rc, palette::kAmber);
        return CDRF_SKIPDEFAULT;  // the ticks are never drawn
    }
    // Other stages go back as not handled, so the window procedure can give them its default
    // treatment.
    handled = false;
    return 0;
}

}  // namespace

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void CreateThemeResources() {
    ThemeResources& theme = App().theme;
    theme.backgroundBrush = CreateSolidBrush(palette::kBackground);
    theme.titleFont = MakeFont(kTitleFontSpec);
    theme.largeTitleFont = MakeFont(kLargeTitleFontSpec);
    theme.smallFont = MakeFont(kSmallFontSpec);
    theme.headingFont = MakeFont(kHeadingFontSpec);
}

// The caller owns the font; DeleteThemeResources frees it only if it was stored in
// theme.controlFont.
HFONT CreateControlFont() { return MakeFont(kControlFontSpec); }

void DeleteThemeResources() {
    ThemeResources& theme = App().theme;
    if (theme.backgroundBrush) DeleteObject(theme.backgroundBrush);
    theme.backgroundBrush = nullptr;
    DeleteFontOnce(theme.titleFont);
    DeleteFontOnce(theme.largeTitleFont);
    DeleteFontOnce(theme.smallFont);
    DeleteFontOnce(theme.headingFont);
    DeleteFontOnce(theme.controlFont);
}

HWND CreateChild(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, int x, int y, int width,
                 int height, int id) {
    // The comparison is case-sensitive: a class given as "Button" would not become owner-drawn.
    if (std::wstring_view(className) == L"BUTTON") {
        const DWORD type = style & BS_TYPEMASK;
        // The button type is a number in the low bits, not a set of flags, so the old one is
        // cleared before BS_OWNERDRAW goes in. Check boxes and other types keep theirs.
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) style = (style & ~BS_TYPEMASK) | BS_OWNERDRAW;
    }
    HWND child = CreateWindowExW(0, className, text, style | WS_CHILD | WS_VISIBLE, x, y, width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (!child) return nullptr;
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(App().theme.controlFont), TRUE);
    SetWindowTheme(child, L"", L"");
    SetWindowSubclass(child, FocusSoundProc, 1, 0);
    return child;
}

LRESULT CALLBACK FocusSoundProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_SETFOCUS) PlayMenuSound(MenuSoundKind::Focus);
    // The procedure and id 1 must match those given in CreateChild; the subclass has to be removed
    // before the window is gone.
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, FocusSoundProc, 1);
    return DefSubclassProc(window, message, wParam, lParam);
}

bool HandleThemeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            RECT clip;
            // Only the clip box is filled, as nothing outside it can show. The result 1 tells
            // Windows that the background is erased.
            GetClipBox(dc, &clip);
            FillRect(dc, &clip, App().theme.backgroundBrush);
            result = 1;
            return true;
        }
        case WM_DRAWITEM:
            // A zero id means that a menu sent the message, not a control.
            if (wParam == 0) return false;
            DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            result = 1;
            return true;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->code != static_cast<UINT>(NM_CUSTOMDRAW)) return false;
            bool handled = false;
            result = HandleCustomDraw(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam), handled);
            return handled;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, palette::kText);
            SetBkColor(dc, palette::kBackground);
            // Windows paints the control's background with this brush but does not take it over,
            // so the theme still owns it.
            result = reinterpret_cast<LRESULT>(App().theme.backgroundBrush);
            return true;
        }
        default: return false;
    }
}

void DrawButton(const DRAWITEMSTRUCT& item) {
    wchar_t text[128] = {};
    GetWindowTextW(item.hwndItem, text, 128);
    const std::wstring_view label(text);
    // The main button is known by its label alone, so a new label must be added here or the button
    // loses its amber fill.
    const bool primary = label == L"JOGAR" || label == L"Jogar";
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    HDC dc = item.hDC;

    COLORREF fill = primary ? (pressed ? palette::kAmberPressed : palette::kAmber)
                            : (pressed ? palette::kSecondaryPressed : palette::kPanel);
    FillSolid(dc, item.rcItem, fill);
    HBRUSH frame =
        CreateSolidBrush(focused ? palette::kFocusCyan : (primary ? palette::kAmber : palette::kSecondaryFrame));
    FrameRect(dc, &item.rcItem, frame);
    DeleteObject(frame);

    RECT textRect = item.rcItem;
    if (pressed) OffsetRect(&textRect, 1, 1);
    // Ids 2 and 3 use the heading font; other buttons use the one they were given through
    // WM_SETFONT.
    HFONT font = (item.CtlID == 2 || item.CtlID == 3)
                     ? App().theme.headingFont
                     : reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, primary ? palette::kBackground : palette::kText);
    DrawTextW(dc, text, -1, &textRect, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(dc, oldFont);
    if (focused) {
        // The text rectangle is reused, so the focus mark moves one pixel with the label while the
        // button is pressed.
        InflateRect(&textRect, -4, -4);
        DrawFocusRect(dc, &textRect);
    }
}

// The results are ignored: where Windows does not know an attribute, the title bar keeps its usual
// look.
void SetDarkCaption(HWND window) {
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(window, 20, &dark, sizeof(dark));  // immersive dark mode
    const COLORREF caption = palette::kBackground;
    DwmSetWindowAttribute(window, 35, &caption, sizeof(caption));  // caption colour
}

}  // namespace launcher
