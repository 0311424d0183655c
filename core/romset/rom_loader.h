#pragma once
// Loads a ROM set from a folder, a zip, or a zip with the parent set's zip
// beside it, checking every file against the manifest's CRC-32.
#include <cstdint>
#include <string>
#include <vector>

#include "core/romset/rom_set.h"
#include "core/romset/set_profile.h"
#include "core/romset/zip_archive.h"

namespace quillmar {

// The places one load searches: the archives that opened, in the order they
// were tried, and a folder (empty unless the path named one).
struct RomSource {
    std::vector<ZipArchive> archives;
    std::string folder;
};

// True when the whole set loaded; false with a one-line message otherwise.
bool LoadRomSet(const std::string& path, const RomManifest& manifest, RomSet& set, std::string& message);

bool ReadRomFile(const RomSource& source, const ManifestEntry& entry, std::vector<uint8_t>& bytes,
                 std::string& message);

// Reorders n 8-byte units in place: those at even positions in order, then
// those at odd positions (n a power of two, at least 2).
void UnshuffleGraphics(uint8_t* units, size_t n);

}  // namespace quillmar
