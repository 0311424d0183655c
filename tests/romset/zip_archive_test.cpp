// The zip reader on archives written here with zlib and by Info-ZIP, and on
// hostile ones: truncated, mutated, with sizes and offsets that lie.
#include "core/romset/zip_archive.h"

#include <gtest/gtest.h>

#include "tests/romset/temp_dir.h"
#include "tests/romset/zip_builder.h"

namespace quillmar {
namespace {

using test::BuildZip;
using test::Bytes;
using test::ZipItem;

Bytes Pattern(size_t size, uint32_t seed) {
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = uint8_t((i % 7 == 0) ? (seed >> 16) : (i & 0x3F));  // compressible, not trivially
    }
    return b;
}

struct Opened {
    bool ok;
    ZipArchive archive;
};

Opened OpenBytes(const test::TempDir& dir, const Bytes& zip, const std::string& name = "a.zip") {
    Opened o;
    o.ok = o.archive.Open(dir.Write(name, zip));
    return o;
}

TEST(ZipArchive, ExtractsStoredAndDeflatedEntriesWithTheirNames) {
    test::TempDir dir;
    Bytes one = Pattern(5000, 1), two = Pattern(1, 2), empty;
    Bytes zip = BuildZip({ZipItem("one.bin", one, 8), ZipItem("sub/dir/two.bin", two, 0), ZipItem("empty", empty, 0),
                          ZipItem("e8", empty, 8)});
    Opened o = OpenBytes(dir, zip);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.archive.path, dir.File("a.zip"));
    ASSERT_EQ(o.archive.entries.size(), 4u);
    EXPECT_EQ(o.archive.entries[1].name, "sub/dir/two.bin");
    EXPECT_EQ(o.archive.entries[0].method, 8);
    EXPECT_EQ(o.archive.entries[0].crc, test::Crc(one));
    EXPECT_EQ(o.archive.entries[0].size, 5000u);
    const Bytes* expected[] = {&one, &two, &empty, &empty};
    for (size_t i = 0; i < 4; ++i) {
        Bytes out;
        EXPECT_TRUE(o.archive.Extract(o.archive.entries[i], out)) << i;
        EXPECT_EQ(out, *expected[i]) << i;
    }
}

TEST(ZipArchive, RefusesWhatIsNotAZip) {
    test::TempDir dir;
    for (size_t size : {0, 1, 21}) EXPECT_FALSE(OpenBytes(dir, Bytes(size, 0x50)).ok) << size;
    ZipArchive missing;
    EXPECT_FALSE(missing.Open(dir.File("none.zip")));
    EXPECT_EQ(missing.path, dir.File("none.zip"));
    // A bare end record with no entries is a zip with nothing in it.
    Opened bare = OpenBytes(dir, test::EndRecord(0, 0, 0, 0));
    EXPECT_TRUE(bare.ok);
    EXPECT_TRUE(bare.archive.entries.empty());
}

TEST(ZipArchive, FindsTheEndRecordNearestTheEnd) {
    test::TempDir dir;
    Bytes data = Pattern(300, 3);
    std::vector<ZipItem> items = {ZipItem("a", data, 8), ZipItem("b", data, 0)};
    Bytes plain = BuildZip(items);
    uint32_t dirSize = 0, dirOffset = 0;
    {
        const uint8_t* end = plain.data() + plain.size() - 22;
        dirSize = end[12] | (end[13] << 8) | (end[14] << 16) | (uint32_t(end[15]) << 24);
        dirOffset = end[16] | (end[17] << 8) | (end[18] << 16) | (uint32_t(end[19]) << 24);
    }
    // Longest comment, ending in a fake record that lists one entry of the two:
    // being nearest the end, it wins.
    Bytes comment(65535, 'c');
    Bytes fake = test::EndRecord(1, dirSize, dirOffset, 0);
    std::copy(fake.begin(), fake.end(), comment.end() - 30);
    Opened o = OpenBytes(dir, BuildZip(items, comment));
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.archive.entries.size(), 1u);

    // The same comment without the fake: the real record, 65,535 bytes back, is found.
    Opened longest = OpenBytes(dir, BuildZip(items, Bytes(65535, 'c')), "b.zip");
    ASSERT_TRUE(longest.ok);
    EXPECT_EQ(longest.archive.entries.size(), 2u);
    // The window reaches one byte further than the longest comment, and no more.
    Bytes trailing = BuildZip(items, Bytes(65535, 'c'));
    trailing.push_back('c');
    EXPECT_TRUE(OpenBytes(dir, trailing, "c.zip").ok);
    trailing.push_back('c');
    EXPECT_FALSE(OpenBytes(dir, trailing, "d.zip").ok);
}

