// The menu: the whole picture darkened, a centred panel with the page title, a
// scrolling list of rows, the help of the selected row (or the status) and a
// footer naming the keys. Every measure is a multiple of the unit S.
#include "port/menu/menu_draw.h"

#include <algorithm>
#include <cmath>

#include "port/menu/canvas.h"

namespace port {

namespace {

// Five glyph columns and one of space make 6 per character: four characters at scale 2 take 48
// pixels.
float TextWidth(const std::string& text, float scale) { return float(text.size()) * 6 * scale; }

RowText Plain(std::string label, std::string help) {
    return RowText{std::move(label), {}, kMenuWhite, std::move(help)};
}

}  // namespace

// LayoutMenu measures the help texts returned here and DrawMenu draws them, so both work from the
// same strings. A row whose index lies past its list gets empty texts instead of an out-of-range
// read.
RowText DescribeRow(const MenuModel& model, const MenuRow& row) {
    const auto templ = [&]() -> const MenuItem* {
        return row.index < model.templates.size() ? &model.templates[row.index] : nullptr;
    };
    switch (row.kind) {
        case MenuRowKind::SaveState: return Plain("Save state", "Keeps the game as it is now in the slot.");
        case MenuRowKind::LoadState: return Plain("Load state", "Goes back to the game kept in the slot.");
        case MenuRowKind::Slot:
            return RowText{"Slot", std::to_string(model.slot), kMenuWhite,
                           "Left/Right: the slot (1-9) that Save state and Load state use."};
        case MenuRowKind::Speed: {
            const int32_t i = model.speedIndex;
            // An index outside the names shows an empty value. Only index 0, full speed, is drawn
            // quiet; every slow-motion setting is green.
            std::string name = i >= 0 && size_t(i) < model.speedNames.size() ? model.speedNames[size_t(i)] : "";
            return RowText{"Speed", std::move(name), i == 0 ? kMenuQuiet : kMenuGreen, model.speedHelp};
        }
        case MenuRowKind::Action: {
            const MenuItem* t = templ();
            return t ? Plain(t->label, t->help) : Plain({}, {});
        }
        case MenuRowKind::Quit: return Plain("Quit game", "Closes the game.");
        case MenuRowKind::Resume: return Plain("Resume", "Back to the game.");
        case MenuRowKind::Command:
            if (row.index < model.commands.size())
                return Plain(model.commands[row.index].label, model.commands[row.index].help);
            return Plain({}, {});
        case MenuRowKind::PageLink: {
            const MenuPage* record = model.FindPage(row.page);
            int32_t count = 0;
            // A page without a record is counted too; one with a record only if its countOptions
            // is set. Options with the values 0, 1 and 2 give "2 on  >", as any value but 0
            // counts.
            if (!record || record->countOptions)
                for (size_t o = 0; o < model.options.size(); ++o)
                    if (model.options[o].page == row.page && model.ReadOption(o) != 0) ++count;
            RowText text{row.page, ">", kMenuQuiet, {}};
            if (count > 0) {
                text.value = std::to_string(count) + " on  >";
                text.valueColour = kMenuGreen;
            }
            text.help = record && !record->help.empty() ? record->help : "The page of " + row.page + " choices.";
            return text;
        }
        case MenuRowKind::Option: {
            if (row.index >= model.options.size()) return Plain({}, {});
            const MenuOption& o = model.options[row.index];
            const int32_t v = model.ReadOption(row.index);
            std::string value;
            if (o.choices.empty())
                value = v != 0 ? "On" : "Off";
            else
                value = o.choices[size_t(std::clamp(v, 0, int32_t(o.choices.size()) - 1))];
            return RowText{o.label, std::move(value), v != 0 ? kMenuGreen : kMenuQuiet, o.help};
        }
        case MenuRowKind::Back: {
            const MenuPage* record = model.FindPage(model.page);
            const std::string parent = record ? record->parent : std::string();
            return Plain("Back", parent.empty() ? "To the first page (Left does the same)."
                                                : "To the " + parent + " page (Left does the same).");
        }
        case MenuRowKind::Sound: {
            const bool muted = model.isMuted && model.isMuted();
            return RowText{"Sound", muted ? "Muted" : "On", muted ? kMenuGreen : kMenuQuiet,
                           "Switches the game's sound off and on."};
        }
    }
    return Plain({}, {});
}

std::string MenuFooter(const MenuModel& model) {
    return "Up/Down: choose   Left/Right or " + model.selectKeyName + ": change   " + model.backKeyName + ": close";
}

MenuLayout LayoutMenu(const MenuModel& model, int32_t width, int32_t height) {
    MenuLayout k;
    const int32_t n = int32_t(model.rows.size());
    if (n == 0 || width <= 0 || height <= 0) return k;
    // Integer division keeps the unit whole: a height of 720 gives 2, and anything below 600 gives
    // 1.
    const float S = float(std::max(1, height / 300));
    k.unit = S;
    // A 1280 by 720 picture gives min(1152, 900), so the panel is 900 wide and its text area 868.
    k.panelWidth = std::min(0.9f * float(width), 450 * S);
    k.innerWidth = k.panelWidth - 16 * S;
    k.footerLines = CountWrappedLines(MenuFooter(model), S, k.innerWidth);
    k.helpLines = 3;
    for (const MenuRow& row : model.rows) {
        // The longest help of all rows sets the height, not only that of the selected or shown
        // ones, so the panel keeps its size while the cursor moves.
        k.helpLines = std::max(k.helpLines, CountWrappedLines(DescribeRow(model, row).help, S, k.innerWidth));
        if (row.separator) ++k.dividers;
    }
    k.helpLines = std::max(k.helpLines, CountWrappedLines(model.status, S, k.innerWidth));
    // The 5 stands for the 50 units of title and margins that panelHeight adds up as 8 + 16 + 6 +
    // 8 + 4 + 8. At height 720 with three help lines, one footer line and two dividers, 360 - 90 -
    // 18 leaves 252 units for rows.
    k.room = float(height) / S - 10.0f * float(k.helpLines + 5 + k.footerLines) - 9.0f * float(k.dividers);
    // A row needs at least 15 units, so 252 units fit 16 rows. One row is shown even when the room
    // is negative, and the panel may then be taller than the picture.
    const int32_t fit = int32_t(std::max(1.0f, k.room / 15));
    k.shownRows = std::min(fit, n);
    // Spare room makes the rows taller, up to 22 units: 12 rows in 252 units get 21 each, or 42
    // pixels at unit 2.
    k.rowHeight = std::clamp(k.room / float(k.shownRows), 15.0f, 22.0f) * S;
    const int32_t cursor = std::clamp(model.cursor, 0, n - 1);
    // Keeps the cursor near the middle until the list reaches an end. With 20 rows and 16 shown,
    // cursor 5 starts at row 0 and cursor 15 at row 4. The upper bound cannot be negative because
    // shownRows is at most n.
    k.firstRow = std::clamp(cursor - k.shownRows / 2, 0, n - k.shownRows);
    k.panelHeight = 8 * S + 16 * S + 6 * S + float(k.shownRows) * k.rowHeight + 9 * S * float(k.dividers) + 8 * S +
                    10 * S * float(k.helpLines) + 4 * S + 10 * S * float(k.footerLines) + 8 * S;
    k.panelX = (float(width) - k.panelWidth) / 2;
    k.panelY = (float(height) - k.panelHeight) / 2;
    return k;
}

void DrawMenu(const MenuModel& model, uint32_t* pixels, int32_t width, int32_t height) {
    const int32_t n = int32_t(model.rows.size());
    if (n == 0 || !pixels || width <= 0 || height <= 0) return;
    Canvas canvas{pixels, width, height};
    const MenuLayout k = LayoutMenu(model, width, height);
    const float S = k.unit, P = k.panelWidth, I = k.innerWidth, Hr = k.rowHeight, X = k.panelX, Y = k.panelY,
                Q = k.panelHeight;
    const int32_t V = k.shownRows, first = k.firstRow, L = k.helpLines;
    const int32_t cursor = std::clamp(model.cursor, 0, n - 1);
    const std::string footer = MenuFooter(model);
    const float cx = X + 8 * S, cy = Y + 8 * S;

    // Each fill blends over what is already there, so the order is back to front: the dimmed
    // picture, the panel, then bars and text.
    canvas.FillRect(0, 0, float(width), float(height), kMenuDim);
    canvas.FillRect(X, Y, P, Q, kMenuPanel);
    canvas.WrappedText(cx, cy, 2 * S, 0, kMenuWhite, model.page.empty() ? "Menu" : model.page.c_str());
    // The position appears only when the list scrolls, as nothing else shows that there are more
    // rows.
    if (V < n) {
        const std::string position = std::to_string(cursor + 1) + " of " + std::to_string(n);
        canvas.WrappedText(cx + I - TextWidth(position, S), cy + 4 * S, S, 0, kMenuQuiet, position.c_str());
    }
    float y = cy + 22 * S;
    std::string help;
    for (int32_t r = first; r < first + V; ++r) {
        const MenuRow& row = model.rows[size_t(r)];
        const RowText text = DescribeRow(model, row);
        // A divider above the first shown row is left out. LayoutMenu counts the separators of all
        // rows, so the rows may end above the space it reserved.
        if (row.separator && r != first) {
            canvas.FillRect(cx, y + 4 * S, I, S, kMenuDivider);
            y += 9 * S;
        }
        if (r == cursor) canvas.FillRect(X + 4 * S, y, P - 8 * S, Hr, kMenuBar);
        // Centres the 7-row font at double scale, 14 units high, in the row: a 42-pixel row at
        // unit 2 puts the text 7 pixels down.
        const float t = y + (Hr - 14 * S) / 2;
        canvas.Text(cx, t, 2 * S, text.label.data(), unsigned(text.label.size()), kMenuWhite);
        if (!text.value.empty()) {
            // The label is never shortened; the value gets what is left after a gap of 6 units.
            // With 868 pixels, unit 2 and the label "Speed", that is 868 - 120 - 12 = 736, enough
            // for 30 characters at double scale or 61 at single scale.
            const float room = I - TextWidth(text.label, 2 * S) - 6 * S;
            std::string value = text.value;
            if (TextWidth(value, 2 * S) <= room) {
                canvas.Text(cx + I - TextWidth(value, 2 * S), t, 2 * S, value.data(), unsigned(value.size()),
                            text.valueColour);
            } else {
                // Only a value too wide at single scale as well loses characters, and at least one
                // stays before the dots.
                if (TextWidth(value, S) > room) {
                    while (value.size() > 1 && TextWidth(value + "..", S) > room) value.pop_back();
                    value += "..";
                }
                canvas.Text(cx + I - TextWidth(value, S), t + 4 * S, S, value.data(), unsigned(value.size()),
                            text.valueColour);
            }
        }
        // The layout keeps the cursor's row among those shown, so the loop always meets it and
        // sets the help.
        if (r == cursor) help = text.help;
        y += Hr;
    }
    const float hy = y + 8 * S;
    if (!model.status.empty())
        canvas.WrappedText(cx, hy, S, I, kMenuWhite, model.status.c_str());
    else
        canvas.WrappedText(cx, hy, S, I, kMenuQuiet, help.c_str());
    // Placed by the reserved help lines and not by those drawn, so the footer does not jump when a
    // shorter help is shown.
    canvas.WrappedText(cx, hy + 10 * S * float(L) + 4 * S, S, I, kMenuQuiet, footer.c_str());
}

}  // namespace port
