// Loading the synthetic set from a folder, a zip and a zip beside its parent,
// and the loader's every failure message from sets broken on purpose.
#include "core/romset/rom_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "core/romset/key_file.h"
#include "tests/romset/temp_dir.h"
#include "tests/romset/zip_builder.h"
#include "tests/testset/test_set.h"

namespace quillmar {
namespace {

using test::Bytes;

Bytes ReadAll(const std::string& path) {
    Bytes b;
    EXPECT_TRUE(ReadFile(path, b)) << path;
    return b;
}

RomManifest TestManifest() { return ManifestFromProfile(TestSetProfile()); }

std::string Load(const std::string& path, const RomManifest& manifest, RomSet* out = nullptr) {
    RomSet set;
    std::string message;
    bool ok = LoadRomSet(path, manifest, set, message);
    if (out) *out = set;
    if (ok) {
        EXPECT_TRUE(message.empty());
    }
    return ok ? "ok" : message;
}

// A copy of the set's folder that a test may break.
std::string CopySet(const test::TempDir& dir) {
    std::string folder = dir.File("set");
    std::filesystem::copy(PathFromUtf8(TestSetFolder()), PathFromUtf8(folder));
    return folder;
}

class LoadedSet : public ::testing::TestWithParam<const char*> {};

TEST_P(LoadedSet, GivesBackThePlainRegions) {
    std::string source = GetParam();
    std::string path = source == "folder" ? TestSetFolder() : source == "zip" ? TestSetZip() : TestSetCloneZip();
    RomSet set;
    ASSERT_EQ(Load(path, TestManifest(), &set), "ok");

    Bytes plain = ReadAll(TestSetPlain("program"));
    EXPECT_EQ(set.graphics, ReadAll(TestSetPlain("graphics")));
    EXPECT_EQ(set.z80, ReadAll(TestSetPlain("z80")));
    EXPECT_EQ(set.qsound, ReadAll(TestSetPlain("qsound")));
    ASSERT_EQ(set.program.size(), plain.size());
    ASSERT_EQ(set.opcodes.size(), plain.size());
    ASSERT_EQ(set.cipherEnd, 0x40000u);

    // Code words are fetched deciphered; the vector table and everything past
    // the range are read as data, as stored.
    size_t codeDiffers = 0;
    for (size_t a = 0; a < plain.size(); a += 2) {
        bool vectors = a >= 8 && a < 0x400;
        bool inRange = a < set.cipherEnd;
        if (inRange && !vectors) {
            EXPECT_TRUE(set.opcodes[a] == plain[a] && set.opcodes[a + 1] == plain[a + 1]) << std::hex << a;
            codeDiffers += set.program[a] != plain[a] || set.program[a + 1] != plain[a + 1];
        } else {
            EXPECT_TRUE(set.program[a] == plain[a] && set.program[a + 1] == plain[a + 1]) << std::hex << a;
        }
        if (!inRange) {
            EXPECT_TRUE(set.opcodes[a] == plain[a] && set.opcodes[a + 1] == plain[a + 1]) << std::hex << a;
        }
        if (::testing::Test::HasFailure()) break;
    }
    // The cipher changes nearly every word it touches.
    EXPECT_GT(codeDiffers, (0x40000 - 0x400) / 2 * 99 / 100);
}

INSTANTIATE_TEST_SUITE_P(FromEachForm, LoadedSet, ::testing::Values("folder", "zip", "zip beside its parent"));

TEST(LoadRomSet, RefusesMissingPathsAndNonZips) {
    test::TempDir dir;
    EXPECT_EQ(Load(dir.File("nothing"), TestManifest()), "there is no " + dir.File("nothing"));
    std::string junk = dir.Write("junk.zip", Bytes(100, 'j'));
    EXPECT_EQ(Load(junk, TestManifest()), junk + " is not a zip file");
}

TEST(LoadRomSet, NamesTheFileThatIsMissingOrDifferent) {
    test::TempDir dir;
    std::string folder = CopySet(dir);
    std::filesystem::remove(PathFromUtf8(folder + "/tvt.g3"));
    EXPECT_EQ(Load(folder, TestManifest()), "missing file: " + folder + "/tvt.g3");

    std::filesystem::remove_all(PathFromUtf8(folder));
    folder = CopySet(dir);
    Bytes z1 = ReadAll(folder + "/tvt.z1");
    uint32_t expected = test::Crc(z1);
    z1[100] ^= 1;
    dir.Write("set/tvt.z1", z1);
    char line[160];
    std::snprintf(line, sizeof line, "tvt.z1 is not the file this port is made from (CRC32 %08x, expected %08x)",
                  test::Crc(z1), expected);
    EXPECT_EQ(Load(folder, TestManifest()), line);

    // The missing key file is missing like any other.
    std::filesystem::remove_all(PathFromUtf8(folder));
    folder = CopySet(dir);
    std::filesystem::remove(PathFromUtf8(folder + "/tvtest.key"));
    EXPECT_EQ(Load(folder, TestManifest()), "missing file: " + folder + "/tvtest.key");
}

#ifndef _WIN32
// A set file must be a regular file: a device never ends and a named pipe would
// wait for a writer. Either fails at once, as a file that cannot be read.
TEST(LoadRomSet, RefusesSetFilesThatAreNotRegularFiles) {
    test::TempDir dir;
    std::string folder = CopySet(dir);
    const std::string pipe = folder + "/tvt.p2";
    std::filesystem::remove(PathFromUtf8(pipe));
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(Load(folder, TestManifest()), "missing file: " + pipe);

    std::filesystem::remove_all(PathFromUtf8(folder));
    folder = CopySet(dir);
    const std::string zero = folder + "/tvt.g1";
    std::filesystem::remove(PathFromUtf8(zero));
    std::filesystem::create_symlink("/dev/zero", PathFromUtf8(zero));
    EXPECT_EQ(Load(folder, TestManifest()), "missing file: " + zero);
}
#endif

TEST(LoadRomSet, SaysTheParentMayHoldWhatTheZipLacks) {
    // The clone's zip without the parent beside it.
    test::TempDir dir;
    std::string zip = dir.File("tvtest.zip");
    std::filesystem::copy_file(PathFromUtf8(TestSetCloneZip()), PathFromUtf8(zip));
    EXPECT_EQ(Load(zip, TestManifest()),
              "the set has no tvt.g1 (it may be in the parent set's zip, which should be beside this one)");
}

TEST(LoadRomSet, ReportsAnEntryThatDoesNotUnpack) {
    test::TempDir dir;
    ZipArchive whole;
    ASSERT_TRUE(whole.Open(TestSetZip()));
    // Every file, the samples' second stored with a wrong central CRC claim
    // that matches the manifest while the contents do not.
    std::vector<test::ZipItem> items;
    const RomManifest manifest = TestManifest();
    for (const ZipEntry& e : whole.entries) {
        Bytes data;
        ASSERT_TRUE(whole.Extract(e, data));
        test::ZipItem item("inner/" + e.name, data, 0);
        if (e.name == "tvt.q2") item.data[7] ^= 0x40;
        item.crc = e.crc;
        items.push_back(item);
    }
    std::string path = dir.Write("mine.zip", test::BuildZip(items));
    EXPECT_EQ(Load(path, manifest), "could not unpack inner/tvt.q2 from " + path);

    // A matching entry in a method the reader lacks does not unpack either.
    items.clear();
    for (const ZipEntry& e : whole.entries) {
        Bytes data;
        ASSERT_TRUE(whole.Extract(e, data));
        items.push_back(test::ZipItem(e.name, data, e.name == "tvt.p2" ? 12 : 8));
    }
    path = dir.Write("bzip.zip", test::BuildZip(items));
    EXPECT_EQ(Load(path, manifest), "could not unpack tvt.p2 from " + path);

    // Renamed and in folders, entries are still found by CRC.
    items.clear();
    for (const ZipEntry& e : whole.entries) {
        Bytes data;
        ASSERT_TRUE(whole.Extract(e, data));
        items.push_back(test::ZipItem("x/y/renamed_" + e.name, data, 8));
    }
    EXPECT_EQ(Load(dir.Write("renamed.zip", test::BuildZip(items)), manifest), "ok");
}

TEST(LoadRomSet, RefusesKeyFilesThatAreShortOrAbsentFromTheManifest) {
    test::TempDir dir;
    std::string folder = CopySet(dir);
    Bytes key = ReadAll(folder + "/tvtest.key");
    RomManifest manifest = TestManifest();
    key.resize(19);
    dir.Write("set/tvtest.key", key);
    manifest.key[0].crc = test::Crc(key);
    EXPECT_EQ(Load(folder, manifest), "the key file is not a RVX-5 key");

    manifest.key.clear();
    EXPECT_EQ(Load(folder, manifest), "the key file is not a RVX-5 key");
}

TEST(LoadRomSet, RefusesGraphicsGroupsOfDifferentSizes) {
    test::TempDir dir;
    std::string folder = CopySet(dir);
    Bytes g6 = ReadAll(folder + "/tvt.g6");
    g6.resize(g6.size() - 2);
    dir.Write("set/tvt.g6", g6);
    RomManifest manifest = TestManifest();
    manifest.graphics[5].crc = 0;
    EXPECT_EQ(Load(folder, manifest), "graphics files of different sizes");
}

TEST(LoadRomSet, TakesFromTheSetsZipInAFolderWhatItHolds) {
    // The folder's own program file is wrong, but the set's zip in the folder
    // holds the right one, and the zip is searched first.
    test::TempDir dir;
    std::string folder = CopySet(dir);
    std::filesystem::copy_file(PathFromUtf8(TestSetCloneZip()), PathFromUtf8(folder + "/tvtest.zip"));
    dir.Write("set/tvt.p1", Bytes(16, 0));
    EXPECT_EQ(Load(folder, TestManifest()), "ok");
    // A zip path whose set zip beside it is a different file: both are searched.
    std::string other = dir.File("set/other.zip");
    std::filesystem::copy_file(PathFromUtf8(dir.File("set/tvtest.zip")), PathFromUtf8(other));
    std::filesystem::remove(PathFromUtf8(folder + "/tvtest.zip"));
    EXPECT_EQ(Load(other, TestManifest()),
              "the set has no tvt.g1 (it may be in the parent set's zip, which should be beside this one)");
    std::filesystem::copy_file(PathFromUtf8(TestSetDir() + "/split/tvtbase.zip"),
                               PathFromUtf8(folder + "/tvtbase.zip"));
    EXPECT_EQ(Load(other, TestManifest()), "ok");
}

TEST(LoadRomSet, OpensFoldersAndZipsNamedOutsideAscii) {
    test::TempDir dir;
    std::string folder = dir.File("conjunto ç ã");
    std::filesystem::copy(PathFromUtf8(TestSetFolder()), PathFromUtf8(folder));
    EXPECT_EQ(Load(folder, TestManifest()), "ok");
    std::string zip = folder + "/coleção.zip";
    std::filesystem::copy_file(PathFromUtf8(TestSetZip()), PathFromUtf8(zip));
    EXPECT_EQ(Load(zip, TestManifest()), "ok");
}

// Only "/" separates folders: a path with none looks for the set's zip in the
// current folder.
TEST(LoadRomSet, APathWithoutSlashLooksBesideTheCurrentFolder) {
    test::TempDir dir;
    std::filesystem::copy_file(PathFromUtf8(TestSetZip()), PathFromUtf8(dir.File("tvtest.zip")));
#ifdef _WIN32
    std::filesystem::create_directories(PathFromUtf8(dir.File("sub")));
    std::filesystem::copy_file(PathFromUtf8(TestSetCloneZip()), PathFromUtf8(dir.File("sub/clone.zip")));
#else
    std::filesystem::copy_file(PathFromUtf8(TestSetCloneZip()), PathFromUtf8(dir.File("sub\\clone.zip")));
#endif
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(PathFromUtf8(dir.Path()));
    std::string result = Load("sub\\clone.zip", TestManifest());
    std::filesystem::current_path(before);
    EXPECT_EQ(result, "ok");  // the graphics came from ./tvtest.zip
}

// The game profiles: a set whose files carry the game's names but not its
// contents is refused by CRC, and a set that passes every check is still
// refused, since this build lacks the board's cipher.
TEST(LoadRomSet, GameProfilesCheckEveryFileThenRefuseToDecipher) {
    test::TempDir dir;
    RomManifest game = ManifestFromProfile(TolvekProfile());
    std::string folder = dir.File("tolvek");
    std::filesystem::create_directories(PathFromUtf8(folder));
    std::vector<const std::vector<ManifestEntry>*> lists = {&game.program, &game.graphics, &game.z80, &game.qsound,
                                                            &game.key};
    for (const auto* list : lists)
        for (const ManifestEntry& e : *list) dir.Write("tolvek/" + e.name, Bytes(64, 0x11));
    char line[160];
    std::snprintf(line, sizeof line, "%s is not the file this port is made from (CRC32 %08x, expected %08x)",
                  game.program[0].name.c_str(), test::Crc(Bytes(64, 0x11)), game.program[0].crc);
    EXPECT_EQ(Load(folder, game), line);

    RomManifest boardCipher = TestManifest();
    boardCipher.cipher = ProgramCipher::Board;
    RomSet set;
    EXPECT_EQ(Load(TestSetZip(), boardCipher, &set), "this build cannot decipher the RVX-5 program");
    EXPECT_FALSE(set.qsound.empty());  // every file was read and checked first
}

// Small sets made here, every CRC 0 so the loader takes the files by name.
class SmallSet : public ::testing::Test {
protected:
    test::TempDir dir;
    RomManifest manifest;

