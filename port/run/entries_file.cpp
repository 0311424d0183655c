/*
 * Reads hexadecimal addresses from text and merges a run's new ones into the file that keeps them.
 * MergeEntries checks and parses the old file first, adds the new addresses to the same ordered
 * set and rewrites the whole text from it, so the order and the lack of repeats come from
 * std::set. A file that is unreadable or has another first line ends the merge before anything is
 * written.
 */
#include "port/run/entries_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/base/files.h"
#include "port/run/write_or_say.h"
#include "port/settings/text_lines.h"

namespace port {

namespace {

// Lines were read with a 64-byte buffer: a longer line is pieces of 63
// characters, each read as a line.
constexpr size_t kPieceLength = 63;

// The header must be followed by a line end or the end of the file, so a longer first line that
// merely starts with the same words does not match.
bool StartsWithHeader(const std::vector<uint8_t>& bytes) {
    const size_t n = std::strlen(kEntriesHeader);
    return bytes.size() >= n && std::memcmp(bytes.data(), kEntriesHeader, n) == 0 &&
           (bytes.size() == n || bytes[n] == '\n' || bytes[n] == '\r');
}

}  // namespace

std::set<uint32_t> ParseEntries(const std::vector<uint8_t>& bytes) {
    std::set<uint32_t> addresses;
    ForEachLine(bytes, [&](const char* line, const char* end) {
        for (const char* piece = line; piece < end; piece += kPieceLength) {
            // The header itself is cut here: its 79 characters give a piece of 63 and one that
            // starts "or cannot follow". The second has no '#', and is skipped because 'o' is no
            // hexadecimal digit. A new header text must keep to that.
            const char* pieceEnd = end - piece > ptrdiff_t(kPieceLength) ? piece + kPieceLength : end;
            if (*piece == '#') continue;
            const char* p = piece;
            uint32_t value = 0;
            if (ParseHex(p, pieceEnd, value)) addresses.insert(value);
        }
    });
    return addresses;
}

bool MergeEntries(const std::string& path, const std::vector<uint32_t>& addresses, int digits) {
    std::set<uint32_t> all;
    std::error_code missing;
    if (std::filesystem::exists(quillmar::PathFromUtf8(path), missing)) {
        std::vector<uint8_t> bytes;
        if (!quillmar::ReadFile(path, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return false;
        }
        // An empty file passes and is filled like a new one.
        if (!bytes.empty() && !StartsWithHeader(bytes)) {
            std::fprintf(stderr, "entries: %s is not an entries file; it is left as it is\n", path.c_str());
            return false;
        }
        all = ParseEntries(bytes);
    }
    size_t added = 0;
    for (uint32_t a : addresses) added += all.insert(a).second ? 1 : 0;
    // With nothing new the file is not touched. An empty set goes on, which leaves a file with the
    // header alone.
    if (added == 0 && !all.empty()) return true;

    std::string text = std::string(kEntriesHeader) + "\n";
    char line[32];
    for (uint32_t a : all) {
        // digits is the least width: 1A2 with 6 digits gives 0001A2, and a longer value is written
        // whole.
        std::snprintf(line, sizeof line, "%0*X\n", digits, unsigned(a));
        text += line;
    }
    if (!WriteFileOrSay(path, text.data(), text.size())) return false;
    std::fprintf(stderr, "entries: %zu new (%zu in %s)\n", added, all.size(), path.c_str());
    return true;
}

}  // namespace port