TEST(ZipArchive, ReadsDataAfterTheLocalHeadersOwnLengths) {
    test::TempDir dir;
    Bytes data = Pattern(777, 4);
    Opened o = OpenBytes(dir, BuildZip({ZipItem("x", data, 8).LocalExtra(13), ZipItem("y", data, 0).CentralExtra(9)}));
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.archive.entries.size(), 2u);
    for (const ZipEntry& e : o.archive.entries) {
        Bytes out;
        EXPECT_TRUE(o.archive.Extract(e, out)) << e.name;
        EXPECT_EQ(out, data) << e.name;
    }
}

// Entries whose central directory lies about them extract to false.
TEST(ZipArchive, RefusesEntriesWhoseSizesOrMethodLie) {
    test::TempDir dir;
    Bytes data = Pattern(4096, 5);
    struct Case {
        const char* what;
        ZipItem item;
    } cases[] = {
        {"stored, size differs", ZipItem("a", data, 0).Size(4095)},
        {"stored, compressed size past the file", ZipItem("a", data, 0).CompressedSize(0xFFFFFFF0u)},
        {"deflated to fewer bytes than claimed", ZipItem("a", data, 8).Size(4097)},
        {"deflated to more bytes than claimed", ZipItem("a", data, 8).Size(4095)},
        {"deflated, claims 4 GB", ZipItem("a", data, 8).Size(0xFFFFFFFFu)},
        {"deflated stream cut short", ZipItem("a", data, 8).CompressedSize(20)},
        {"bzip2", ZipItem("a", data, 12)},
        {"unknown method", ZipItem("a", data, 99)},
    };
    for (const Case& c : cases) {
        Opened o = OpenBytes(dir, BuildZip({c.item}));
        ASSERT_TRUE(o.ok) << c.what;
        ASSERT_EQ(o.archive.entries.size(), 1u) << c.what;
        Bytes out;
        EXPECT_FALSE(o.archive.Extract(o.archive.entries[0], out)) << c.what;
    }
}

TEST(ZipArchive, RefusesDirectoriesThatLieAboutThemselves) {
    test::TempDir dir;
    Bytes zip = BuildZip({ZipItem("a", Pattern(100, 6), 8)});
    size_t end = zip.size() - 22;
    auto with = [&](size_t field, uint32_t value) {
        Bytes z = zip;
        for (int b = 0; b < 4; ++b) z[end + field + size_t(b)] = uint8_t(value >> (8 * b));
        return z;
    };
    EXPECT_FALSE(OpenBytes(dir, with(12, 0xFFFFFFFFu)).ok);         // directory size past the file
    EXPECT_FALSE(OpenBytes(dir, with(16, 0xFFFFFFF0u)).ok);         // directory offset past the file
    EXPECT_FALSE(OpenBytes(dir, with(16, uint32_t(end - 10))).ok);  // size + offset past the file

    // A count larger than the directory holds keeps the entries that were there.
    Bytes many = zip;
    many[end + 10] = 0xFF;
    Opened o = OpenBytes(dir, many);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.archive.entries.size(), 1u);

    // A local header offset that points past the file, or at no header, fails to extract.
    ZipEntry e = o.archive.entries[0];
    Bytes out;
    for (uint32_t offset : {0xFFFFFFF0u, uint32_t(zip.size() - 10), 1u}) {
        e.offset = offset;
        EXPECT_FALSE(o.archive.Extract(e, out)) << offset;
    }
}