    void SetUp() override {
        Bytes key(20, 0);
        dir.Write("key", key);
        dir.Write("p", Bytes{1, 2, 3, 4, 5});
        manifest = RomManifest("p", "", "", "", "key", "small", "");
        manifest.cipher = ProgramCipher::Test;
    }
    RomSet LoadOk() {
        RomSet set;
        EXPECT_EQ(Load(dir.Path(), manifest, &set), "ok");
        return set;
    }
};

TEST_F(SmallSet, ProgramPairsAreSwappedAndAnOddByteDropped) {
    RomSet set = LoadOk();
    EXPECT_EQ(set.program, (Bytes{2, 1, 4, 3}));
    EXPECT_EQ(set.opcodes, set.program);  // key file with an empty range
}

TEST_F(SmallSet, GraphicsInterleaveInGroupsOfFour) {
    const char names[] = "ABCD";
    for (int f = 0; f < 4; ++f)
        dir.Write(std::string(1, names[f]), Bytes{uint8_t(0xA0 + f * 0x10), uint8_t(0xA1 + f * 0x10), 7, 8});
    manifest.graphics = ParseFileList("A B C D nine");
    RomSet set = LoadOk();  // the fifth, left over, is never read
    EXPECT_EQ(set.graphics, (Bytes{0xA0, 0xA1, 0xB0, 0xB1, 0xC0, 0xC1, 0xD0, 0xD1, 7, 8, 7, 8, 7, 8, 7, 8}));
    manifest.graphics = ParseFileList("A B C");
    EXPECT_TRUE(LoadOk().graphics.empty());
    manifest = RomManifest("p", "@10 A B C D", "", "", "key", "small", "");
    manifest.cipher = ProgramCipher::Test;
    set = LoadOk();
    ASSERT_EQ(set.graphics.size(), 16u + 16u);
    EXPECT_EQ(set.graphics[15], 0);
    EXPECT_EQ(set.graphics[16], 0xA0);
}

TEST_F(SmallSet, WholeTwoMegabyteBlocksAreReorderedAndTheTailIsNot) {
    // Four files of 1.25 MB: 5 MB of units, numbered in interleaved order.
    const size_t fileSize = 0x140000;
    Bytes files[4];
    for (int f = 0; f < 4; ++f) {
        files[f].resize(fileSize);
        for (size_t k = 0; k < fileSize; k += 2) {
            uint32_t unit = uint32_t(k / 2);  // each 8-byte unit takes two bytes of every file
            files[f][k] = uint8_t(unit >> 8 * (f & 1 ? 2 : 0));
            files[f][k + 1] = uint8_t(unit >> (8 * (f & 1 ? 2 : 0) + 8));
        }
        dir.Write("g" + std::to_string(f), files[f]);
    }
    manifest.graphics = ParseFileList("g0 g1 g2 g3");
    RomSet set = LoadOk();
    ASSERT_EQ(set.graphics.size(), 4 * fileSize);
    auto unitAt = [&](size_t position) {
        const uint8_t* u = set.graphics.data() + 8 * position;
        return uint32_t(u[0] | (u[1] << 8) | (u[2] << 16) | (u[3] << 24));
    };
    const size_t perBlock = 0x40000;
    for (size_t block = 0; block < 2; ++block)
        for (size_t i = 0; i < perBlock; ++i) {
            size_t expected = block * perBlock + (i < perBlock / 2 ? 2 * i : 2 * (i - perBlock / 2) + 1);
            ASSERT_EQ(unitAt(block * perBlock + i), expected) << block << " " << i;
        }
    for (size_t i = 2 * perBlock; i < 4 * fileSize / 8; ++i) ASSERT_EQ(unitAt(i), i);
}

TEST(UnshuffleGraphics, PutsEvenUnitsFirstThenOddOnes) {
    for (size_t n = 2; n <= 4096; n *= 2) {
        Bytes units(8 * n);
        for (size_t i = 0; i < units.size(); ++i) units[i] = uint8_t(i / 8 * 31 + i % 8);
        Bytes reference(units.size());
        for (size_t i = 0; i < n; ++i) {
            size_t from = i < n / 2 ? 2 * i : 2 * (i - n / 2) + 1;
            std::copy_n(units.begin() + long(8 * from), 8, reference.begin() + long(8 * i));
        }
        UnshuffleGraphics(units.data(), n);
        EXPECT_EQ(units, reference) << n;
    }
}

}  // namespace
}  // namespace quillmar
