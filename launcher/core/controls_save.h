#pragma once
// Writes both players' bindings into the three controls files at once: every
// file goes through a staging copy, existing files are backed up, and the
// staging copies replace the targets only when all three are complete. Any
// failure restores what was already replaced, so the targets stay as they were.
#include <string>
#include <vector>

#include "launcher/core/file_ops.h"
#include "port/settings/bindings.h"

namespace launcher {

struct SaveStep {
    std::string target;
    std::string staging;
    std::string backup;
    bool existed = false;
    bool replaced = false;
};

// SDL's names of scancodes, gamepad buttons and axes (nullptr or "" for none).
struct BindingValueNames {
    const char* (*scancode)(int32_t code);
    const char* (*button)(int32_t button);
    const char* (*axis)(int32_t axis);
};

extern const char kControlsSaveError[];

// The launcher folder joined with each target's text, in save order.
std::vector<std::string> ControlsTargets(const std::string& folder);

// A key's value in a [keyboardN] section; "none" for no key or no name.
std::string KeyValue(int32_t scancode, const BindingValueNames& names);
// A control's value in a [gamepadN] section; "none" for no control or no name.
std::string PadValue(const port::PadControl& control, const BindingValueNames& names);

// Sets one binding line in a file's lines as the game's reader sees them: the
// first line it would read for the key changes, later ones go (the reader
// lets the last one win), and a missing key or section is added.
void SetBindingLine(std::vector<std::string>& lines, const std::string& section, const std::string& key,
                    const std::string& value);

// Every binding line of the table set into a file's text.
std::string WithBindings(const std::string& text, const port::BindingTable& table, const BindingValueNames& names);

// True when all three files were replaced; false with `error` set when the
// save failed and was rolled back.
bool SaveBindings(const std::string& folder, const port::BindingTable& table, std::string& error,
                  const BindingValueNames& names, FileOps& ops = RealFileOps());

}  // namespace launcher
