/*
 * Turns the binding sections of a settings file into a flat table of keys and pad controls per
 * player, and answers input questions from such a table. The table starts from the default rows;
 * each line read is classified, then applied to the cell its section and key name. The live table
 * supplies the keyboard's input word. Actions are matched by index throughout, so the action list,
 * the default arrays and the table columns must keep one order.
 */
#include "port/settings/bindings.h"

#include <cstdio>

#include "core/base/files.h"

namespace port {

// The last two rows press three buttons at once: 0x070 is 0x010, 0x020 and 0x040 together, and
// 0x380 is the three kicks.
const std::array<InputAction, kActionCount> InputActions = {{
    {"up", "Up", 0x008},
    {"down", "Down", 0x004},
    {"left", "Left", 0x002},
    {"right", "Right", 0x001},
    {"lp", "Light punch", 0x010},
    {"mp", "Medium punch", 0x020},
    {"hp", "Hard punch", 0x040},
    {"lk", "Light kick", 0x080},
    {"mk", "Medium kick", 0x100},
    {"hk", "Hard kick", 0x200},
    {"start", "Start", 0x400},
    {"coin", "Coin", 0x800},
    {"ppp", "3 punches", 0x070},
    {"kkk", "3 kicks", 0x380},
}};

namespace {

// Player 1's keys and both players' pad controls, in action order. A pad
// control is a button, or (button -1) the right trigger axis.
constexpr int32_t kDefaultKeys[kActionCount] = {82, 81, 80, 79, 4, 22, 7, 29, 27, 6, 30, 34, 0, 0};
constexpr PadControl kDefaultPads[kActionCount] = {{11, -1}, {12, -1}, {13, -1}, {14, -1}, {2, -1},
                                                   {3, -1},  {10, -1}, {0, -1},  {1, -1},  {-1, kAxisRightTrigger},
                                                   {6, -1},  {4, -1},  {-1, -1}, {-1, -1}};

// Dropping "\r" as well lets files with Windows line ends read the same; text that is all blanks
// gives an empty string.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

void ApplyLine(BindingTable& table, const BindingRows& rows, std::string& section, const std::string& raw,
               const BindingNames& names) {
    std::string key, value;
    if (ClassifyBindingLine(raw, section, key, value) == BindingLineKind::Key)
        ParseBinding(table, rows, section, key, value, names);
}

}  // namespace

// Splits at the first "=", so a later one stays in the value: " lp = A " gives key "lp" and value
// "A". The key and value are left untouched unless the line is a key line.
BindingLineKind ClassifyBindingLine(const std::string& raw, std::string& section, std::string& key,
                                    std::string& value) {
    const std::string line = Trim(raw);
    if (!line.empty() && line[0] == '[') {
        // The section test comes first, so a section line may hold "=".
        size_t close = line.find(']');
        // The name starts after the bracket, so its length is close - 1: in "[gamepad1]" the
        // bracket closes at 9 and 8 characters are taken. Without a closing bracket the rest of
        // the line is the name.
        section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        return BindingLineKind::Section;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) return BindingLineKind::Other;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return BindingLineKind::Key;
}

BindingRows& DefaultBindings(BindingRows& rows) {
    for (int a = 0; a < kActionCount; ++a) {
        Binding& b = rows.defaults[a];
        b.name = InputActions[a].name;
        b.title = InputActions[a].title;
        b.keys[0] = kDefaultKeys[a];
        // Player 2 starts with no keys but with the same pad controls as player 1.
        b.keys[1] = 0;
        b.pads[0] = kDefaultPads[a];
        b.pads[1] = kDefaultPads[a];
    }
    rows.rows = rows.defaults;
    rows.count = kActionCount;
    rows.players = kBindingPlayers;
    return rows;
}

const BindingRows& GetDefaultBindings() {
    static BindingRows rows = [] {
        BindingRows r;
        DefaultBindings(r);
        return r;
    }();
    return rows;
}

// Cells beyond the rows' actions or players are set to unbound, so with the 14 default actions
// columns 14 to 31 stay empty.
BindingTable BuildBindingTable(const BindingRows& rows) {
    BindingTable table;
    for (int p = 0; p < kBindingPlayers; ++p) {
        for (int a = 0; a < kTableActions; ++a) {
            if (a < rows.count && p < rows.players) {
                table.keys[p][a] = rows.rows[a].keys[p];
                table.pads[p][a] = rows.rows[a].pads[p];
            } else {
                table.keys[p][a] = 0;
                table.pads[p][a] = PadControl{};
            }
        }
    }
    return table;
}

// Filled before main, so the defaults hold when no settings file is given.
BindingTable LiveBindings = BuildBindingTable(GetDefaultBindings());

// A section or key that matches nothing leaves the table unchanged, and a later line for the same
// action replaces an earlier one.
void ParseBinding(BindingTable& table, const BindingRows& rows, const std::string& section, const std::string& key,
                  const std::string& value, const BindingNames& names) {
    const int players = rows.players < kBindingPlayers ? rows.players : kBindingPlayers;
    const int count = rows.count < kTableActions ? rows.count : kTableActions;
    for (int p = 0; p < players; ++p) {
        const std::string number = std::to_string(p + 1);
        const bool keyboard = section == "keyboard" + number;
        const bool gamepad = section == "gamepad" + number;
        if (!keyboard && !gamepad) continue;
        for (int a = 0; a < count; ++a) {
            if (rows.rows[a].name != key) continue;
            if (keyboard) {
                if (value == "none") {
                    table.keys[p][a] = 0;
                } else if (int32_t code = names.scancode(value.c_str()); code != 0) {
                    table.keys[p][a] = code;
                }
                // An unknown key name keeps the key as it was.
                continue;
            }
            PadControl control;
            if (value != "none") {
                // Buttons are tried before axes, so a name found in both tables binds the button.
                int32_t button = names.button(value.c_str());
                if (button >= 0) {
                    control.button = button;
                } else {
                    int32_t axis = names.axis(value.c_str());
                    if (axis == kAxisLeftTrigger || axis == kAxisRightTrigger) control.axis = axis;
                }
            }
            // An unknown pad name, or a stick axis, unbinds the control.
            table.pads[p][a] = control;
        }
    }
}

// The section name is kept across lines, so key lines belong to the last section line above them;
// those before the first one change nothing.
BindingTable LoadBindings(const std::string& path, const BindingRows& rows, const BindingNames& names) {
    BindingTable table = BuildBindingTable(rows);
    std::FILE* f = quillmar::OpenFile(path, "rb");
    if (!f) return table;
    std::string section;
    std::string line;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            ApplyLine(table, rows, section, line, names);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    // The last line may lack a newline and would otherwise be lost.
    if (!line.empty()) ApplyLine(table, rows, section, line, names);
    std::fclose(f);
    return table;
}

// Bits are joined with OR, so keys held together add up: left and light punch give 0x002 | 0x010 =
// 0x012, and light punch held with "ppp" is still 0x070.
uint16_t KeyboardButtons(int player, const bool* keyState, int numKeys) {
    uint16_t word = 0;
    if (player < 0 || player >= kBindingPlayers || !keyState) return word;
    for (int a = 0; a < kActionCount; ++a) {
        int32_t key = LiveBindings.keys[player][a];
        // Skips unbound keys, which are 0, and codes beyond the caller's array, since a code in
        // the table need not fit it.
        if (key > 0 && key < numKeys && keyState[key]) word |= InputActions[a].bits;
    }
    return word;
}

bool IsBoundKey(int32_t scancode) {
    if (scancode == 0) return false;  // 0 is an unbound key, not a key
    for (int p = 0; p < kBindingPlayers; ++p)
        for (int a = 0; a < kActionCount; ++a)
            if (LiveBindings.keys[p][a] == scancode) return true;
    return false;
}

// Searches the table passed in, whereas the key test above reads the live one; the default rows
// give only the loop limits.
bool IsBoundPad(const BindingTable& table, PadControl control) {
    const BindingRows& rows = GetDefaultBindings();
    for (int p = 0; p < rows.players && p < kBindingPlayers; ++p)
        for (int a = 0; a < rows.count && a < kTableActions; ++a)
            if (table.pads[p][a] == control) return true;
    return false;
}

}  // namespace port
