#pragma once
// A small zip reader: finds the central directory, lists the entries and
// extracts one entry (stored or deflated) into memory. Single-volume archives
// with 32-bit sizes and offsets only. It reports nothing; callers word the failure.
#include <cstdint>
#include <string>
#include <vector>

namespace quillmar {

struct ZipEntry {
    std::string name;  // as stored, folders included
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t offset = 0;  // of the local file header
    uint16_t method = 0;  // 0 stored, 8 deflate
};

struct ZipArchive {
    std::string path;
    std::vector<ZipEntry> entries;  // central-directory order

    // True when the central directory was found and read whole.
    bool Open(const std::string& utf8Path);
    // True with exactly entry.size bytes in out.
    // Memory running out while unpacking is a false result too.
    bool Extract(const ZipEntry& entry, std::vector<uint8_t>& out) const;

private:
    bool ExtractBytes(const ZipEntry& entry, std::vector<uint8_t>& out) const;
};

}  // namespace quillmar
