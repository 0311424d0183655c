/*
 * Turns a binding table into INI text and puts it into the three controls files as one save.
 * SaveBindings works in two passes: the first prepares a staging file and, for a target that
 * exists, a backup; the second moves the staging files over the targets. The text comes from
 * WithBindings, which calls SetBindingLine for every player, action and device, so unrelated lines
 * are kept. A failed step throws, and a single catch block undoes the replacements made so far and
 * reports the failure through the return value and a fixed message.
 */
#include "launcher/core/controls_save.h"

#include <stdexcept>

#include "port/settings/ini_file.h"

namespace launcher {

const char kControlsSaveError[] =
    "Não foi possível salvar os controles. Confira se a pasta permite gravação. As cópias anteriores ficam em "
    ".controls.bak.";

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

constexpr const char* kTargetNames[] = {"controles.ini", "user/jogo.ini", "user/treino.ini"};

std::string Join(const std::string& folder, const char* text) { return folder + kSeparator + text; }

std::string NameOrNone(const char* name) { return (name && *name) ? std::string(name) : std::string("none"); }

// Carries a failed step to the catch block in SaveBindings. The reason goes no further, since the
// caller gets kControlsSaveError whatever failed.
struct SaveFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Require(bool ok, const char* reason) {
    if (!ok) throw SaveFailure(reason);
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace

std::vector<std::string> ControlsTargets(const std::string& folder) {
    std::vector<std::string> out;
    for (const char* name : kTargetNames) out.push_back(Join(folder, name));
    return out;
}

std::string KeyValue(int32_t scancode, const BindingValueNames& names) {
    return scancode == 0 ? std::string("none") : NameOrNone(names.scancode(scancode));
}

// Index 0 is a valid button or axis, so a negative number means unset. A button wins when both are
// set.
std::string PadValue(const port::PadControl& control, const BindingValueNames& names) {
    if (control.button >= 0) return NameOrNone(names.button(control.button));
    if (control.axis >= 0) return NameOrNone(names.axis(control.axis));
    return "none";
}

// Example: adding down to the lines [keyboard1], up=W, blank, [gamepad1] leaves insertAt at 2, so
// the new line lands right under up=W and before the blank. When a section occurs twice, a missing
// key goes into the last one.
void SetBindingLine(std::vector<std::string>& lines, const std::string& section, const std::string& key,
                    const std::string& value) {
    const std::string newLine = key + "=" + value;
    std::string current, k, v;
    bool written = false;
    size_t insertAt = std::string::npos;  // after the section's last line that is not blank
    for (size_t i = 0; i < lines.size();) {
        port::BindingLineKind kind = port::ClassifyBindingLine(lines[i], current, k, v);
        const bool inSection = kind != port::BindingLineKind::Section && current == section;
        if (kind == port::BindingLineKind::Section && current == section) insertAt = i + 1;
        if (inSection && kind == port::BindingLineKind::Key && k == key) {
            if (written) {
                // The following line slides into index i, so the loop goes on without advancing.
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            lines[i] = newLine;
            written = true;
        }
        if (inSection && !port::TrimIni(lines[i]).empty()) insertAt = i + 1;
        ++i;
    }
    if (written) return;
    if (insertAt == std::string::npos) {
        // A blank line sets the new section off from earlier text, unless the file is empty or
        // already ends in one.
        if (!lines.empty() && !port::TrimIni(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + section + "]");
        insertAt = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
}

std::string WithBindings(const std::string& text, const port::BindingTable& table, const BindingValueNames& names) {
    std::vector<std::string> lines = port::SplitIniLines(text.data(), text.size());
    for (int p = 0; p < port::kBindingPlayers; ++p) {
        const std::string number = std::to_string(p + 1);
        for (int a = 0; a < port::kActionCount; ++a) {
            const std::string key = port::InputActions[a].name;
            SetBindingLine(lines, "keyboard" + number, key, KeyValue(table.keys[p][a], names));
            SetBindingLine(lines, "gamepad" + number, key, PadValue(table.pads[p][a], names));
        }
    }
    return JoinLines(lines);
}

bool SaveBindings(const std::string& folder, const port::BindingTable& table, std::string& error,
                  const BindingValueNames& names, FileOps& ops) {
    std::vector<SaveStep> steps;
    try {
        Require(ops.CreateFolders(Join(folder, "user")), "user folder");
        const std::string base = Join(folder, "controles.ini");
        for (const std::string& target : ControlsTargets(folder)) {
            // The step is recorded before its files are touched, so the catch block also removes a
            // staging file left half written. The reference holds only until the next
            // emplace_back.
            SaveStep& step = steps.emplace_back();
            step.target = target;
            step.staging = target + ".controls.tmp";
            step.backup = target + ".controls.bak";
            PathStatus status = ops.Status(target);
            Require(status != PathStatus::Unknown, "target status");
            step.existed = status == PathStatus::Present;

            // The staging copy is always rewritten from the start, so one left
            // by an earlier crash never leaks into it.
            if (step.existed) {
                Require(ops.Copy(target, step.staging), "staging failed");
            } else {
                // A target that does not exist yet starts from controles.ini, so the other lines
                // there carry over. Nothing has been replaced at this point, so this is the text
                // from before the save.
                PathStatus baseStatus = ops.Status(base);
                Require(baseStatus != PathStatus::Unknown, "base status");
                if (baseStatus == PathStatus::Present)
                    Require(ops.Copy(base, step.staging), "staging failed");
                else
                    Require(ops.Write(step.staging, std::string()), "staging failed");
            }
            std::string text;
            Require(ops.Read(step.staging, text), "staging failed");
            Require(ops.Write(step.staging, WithBindings(text, table, names)), "staging failed");
            // Backups belong to the first pass: once replacing starts, each target that existed
            // already has a copy to restore from.
            if (step.existed) Require(ops.Copy(target, step.backup), "backup failed");
        }
        for (SaveStep& step : steps) {
            Require(ops.Replace(step.staging, step.target), "replace failed");
            step.replaced = true;
        }
        return true;
    } catch (...) {
        for (const SaveStep& step : steps) {
            if (step.replaced) {
                // A target that was absent before the save has no backup, so undoing it means
                // deleting it.
                if (step.existed)
                    ops.Copy(step.backup, step.target);
                else
                    ops.Remove(step.target);
            }
            ops.Remove(step.staging);
        }
        error = kControlsSaveError;
        return false;
    }
}

}  // namespace launcher
