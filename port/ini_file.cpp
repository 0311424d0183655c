/*
 * Reads and edits a text file of section headers and key=value lines, leaving the lines it does
 * not change as they were. Load fills the list of lines, Get and Set parse that list afresh on
 * each call, and Save writes it back whole. A change made by Set therefore reaches the disk only
 * through Save, and a later Load discards it if it was not saved.
 */
#include "port/ini_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/base/files.h"
#include "port/text_lines.h"

namespace port {

namespace {

// A carriage return counts as blank, so a line that still ends in one parses like any other.
bool IsIniBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A file saved by an editor may begin with a UTF-8 byte-order mark: it stays in
// the first line, but the line is read without it.
size_t BomLength(const std::vector<std::string>& lines, size_t i) {
    return (i == 0 && !lines.empty()) ? IniBomLength(lines[0].data(), lines[0].size()) : 0;
}

std::string LineText(const std::vector<std::string>& lines, size_t i) {
    return lines[i].substr(BomLength(lines, i));
}

}  // namespace

size_t IniBomLength(const char* bytes, size_t size) {
    return size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

std::string TrimIni(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsIniBlank(text[begin])) ++begin;
    while (end > begin && IsIniBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

// "[ video ]" gives "video" and "[]" gives an empty name. Text after the closing bracket makes the
// line no header, and name is then left untouched.
bool ParseIniSection(const std::string& line, std::string& name) {
    std::string t = TrimIni(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    name = TrimIni(t.substr(1, t.size() - 2));
    return true;
}

bool ParseIniKeyValue(const std::string& line, std::string& key, std::string& value) {
    std::string t = TrimIni(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') return false;
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = TrimIni(t.substr(0, eq));
    value = TrimIni(t.substr(eq + 1));
    return true;
}

IniFile::IniFile(std::string utf8Path) : path(std::move(utf8Path)) {}

std::vector<std::string> SplitIniLines(const char* bytes, size_t size) {
    std::vector<std::string> out;
    ForEachLine(bytes, size, [&](const char* line, const char* end) { out.emplace_back(line, end); });
    return out;
}

void IniFile::Load() {
    lines.clear();
    std::FILE* f = quillmar::OpenFile(path, "rb");
    // A file that cannot be opened leaves no lines, so every Get then returns an empty string.
    if (!f) return;
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    lines = SplitIniLines(bytes.data(), bytes.size());
}

std::string IniFile::Get(const std::string& section, const std::string& key) const {
    // Lines before the first header belong to the section with the empty name.
    std::string current;
    std::string name, k, v;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = LineText(lines, i);
        if (ParseIniSection(line, name)) {
            current = name;
        } else if (current == section && ParseIniKeyValue(line, k, v) && k == key) {
            // The first match wins. A missing key and a key with an empty value both give an empty
            // string.
            return v;
        }
    }
    return std::string();
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
    const std::string newLine = key + "=" + TrimIni(value);
    std::string current;
    std::string name, k, v;
    size_t insertAt = std::string::npos;    // after the section's last non-header line
    size_t lastHeader = std::string::npos;  // after the last line naming the section
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = LineText(lines, i);
        if (ParseIniSection(line, name)) {
            current = name;
            if (current == section) lastHeader = i + 1;
            continue;
        }
        if (current != section) continue;
        if (ParseIniKeyValue(line, k, v) && k == key) {
            // Changes the same first match that Get finds, and puts back a byte-order mark that
            // LineText had cut off.
            lines[i] = lines[i].substr(0, BomLength(lines, i)) + newLine;
            return;
        }
        insertAt = i + 1;
    }
    // With the lines "[a]", "x=1", "[b]", a new key of "a" goes in at index 2, just before "[b]".
    // A section with only a header gets it right under that header.
    if (insertAt == std::string::npos) insertAt = lastHeader;
    if (insertAt == std::string::npos) {
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back("[" + section + "]");
        insertAt = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
}

bool IniFile::Save(std::string* error) const {
    std::error_code ec;
    std::filesystem::path parent = quillmar::PathFromUtf8(path).parent_path();
    // An error here is dropped on purpose of the ec argument, which also avoids an exception; the
    // result rests on the write below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return quillmar::WriteFile(path, text.data(), text.size(), error);
}

}  // namespace port
