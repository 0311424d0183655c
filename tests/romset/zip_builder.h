/*
 * Each item goes through BuildZip, which packs its data, settles the header fields and appends a
 * local header with the stored bytes to one buffer and a central header to another. The central
 * headers are then joined on after the last item, followed by the end record and the comment.
 * Overrides change only what the headers claim, never the bytes stored, so one lie can be tested
 * at a time. The little-endian helpers serve both the builder and tests that patch a finished
 * archive.
 */
#pragma once
// Writes zip archives in memory for the reader's tests, with every field that
// a hostile archive could lie about open to override.
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmar::test {

using Bytes = std::vector<uint8_t>;

struct ZipItem {
    // The setters below return the item itself, so a test can chain them on a temporary, as in
    // ZipItem("a", data, 8).Size(4095).
    ZipItem(std::string name, Bytes data, uint16_t method = 8)
        : name(std::move(name)), data(std::move(data)), method(method) {}
    ZipItem& Crc(uint32_t v) { return crc = v, *this; }
    ZipItem& CompressedSize(uint32_t v) { return compressedSize = v, *this; }
    ZipItem& Size(uint32_t v) { return size = v, *this; }
    ZipItem& LocalExtra(uint16_t v) { return localExtra = v, *this; }
    ZipItem& CentralExtra(uint16_t v) { return centralExtra = v, *this; }

    std::string name;
    Bytes data;
    uint16_t method = 8;          // 0 stored, 8 deflate, others stored as given
    bool packed = false;          // data is already raw deflate data: stored as given
    std::optional<uint32_t> crc;  // the central directory's claims
    std::optional<uint32_t> compressedSize;
    std::optional<uint32_t> size;
    uint16_t localExtra = 0;    // extra bytes in the local header only
    uint16_t centralExtra = 0;  // extra bytes in the central header only
};

// Negative window bits make zlib leave out its own header and checksum, as zip entries require.
// The deflateBound size lets one Z_FINISH call take all the input.
inline Bytes RawDeflate(const Bytes& data) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&zs, uLong(data.size())) + 16);
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

inline uint32_t Crc(const Bytes& data) { return uint32_t(crc32(0, data.data(), uInt(data.size()))); }

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Low half first: 0x04034b50 is written as 50 4b 03 04.
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// No bounds check: at + 4 must not exceed the size of b.
inline uint32_t Le32At(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline void PutLe32At(Bytes& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
}

// The end record, for tests that plant one of their own.
inline Bytes EndRecord(uint16_t count, uint32_t dirSize, uint32_t dirOffset, uint16_t commentLength) {
    // Always 22 bytes, with the second count at offset 10, the directory size at 12 and its offset
    // at 16. The comment itself is left to the caller.
    Bytes b;
    Put32(b, 0x06054b50);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, count);
    Put16(b, count);
    Put32(b, dirSize);
    Put32(b, dirOffset);
    Put16(b, commentLength);
    return b;
}

inline Bytes BuildZip(const std::vector<ZipItem>& items, const Bytes& comment = {}) {
    Bytes zip, dir;
    for (const ZipItem& item : items) {
        Bytes packed = item.method == 8 && !item.packed ? RawDeflate(item.data) : item.data;
        // With packed set, the defaults describe the packed bytes, so claims about the unpacked
        // contents need Crc and Size.
        uint32_t crc = item.crc.value_or(Crc(item.data));
        uint32_t csize = item.compressedSize.value_or(uint32_t(packed.size()));
        uint32_t size = item.size.value_or(uint32_t(item.data.size()));
        // Taken before the local header is appended, since the central header must point at its
        // first byte.
        uint32_t offset = uint32_t(zip.size());
        Put32(zip, 0x04034b50);
        Put16(zip, 20);
        Put16(zip, 0);
        Put16(zip, item.method);
        Put32(zip, 0);
        Put32(zip, crc);
        Put32(zip, csize);
        Put32(zip, size);
        Put16(zip, uint16_t(item.name.size()));
        // The local header is 30 bytes before the name, so name "x" with 13 extra bytes puts the
        // data 44 bytes past offset.
        Put16(zip, item.localExtra);
        zip.insert(zip.end(), item.name.begin(), item.name.end());
        zip.insert(zip.end(), item.localExtra, 0xEE);
        zip.insert(zip.end(), packed.begin(), packed.end());

        Put32(dir, 0x02014b50);
        Put16(dir, 20);
        Put16(dir, 20);
        Put16(dir, 0);
        Put16(dir, item.method);
        Put32(dir, 0);
        Put32(dir, crc);
        Put32(dir, csize);
        Put32(dir, size);
        Put16(dir, uint16_t(item.name.size()));
        Put16(dir, item.centralExtra);
        Put16(dir, 0);
        Put16(dir, 0);
        Put16(dir, 0);
        Put32(dir, 0);
        Put32(dir, offset);
        dir.insert(dir.end(), item.name.begin(), item.name.end());
        dir.insert(dir.end(), item.centralExtra, 0xDD);
    }
    uint32_t dirOffset = uint32_t(zip.size());
    zip.insert(zip.end(), dir.begin(), dir.end());
    Bytes end = EndRecord(uint16_t(items.size()), uint32_t(dir.size()), dirOffset, uint16_t(comment.size()));
    zip.insert(zip.end(), end.begin(), end.end());
    zip.insert(zip.end(), comment.begin(), comment.end());
    return zip;
}

}  // namespace quillmar::test
