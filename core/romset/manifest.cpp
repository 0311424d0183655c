/*
 * Turns the text lists of a set profile into the manifest the loader works from.
 * ManifestFromProfile hands the lists to the RomManifest constructor, which splits them with
 * ParseFileList after taking an optional leading byte count off the graphics list; the cipher is
 * set afterwards, as the constructor has no parameter for it. Nothing here reports an error: a
 * malformed CRC becomes 0, which the loader takes as contents not to be compared.
 */
#include "core/romset/set_profile.h"

namespace quillmar {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The whole text as a 32-bit hexadecimal number; 0 when it is not one.
uint32_t ParseCrc(const std::string& text) {
    // Eight digits fill 32 bits; a ninth would shift the first one out, so longer text counts as
    // no number.
    if (text.empty() || text.size() > 8) return 0;
    uint32_t value = 0;
    for (char c : text) {
        int d = HexDigit(c);
        if (d < 0) return 0;
        value = (value << 4) | uint32_t(d);
    }
    return value;
}

}  // namespace

std::vector<ManifestEntry> ParseFileList(const std::string& text) {
    std::vector<ManifestEntry> entries;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        // Blanks at the end of the text leave an empty word, which must not become an entry.
        if (i == start) break;
        std::string word = text.substr(start, i - start);
        size_t colon = word.find(':');
        ManifestEntry entry;
        if (colon == std::string::npos) {
            entry.name = word;
        } else {
            entry.name = word.substr(0, colon);
            entry.crc = ParseCrc(word.substr(colon + 1));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

RomManifest::RomManifest(const std::string& programList, const std::string& graphicsList, const std::string& z80List,
                         const std::string& qsoundList, const std::string& keyList, const std::string& setName,
                         const std::string& parentName)
    : setName(setName), parentName(parentName) {
    program = ParseFileList(programList);
    std::string graphicsText = graphicsList;
    if (!graphicsText.empty() && graphicsText[0] == '@') {
        // "@hex" puts that many zero bytes before the first group.
        size_t i = 1;
        uint64_t start = 0;
        // At most 16 digits are taken, as many as 64 bits hold. "@200000 a.g1" gives 0x200000 and
        // leaves " a.g1"; without the blank, the a would be read as another digit.
        for (int d; i < graphicsText.size() && (d = HexDigit(graphicsText[i])) >= 0 && i <= 16; ++i)
            start = (start << 4) | uint64_t(d);
        graphicsStart = start;
        graphicsText = graphicsText.substr(i);
    }
    graphics = ParseFileList(graphicsText);
    z80 = ParseFileList(z80List);
    qsound = ParseFileList(qsoundList);
    key = ParseFileList(keyList);
}

RomManifest ManifestFromProfile(const SetProfile& profile) {
    RomManifest manifest(profile.programList, profile.graphicsList, profile.z80List, profile.qsoundList,
                         profile.keyList, profile.setName, profile.parentName);
    manifest.cipher = profile.cipher;
    return manifest;
}

}  // namespace quillmar
