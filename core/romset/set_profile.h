#pragma once
// What a set must contain (RomManifest) and the values one build of a game
// program is made with (SetProfile).
#include <cstdint>
#include <string>
#include <vector>

namespace quillmar {

struct TranslationTables;  // the generated descriptor (generated/translation_tables.h)

struct ManifestEntry {
    std::string name;  // file name, no folder
    uint32_t crc = 0;  // 0: contents not compared; inside a zip found by name
};

// Which program cipher deciphers the set's opcodes.
enum class ProgramCipher : uint8_t {
    Board = 0,  // the board family's own: not in this build, so such sets refuse to load
    Test = 1,   // our invertible test cipher of the synthetic set
};

struct RomManifest {
    std::vector<ManifestEntry> program;
    std::vector<ManifestEntry> graphics;  // groups of four
    std::vector<ManifestEntry> z80;
    std::vector<ManifestEntry> qsound;
    std::vector<ManifestEntry> key;  // only the first is used
    std::string setName;
    std::string parentName;      // empty: no parent zip is looked for
    uint64_t graphicsStart = 0;  // zero bytes before the first group ("@hex" prefix)
    ProgramCipher cipher = ProgramCipher::Board;

    RomManifest() = default;
    RomManifest(const std::string& programList, const std::string& graphicsList, const std::string& z80List,
                const std::string& qsoundList, const std::string& keyList, const std::string& setName,
                const std::string& parentName);
};

// "name:crc32hex name ..." -> entries in order; a word without ":" has CRC 0.
std::vector<ManifestEntry> ParseFileList(const std::string& text);

struct SetProfile {
    const char* setName;      // "tolvek"
    const char* keyFile;      // "tolvek.key"
    const char* programList;  // the five manifest lists, "name:crc32 ..."
    const char* graphicsList;
    const char* z80List;
    const char* qsoundList;
    const char* keyList;
    const char* launcherName;     // "tolvek-launcher"
    const char* launcherSection;  // "game.tolvek"
    const char* startMessage;     // appended to a start-up failure when run without arguments
    const char* soundProgramId;   // 29-byte identification text at 0x16 of the known sound program; null: none known
    ProgramCipher cipher;
    const TranslationTables* translation;  // installed with SetActiveTranslation before the first frame
    const char* parentName;                // the parent set's zip name; the set name itself in the game programs
    bool placeholderLists;                 // the file lists stand in for the set's own: no real set can load
};

// The manifest of a profile: its lists, set and parent names, and cipher.
RomManifest ManifestFromProfile(const SetProfile& profile);

// The two game sets (libraries core_romset_profile_tolvek and core_romset_profile_tolvekb).
const SetProfile& TolvekProfile();   // Asia
const SetProfile& TolvekbProfile();  // Brazil

}  // namespace quillmar
