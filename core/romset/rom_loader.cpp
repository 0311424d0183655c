/*
 * Loads a ROM set into memory region by region and stops with a message at the first failure.
 * LoadRomSet gathers the zips and the folder to search into a RomSource, and ReadRomFile looks a
 * manifest entry up there, archives before folder, comparing the CRC when the manifest gives one.
 * ReadList joins program and sound files end to end, while LoadGraphics interleaves its files and
 * reorders the result. The key file must be parsed before Decipher runs, as it supplies the key
 * words and the range. After a failure the set may be partly filled.
 */
#include "core/romset/rom_loader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/base/files.h"
#include "core/romset/key_file.h"

namespace quillmar {
namespace {

constexpr size_t kGraphicsBlock = 2 * 1024 * 1024;
constexpr size_t kUnitSize = 8;

uint32_t Crc32(const std::vector<uint8_t>& bytes) {
    // zlib takes 32-bit lengths: feed large files in pieces.
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t done = 0;
    while (done < bytes.size()) {
        // A piece is at most 1 GB, which fits zlib's uInt, and the running crc carries over, so
        // the split does not change the result.
        size_t piece = std::min<size_t>(bytes.size() - done, 1u << 30);
        crc = crc32(crc, bytes.data() + done, uInt(piece));
        done += piece;
    }
    return uint32_t(crc);
}

// Zip entries may carry a folder, as in "set/a.p1", while manifest names do not.
std::string BaseName(const std::string& name) {
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool PathExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(PathFromUtf8(path), ec) && !ec;
}

// Appends bytes b0 b1 b2 b3 ... as b1 b0 b3 b2 ...; a last odd byte is dropped.
void AppendSwapped(std::vector<uint8_t>& region, const std::vector<uint8_t>& bytes) {
    size_t pairs = bytes.size() / 2;
    size_t at = region.size();
    region.resize(at + pairs * 2);
    for (size_t i = 0; i < pairs; ++i) {
        region[at + 2 * i] = bytes[2 * i + 1];
        region[at + 2 * i + 1] = bytes[2 * i];
    }
}

bool ReadList(const RomSource& source, const std::vector<ManifestEntry>& list, std::vector<uint8_t>& region,
              bool swapPairs, std::string& message) {
    region.clear();
    std::vector<uint8_t> bytes;
    for (const ManifestEntry& entry : list) {
        if (!ReadRomFile(source, entry, bytes, message)) return false;
        if (swapPairs)
            AppendSwapped(region, bytes);
        else
            region.insert(region.end(), bytes.begin(), bytes.end());
    }
    return true;
}

void Decipher(RomSet& set, ProgramCipher cipher) {
    size_t n = set.program.size() / 2;
    std::vector<uint16_t> words(n);
    for (size_t i = 0; i < n; ++i) words[i] = uint16_t((set.program[2 * i] << 8) | set.program[2 * i + 1]);
    // The words are deciphered in place in this copy, and set.program stays as loaded. cipherEnd
    // counts bytes, so half of it is the word index: 0x1000 bytes end the range at word 0x800.
    DecipherProgram(words.data(), words.data(), n, set.key, 0, set.cipherEnd / 2, cipher);
    set.opcodes.resize(set.program.size());
    for (size_t i = 0; i < n; ++i) {
        set.opcodes[2 * i] = uint8_t(words[i] >> 8);
        set.opcodes[2 * i + 1] = uint8_t(words[i]);
    }
}

// Groups of four files interleaved two bytes at a time, then every whole 2 MB
// block put into the renderer's order.
bool LoadGraphics(const RomSource& source, const RomManifest& manifest, std::vector<uint8_t>& region,
                  std::string& message) {
    region.assign(size_t(manifest.graphicsStart), 0);
    std::vector<uint8_t> files[4];
    for (size_t group = 0; group + 4 <= manifest.graphics.size(); group += 4) {
        for (int f = 0; f < 4; ++f)
            if (!ReadRomFile(source, manifest.graphics[group + size_t(f)], files[f], message)) return false;
        size_t s = files[0].size();
        for (int f = 1; f < 4; ++f) {
            // The four must match in size, because one index k runs over them all below.
            if (files[f].size() != s) {
                message = "graphics files of different sizes";
                return false;
            }
        }
        size_t base = region.size();
        region.resize(base + 4 * s, 0);
        // Each step takes two bytes from every file into one 8-byte unit: at k = 2 the unit starts
        // 8 bytes past base, and bytes 2 and 3 of file 1 land at 10 and 11.
        for (size_t k = 0; k + 1 < s; k += 2) {
            uint8_t* unit = region.data() + base + 4 * k;
            for (int f = 0; f < 4; ++f) {
                unit[2 * f] = files[f][k];
                unit[2 * f + 1] = files[f][k + 1];
            }
        }
    }
    // Blocks are counted from the start of the region, leading zero bytes included; a tail shorter
    // than 2 MB keeps its interleaved order.
    for (size_t block = 0; block + kGraphicsBlock <= region.size(); block += kGraphicsBlock)
        UnshuffleGraphics(region.data() + block, kGraphicsBlock / kUnitSize);
    return true;
}

}  // namespace

// Sorts each half first, then swaps the two middle quarters. For units 0 to 7 the halves become 0
// 2 1 3 and 4 6 5 7, and the swap gives 0 2 4 6 1 3 5 7. A power of two keeps the quarters equal
// at each level.
void UnshuffleGraphics(uint8_t* units, size_t n) {
    if (n <= 2) return;
    size_t half = n / 2;
    UnshuffleGraphics(units, half);
    UnshuffleGraphics(units + (n - half) * kUnitSize, half);
    size_t quarter = n / 4;
    std::swap_ranges(units + quarter * kUnitSize, units + half * kUnitSize, units + half * kUnitSize);
}

bool ReadRomFile(const RomSource& source, const ManifestEntry& entry, std::vector<uint8_t>& bytes,
                 std::string& message) {
    for (const ZipArchive& archive : source.archives) {
        for (const ZipEntry& zipEntry : archive.entries) {
            // With a CRC known the name is ignored, so a renamed file is still found.
            bool match = entry.crc != 0 ? zipEntry.crc == entry.crc : BaseName(zipEntry.name) == entry.name;
            if (!match) continue;
            // The CRC listed in the zip only picked the entry, so the unpacked bytes are checked
            // themselves. The first match settles the search: if it fails, no later archive or
            // folder is tried.
            if (!archive.Extract(zipEntry, bytes) || (entry.crc != 0 && Crc32(bytes) != entry.crc)) {
                message = "could not unpack " + zipEntry.name + " from " + archive.path;
                return false;
            }
            return true;
        }
    }
    if (source.folder.empty()) {
        message =
            "the set has no " + entry.name + " (it may be in the parent set's zip, which should be beside this one)";
        return false;
    }
    std::string path = source.folder + "/" + entry.name;
    if (!ReadFile(path, bytes)) {
        message = "missing file: " + path;
        return false;
    }
    if (entry.crc != 0) {
        uint32_t crc = Crc32(bytes);
        if (crc != entry.crc) {
            char line[160];
            std::snprintf(line, sizeof line, "%s is not the file this port is made from (CRC32 %08x, expected %08x)",
                          entry.name.c_str(), unsigned(crc), unsigned(entry.crc));
            message = line;
            return false;
        }
    }
    return true;
}

bool LoadRomSet(const std::string& path, const RomManifest& manifest, RomSet& set, std::string& message) {
    if (!PathExists(path)) {
        message = "there is no " + path;
        return false;
    }
    RomSource source;
    std::vector<std::string> toTry;
    std::string base;
    if (IsDirectory(path)) {
        source.folder = path;
        base = path;
    } else {
        toTry.push_back(path);
        size_t slash = path.rfind('/');
        base = slash == std::string::npos ? "." : path.substr(0, slash);
    }
    // The set's own zip is tried before its parent's. For "roms/b.zip" both are looked for in
    // "roms", and a candidate equal to the path is left out, being in the list already.
    for (const std::string* name : {&manifest.setName, &manifest.parentName}) {
        if (name->empty()) continue;
        std::string candidate = base + "/" + *name + ".zip";
        if (candidate != path) toTry.push_back(candidate);
    }
    for (size_t i = 0; i < toTry.size(); ++i) {
        ZipArchive archive;
        if (archive.Open(toTry[i])) {
            source.archives.push_back(std::move(archive));
        } else if (i == 0 && source.folder.empty()) {
            message = path + " is not a zip file";
            return false;
        }
    }

    // Swapping the pairs puts the high byte of each word first, the order in which Decipher reads
    // them.
    if (!ReadList(source, manifest.program, set.program, true, message)) return false;

    std::vector<uint8_t> keyBytes;
    if (manifest.key.empty()) {
        message = "the key file is not a RVX-5 key";
        return false;
    }
    if (!ReadRomFile(source, manifest.key[0], keyBytes, message)) return false;
    if (!ParseKeyFile(keyBytes, set)) {
        message = "the key file is not a RVX-5 key";
        return false;
    }
    // Without the board family's cipher the opcodes stay empty; the set is
    // still checked whole before it is refused.
    bool deciphered = CanDecipher(manifest.cipher);
    if (deciphered) Decipher(set, manifest.cipher);

    if (!LoadGraphics(source, manifest, set.graphics, message)) return false;
    if (!ReadList(source, manifest.z80, set.z80, false, message)) return false;
    if (!ReadList(source, manifest.qsound, set.qsound, true, message)) return false;
    if (!deciphered) {
        message = "this build cannot decipher the RVX-5 program";
        return false;
    }
    return true;
}

}  // namespace quillmar
