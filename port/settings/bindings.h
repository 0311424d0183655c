#pragma once
// The game's bindable actions, their default keys and pad controls, and the
// binding sections of a settings file ([keyboard1], [gamepad1], [keyboard2],
// [gamepad2]). No SDL here: the launcher's controls editor links this reader
// too, and passes the name tables it has (SDL's own, see sdl_binding_names.h).
#include <array>
#include <cstdint>
#include <string>

namespace port {

constexpr int kBindingPlayers = 2;
constexpr int kActionCount = 14;
constexpr int kTableActions = 32;  // room in the flat table; the rest stays unbound

struct InputAction {
    const char* name;   // the key in the settings sections
    const char* title;  // shown by the launcher's editor
    uint16_t bits;      // bits of the player's input word
};
extern const std::array<InputAction, kActionCount> InputActions;

// A gamepad button or a trigger axis; -1 for none. Compared as one 64-bit value.
struct PadControl {
    int32_t button = -1;
    int32_t axis = -1;
    uint64_t Packed() const {
        return static_cast<uint32_t>(button) | (static_cast<uint64_t>(static_cast<uint32_t>(axis)) << 32);
    }
    friend bool operator==(const PadControl& a, const PadControl& b) { return a.Packed() == b.Packed(); }
};

struct Binding {
    std::string name;
    std::string title;
    int32_t keys[kBindingPlayers] = {0, 0};  // SDL scancodes, 0 = none
    PadControl pads[kBindingPlayers];
};

struct BindingRows {
    Binding defaults[kActionCount];
    const Binding* rows = nullptr;
    int32_t count = 0;
    int32_t players = 0;
};

struct BindingTable {
    int32_t keys[kBindingPlayers][kTableActions] = {};
    PadControl pads[kBindingPlayers][kTableActions];
};

// SDL's name tables as the file uses them; a name that is not in a table gives
// 0 (scancode) or -1 (button, axis).
struct BindingNames {
    int32_t (*scancode)(const char* name);
    int32_t (*button)(const char* name);
    int32_t (*axis)(const char* name);
};

constexpr int32_t kAxisLeftTrigger = 4;
constexpr int32_t kAxisRightTrigger = 5;

BindingRows& DefaultBindings(BindingRows& rows);
// Built once, on first use, for the whole program.
const BindingRows& GetDefaultBindings();
BindingTable BuildBindingTable(const BindingRows& rows);

// How the reader sees one line of a file: a section line changes `section`, a
// key line gives its key and value. Whatever writes binding lines uses this
// too, so the game reads back exactly what was written.
enum class BindingLineKind { Other, Section, Key };
BindingLineKind ClassifyBindingLine(const std::string& line, std::string& section, std::string& key,
                                    std::string& value);

// The rows' table with every binding line of the file applied; a file that
// cannot be read gives the rows' table.
BindingTable LoadBindings(const std::string& path, const BindingRows& rows, const BindingNames& names);
// One binding line of a section.
void ParseBinding(BindingTable& table, const BindingRows& rows, const std::string& section, const std::string& key,
                  const std::string& value, const BindingNames& names);

// The table the window loop reads: the defaults from program start, replaced
// once from the settings file before SDL starts.
extern BindingTable LiveBindings;

// Input word of a player from a keyboard state indexed by scancode (numKeys entries).
uint16_t KeyboardButtons(int player, const bool* keyState, int numKeys);
bool IsBoundKey(int32_t scancode);
bool IsBoundPad(const BindingTable& table, PadControl control);

}  // namespace port