TEST(ZipArchive, EveryTruncationFailsOrListsWhatItCould) {
    test::TempDir dir;
    const std::vector<ZipItem> items = {ZipItem("a/one", Pattern(300, 7), 8), ZipItem("two", Pattern(40, 8), 0),
                                        ZipItem("three", Pattern(90, 9), 8)};
    const Bytes zip = BuildZip(items);
    constexpr size_t kEndRecord = 22;

    // A plain cut loses part of the end record: with no comment to stand in, nothing opens.
    for (size_t cut = 0; cut < zip.size(); ++cut) {
        EXPECT_FALSE(OpenBytes(dir, Bytes(zip.begin(), zip.begin() + long(cut))).ok) << cut;
    }

    // Cuts that lose stored bytes but keep the directory and the end record (moved
    // to follow the cut): every entry is listed; an entry that lay wholly before the
    // cut unpacks whole, and an entry the cut reached passes its CRC only with its own bytes.
    const uint32_t dirOffset = test::Le32At(zip, zip.size() - kEndRecord + 16);
    std::vector<size_t> ends;  // where each entry's stored bytes end
    {
        Opened whole = OpenBytes(dir, zip);
        ASSERT_TRUE(whole.ok);
        const auto& entries = whole.archive.entries;
        for (size_t i = 0; i < entries.size(); ++i)
            ends.push_back(i + 1 < entries.size() ? entries[i + 1].offset : dirOffset);
    }
    for (size_t cut = 0; cut < dirOffset; ++cut) {
        Bytes z(zip.begin(), zip.begin() + long(cut));
        z.insert(z.end(), zip.begin() + dirOffset, zip.end());
        test::PutLe32At(z, z.size() - kEndRecord + 16, uint32_t(cut));
        Opened o = OpenBytes(dir, z);
        ASSERT_TRUE(o.ok) << cut;
        ASSERT_EQ(o.archive.entries.size(), 3u) << cut;
        for (size_t i = 0; i < 3; ++i) {
            Bytes out;
            const bool extracted = o.archive.Extract(o.archive.entries[i], out);
            if (ends[i] <= cut) {
                EXPECT_TRUE(extracted) << cut << " " << i;
                EXPECT_EQ(out, items[i].data) << cut << " " << i;
            } else if (extracted && test::Crc(out) == o.archive.entries[i].crc) {
                // The loader takes what its CRC vouches for: only the entry's own bytes.
                EXPECT_EQ(out, items[i].data) << cut << " " << i;
            }
        }
    }
}

TEST(ZipArchive, MutatedBytesNeverCrash) {
    test::TempDir dir;
    Bytes zip = BuildZip({ZipItem("a/one", Pattern(200, 10), 8), ZipItem("two", Pattern(30, 11), 0)}, Bytes{'h', 'i'});
    for (size_t at = 0; at < zip.size(); ++at) {
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(zip[at] ^ 0x80), uint8_t(zip[at] + 1)}) {
            Bytes z = zip;
            z[at] = value;
            Opened o = OpenBytes(dir, z);
            for (const ZipEntry& e : o.archive.entries) {
                Bytes out;
                if (o.archive.Extract(e, out)) {
                    EXPECT_EQ(out.size(), e.size);
                }
            }
        }
    }
}

// Archives made by Info-ZIP at build time: a deflated and a stored one of the
// same three files, one of them in a folder.
TEST(ZipArchive, ReadsInfoZipArchives) {
    for (const char* name : {"infozip_deflated.zip", "infozip_stored.zip"}) {
        ZipArchive archive;
        ASSERT_TRUE(archive.Open(std::string(FIXTURE_DIR) + "/" + name)) << name;
        ASSERT_EQ(archive.entries.size(), 3u) << name;
        bool sawFolder = false;
        for (const ZipEntry& e : archive.entries) {
            Bytes out;
            ASSERT_TRUE(archive.Extract(e, out)) << name << " " << e.name;
            EXPECT_EQ(test::Crc(out), e.crc) << name << " " << e.name;
            EXPECT_EQ(e.method, std::string(name) == "infozip_stored.zip" ? 0 : 8) << e.name;
            sawFolder |= e.name == "sub/c.txt";
        }
        EXPECT_TRUE(sawFolder) << name;
    }
}

}  // namespace
}  // namespace quillmar
