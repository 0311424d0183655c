#pragma once
// A small line-preserving ini document. It reads a whole file into its lines,
// answers a key of a section, sets a key by changing or inserting exactly one
// line, and writes the lines back: every line it does not set (comments, blank
// lines, other programs' sections and keys, odd spacing) survives unchanged, so
// the game and the launcher can share one settings file.
// Paths are UTF-8 on every platform.
#include <string>
#include <string_view>
#include <vector>

namespace port {

class IniFile {
public:
    std::string path;                // UTF-8
    std::vector<std::string> lines;  // without their line ends
    std::string fault;               // after Load: why the file is no ini text; "" when it is (or is missing)
    std::string unread;              // after Load: why a file that is there was not read whole; "" otherwise

    explicit IniFile(std::string utf8Path);

    // Reads the file; a missing or unreadable file gives an empty document.
    // A file that is there but could not be read whole, or is no ini text
    // (IniTextFault), gives one too, and Save refuses to write over it: the
    // user's other lines would be lost.
    void Load();
    // The value of the first key line of the section; empty when there is none.
    std::string Get(const std::string& section, const std::string& key) const;
    // Every key of the section, in the order of its lines.
    std::vector<std::string> Keys(const std::string& section) const;
    // Changes the first matching key line, or inserts one after the section's
    // last line, adding the section at the end when it is missing.
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Writes every line with a line feed, creating missing folders first; the
    // old file is replaced only by a whole new one. False with a message when
    // the file could not be written, or was loaded and is no ini text or was
    // there and unreadable.
    bool Save(std::string* error = nullptr) const;
};

// A file's bytes as IniFile::Load keeps them: split at each line feed, one
// carriage return taken off a line's end, the empty text after a final line
// feed no line.
std::vector<std::string> SplitIniLines(const char* bytes, size_t size);

// The longest line an ini document is read with, line end excluded.
inline constexpr size_t kIniLineLimit = 4096;

// Why the bytes are not text an ini document is read from (a NUL byte, bytes
// that are not UTF-8, a line longer than the limit), naming the line; "" when
// they are. Such a file is someone else's, never a settings file.
std::string IniTextFault(const char* bytes, size_t size);

// IniTextFault of a file, as a message naming the path; "" for a file that is
// text, missing or unreadable (Load reads those as an empty document).
std::string IniFileFault(const std::string& utf8Path);

// 3 when the bytes begin with a UTF-8 byte-order mark (an editor's signature,
// no part of the first line's text), else 0.
size_t IniBomLength(const char* bytes, size_t size);

// Blanks, tabs and carriage returns off both ends; no other character.
std::string TrimIni(std::string_view text);
// "[ name ]" -> true and "name".
bool ParseIniSection(const std::string& line, std::string& name);
// "key = value" (not a ";" or "#" comment) -> true, key and value trimmed.
bool ParseIniKeyValue(const std::string& line, std::string& key, std::string& value);

}  // namespace port
