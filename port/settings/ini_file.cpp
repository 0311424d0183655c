/*
 * Keeps a settings file as a list of lines and works on that list, so that setting a key touches
 * one line. Load checks the whole text first and splits it only when it has no fault; Get, Keys
 * and Set then walk the lines from the top, tracking the current section as headers go by. Load
 * also records why a file was not taken in, and Save looks at that before writing. A document for
 * an existing file has to go through Load before Set and Save, or the file's old lines are lost.
 */
#include "port/settings/ini_file.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/base/files.h"
#include "port/settings/text_lines.h"

namespace port {

namespace {

bool IsIniBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A file saved by an editor may begin with a UTF-8 byte-order mark: it stays in
// the first line, but the line is read without it.
size_t BomLength(const std::vector<std::string>& lines, size_t i) {
    return (i == 0 && !lines.empty()) ? IniBomLength(lines[0].data(), lines[0].size()) : 0;
}

std::string LineText(const std::vector<std::string>& lines, size_t i) { return lines[i].substr(BomLength(lines, i)); }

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

bool ParseIniSection(const std::string& line, std::string& name) {
    std::string t = TrimIni(line);
    if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
    name = TrimIni(t.substr(1, t.size() - 2));
    return true;
}

bool ParseIniKeyValue(const std::string& line, std::string& key, std::string& value) {
    std::string t = TrimIni(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') return false;
    // Split at the first equals sign, so a value may hold more of them: "a=b=c" gives key "a" and
    // value "b=c".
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

namespace {

// The length of the UTF-8 sequence at p (1 to 4), 0 when it is not one:
// no overlong forms, no surrogates, nothing past U+10FFFF.
size_t Utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    // 80 to BF only continue a sequence, and C0, C1 and F5 to FF begin no valid one, so all of
    // these fall through to the 0 at the end.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        // E0 with a second byte below A0 would be overlong, and ED with one above 9F a surrogate:
        // U+D800 would be ED A0 80. The F0 and F4 limits work the same way, F4 8F BF BF being
        // U+10FFFF.
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so p[1] and the bytes after it are read only when they lie
    // inside the text.
    if (size_t(end - p) < n || p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return n;
}

std::string NotSettingsFile(const std::string& path, const std::string& fault) {
    return path + " is not a settings file: " + fault;
}

}  // namespace

std::string IniTextFault(const char* bytes, size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + size;
    size_t line = 1;
    const unsigned char* lineStart = p;
    auto tooLong = [&](const unsigned char* lineEnd) {
        if (lineEnd > lineStart && lineEnd[-1] == '\r') --lineEnd;
        return size_t(lineEnd - lineStart) > kIniLineLimit;
    };
    auto at = [&](const std::string& what) { return "line " + std::to_string(line) + " " + what; };
    while (p < end) {
        if (*p == '\n') {
            // The break leaves line and lineStart alone, so the same test after the loop is true
            // again and reports this line. That second test also covers a last line without a line
            // feed.
            if (tooLong(p)) break;
            ++p;
            ++line;
            lineStart = p;
            continue;
        }
        // Tested apart because Utf8Length takes a NUL as an ordinary one-byte character.
        if (*p == 0) return at("holds a NUL byte");
        const size_t n = Utf8Length(p, end);
        if (n == 0) return at("is not UTF-8 text");
        p += n;
    }
    if (tooLong(p)) return at("is longer than " + std::to_string(kIniLineLimit) + " bytes");
    return "";
}

std::string IniFileFault(const std::string& utf8Path) {
    IniFile document(utf8Path);
    document.Load();
    return document.fault.empty() ? std::string() : NotSettingsFile(utf8Path, document.fault);
}

void IniFile::Load() {
    lines.clear();
    fault.clear();
    unread.clear();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!quillmar::ReadFile(path, bytes, &error)) {
        // A path with nothing there counts as a new document: unread stays empty, so Save may
        // create the file.
        if (!quillmar::NothingAt(path)) unread = error;
        return;
    }
    const char* text = reinterpret_cast<const char*>(bytes.data());
    fault = IniTextFault(text, bytes.size());
    if (fault.empty()) lines = SplitIniLines(text, bytes.size());
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
    std::vector<std::string> keys;
    std::string current, name, k, v;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = LineText(lines, i);
        if (ParseIniSection(line, name))
            current = name;
        else if (current == section && ParseIniKeyValue(line, k, v))
            keys.push_back(k);
    }
    return keys;
}

std::string IniFile::Get(const std::string& section, const std::string& key) const {
    // Starts empty, so key lines above the first header are found under the section with the empty
    // name.
    std::string current;
    std::string name, k, v;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = LineText(lines, i);
        if (ParseIniSection(line, name)) {
            current = name;
        } else if (current == section && ParseIniKeyValue(line, k, v) && k == key) {
            return v;
        }
    }
    return std::string();
}

void IniFile::Set(const std::string& section, const std::string& key, const std::string& value) {
    // Get trims what it reads, so blanks at the ends of the value could not be read back; they are
    // dropped here.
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
            lines[i] = lines[i].substr(0, BomLength(lines, i)) + newLine;
            return;
        }
        // Comments and blank lines count too. With the lines [a], x=1, [b], setting y in section a
        // leaves insertAt at 2, so y goes in just before [b].
        insertAt = i + 1;
    }
    if (insertAt == std::string::npos) insertAt = lastHeader;
    if (insertAt == std::string::npos) {
        // A blank line sets the new section apart, unless the document is empty or already ends in
        // one.
        if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
        lines.push_back("[" + section + "]");
        insertAt = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
}

bool IniFile::Save(std::string* error) const {
    if (!fault.empty()) {
        if (error) *error = NotSettingsFile(path, fault) + "; it is left as it is";
        return false;
    }
    if (!unread.empty()) {
        if (error) *error = unread + "; it is left as it is";
        return false;
    }
    std::error_code ec;
    // With ec the call does not throw. Its result is not looked at; a folder that could not be
    // made shows as a failed write below.
    std::filesystem::path parent = quillmar::PathFromUtf8(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string text;
    for (const std::string& line : lines) {
        // CR LF line ends come out as plain line feeds, since splitting took the carriage return
        // off.
        text += line;
        text += '\n';
    }
    return quillmar::WriteFile(path, text.data(), text.size(), error);
}

}  // namespace port
