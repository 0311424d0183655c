#include "core/romset/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#include "core/base/files.h"
#include "core/romset/file_range.h"

namespace quillmar {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kLocalHeaderSize = 30;
// 22 bytes of end record, at most 65,535 bytes of comment, plus one.
constexpr uint64_t kEndWindow = 65558;
// Deflate makes at most 258 bytes from two bits; an entry that claims more
// than this per stored byte cannot be genuine, so nothing that large is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file) std::fclose(file);
    }
};

// The central directory is walked for at most `count` entries, stopping at
// the first header that does not fit.
void ListEntries(const std::vector<uint8_t>& dir, uint32_t count, std::vector<ZipEntry>& entries) {
    uint64_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (dir.size() - at < kCentralHeaderSize) break;
        const uint8_t* h = dir.data() + at;
        if (Le32(h) != kCentralSignature) break;
        uint64_t nameLength = Le16(h + 28);
        uint64_t extraLength = Le16(h + 30);
        uint64_t commentLength = Le16(h + 32);
        if (nameLength > dir.size() - at - kCentralHeaderSize) break;
        ZipEntry entry;
        entry.method = Le16(h + 10);
        entry.crc = Le32(h + 16);
        entry.compressedSize = Le32(h + 20);
        entry.size = Le32(h + 24);
        entry.offset = Le32(h + 42);
        entry.name.assign(reinterpret_cast<const char*>(h + kCentralHeaderSize), size_t(nameLength));
        entries.push_back(std::move(entry));
        at += kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (at > dir.size()) break;
    }
}

struct InflateEnder {
    z_stream* stream;
    ~InflateEnder() { inflateEnd(stream); }
};

// The output grows with the bytes the stream really makes, never to more than
// the claimed size plus one byte (which proves the claim false), so a claim is
// never allocated before the data bears it out.
bool Inflate(const std::vector<uint8_t>& packed, uint32_t size, std::vector<uint8_t>& out) {
    constexpr uint64_t kFirstRoom = 1 << 16;
    const uint64_t limit = uint64_t(size) + 1;
    out.clear();
    z_stream zs{};
    if (inflateInit2_(&zs, -15, "1.3.1", int(sizeof(z_stream))) != Z_OK) return false;
    InflateEnder ender{&zs};
    zs.next_in = const_cast<Bytef*>(packed.data());
    zs.avail_in = uInt(packed.size());
    uint64_t produced = 0;
    for (;;) {
        if (produced == out.size()) {
            if (out.size() == limit) return false;
            out.resize(size_t(std::min(limit, std::max(kFirstRoom, 2 * uint64_t(out.size())))));
        }
        zs.next_out = out.data() + produced;
        zs.avail_out = uInt(out.size() - produced);
        const int result = inflate(&zs, Z_NO_FLUSH);
        produced = zs.total_out;
        if (result == Z_STREAM_END) break;
        // Input used up or the stream broken before its end: never the whole entry.
        if (result != Z_OK) return false;
    }
    if (produced != size) return false;
    out.resize(size_t(produced));
    return true;
}

}  // namespace

bool ZipArchive::Open(const std::string& utf8Path) {
    path = utf8Path;
    entries.clear();
    std::FILE* file = OpenFile(utf8Path, "rb");
    if (!file) return false;
    FileCloser closer{file};

    uint64_t fileSize = 0;
    if (!FileSize(file, fileSize)) return false;
    uint64_t window = std::min(fileSize, kEndWindow);
    if (window < kEndRecordSize) return false;
    std::vector<uint8_t> tail(static_cast<size_t>(window));
    if (ReadAt(file, fileSize - window, tail.data(), window) != window) return false;

    // The end record nearest the end of the file wins.
    uint64_t at = window - kEndRecordSize;
    for (;;) {
        if (Le32(tail.data() + at) == kEndSignature) break;
        if (at == 0) return false;
        --at;
    }
    const uint8_t* end = tail.data() + at;
    uint32_t count = Le16(end + 10);
    uint64_t dirSize = Le32(end + 12);
    uint64_t dirOffset = Le32(end + 16);
    // A directory that claims to lie past the file is not read (nor allocated).
    if (dirOffset > fileSize || dirSize > fileSize - dirOffset) return false;
    std::vector<uint8_t> dir(static_cast<size_t>(dirSize));
    if (ReadAt(file, dirOffset, dir.data(), dirSize) != dirSize) return false;

    ListEntries(dir, count, entries);
    return true;
}

bool ZipArchive::Extract(const ZipEntry& entry, std::vector<uint8_t>& out) const {
    // Memory that runs out while unpacking is this entry's failure, not the program's.
    try {
        return ExtractBytes(entry, out);
    } catch (const std::bad_alloc&) {
        out.clear();
        out.shrink_to_fit();
        return false;
    }
}

bool ZipArchive::ExtractBytes(const ZipEntry& entry, std::vector<uint8_t>& out) const {
    std::vector<uint8_t> packed;
    {
        std::FILE* file = OpenFile(path, "rb");
        if (!file) return false;
        FileCloser closer{file};
        uint64_t fileSize = 0;
        if (!FileSize(file, fileSize)) return false;
        uint8_t local[kLocalHeaderSize];
        if (ReadAt(file, entry.offset, local, kLocalHeaderSize) != kLocalHeaderSize) return false;
        if (Le32(local) != kLocalSignature) return false;
        uint64_t dataOffset = uint64_t(entry.offset) + kLocalHeaderSize + Le16(local + 26) + Le16(local + 28);
        // Stored bytes that would run past the file cannot all arrive: refuse before allocating.
        if (dataOffset > fileSize || entry.compressedSize > fileSize - dataOffset) return false;
        packed.resize(entry.compressedSize);
        if (ReadAt(file, dataOffset, packed.data(), entry.compressedSize) != entry.compressedSize) return false;
    }
    switch (entry.method) {
        case 0:
            if (packed.size() != entry.size) return false;
            out.swap(packed);
            return true;
        case 8:
            if (entry.size > (uint64_t(entry.compressedSize) + 1) * kMaxInflateRatio) return false;
            return Inflate(packed, entry.size, out);
        default: return false;
    }
}

}  // namespace quillmar
