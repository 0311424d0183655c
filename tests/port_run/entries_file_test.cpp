// The entries file: merged with what is there, rewritten only when something
// is new, and never written over a file that is not one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <filesystem>

#include "port/run/entries_file.h"
#include "tests/port_run/test_set_board.h"

namespace port_test {
namespace {

// Checks how addresses are merged into a text file through MergeEntries and how ParseEntries reads
// such text back. The merging tests each work in their own TempDir, capture stderr around the call
// and compare the message and the file's exact text separately. The header line marks a file as
// one the merge may rewrite, which is why the expected texts begin with it.
const std::string kHeader = std::string(port::kEntriesHeader) + "\n";

TEST(EntriesFile, ReadingSkipsCommentsAndLinesWithoutAHexDigit) {
    // "12 trailing" keeps the number before the space, and "0x7f" is read despite its prefix and
    // carriage return. The 63 'y's fill one piece, so BEEF starts the next and counts; taken as
    // one line, the text would begin with 'y' and give nothing.
    const std::string text = kHeader + "00ABCD\n# 123\n\nzzz\n  \n12 trailing\n0x7f\r\nFFFFFF\n" +
                             std::string(70, 'x') + "\n" + std::string(63, 'y') + "BEEF\n";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    // The 64th character of a long line begins a piece of its own.
    EXPECT_EQ(port::ParseEntries(bytes), (std::set<uint32_t>{0xABCD, 0x12, 0x7F, 0xFFFFFF, 0xBEEF}));
}

TEST(EntriesFile, AMissingFileWithNothingRecordedBecomesTheHeader) {
    TempDir dir;
    const std::string path = dir.File("e.txt");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(port::MergeEntries(path, {}, 6));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "entries: 0 new (0 in " + path + ")\n");
    EXPECT_EQ(ReadText(path), kHeader);
}

TEST(EntriesFile, NewAddressesAreMergedSortedAndCounted) {
    TempDir dir;
    const std::string path = dir.File("e.txt");
    WriteText(path, kHeader + "000400\n01F000\n");
    ::testing::internal::CaptureStderr();
    // 0x1F000 is already in the file and 0x200 is given twice, so two addresses are new, and with
    // the two on file the total is four.
    EXPECT_TRUE(port::MergeEntries(path, {0x1F000, 0x200, 0x200, 0xFFFFFE}, 6));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "entries: 2 new (4 in " + path + ")\n");
    EXPECT_EQ(ReadText(path), kHeader + "000200\n000400\n01F000\nFFFFFE\n");

    const std::string z80 = dir.File("e.txt.z80");
    ::testing::internal::CaptureStderr();
    // The last argument is the number of digits: with 4, 0x38 becomes "0038", where 6 would give
    // "000038".
    EXPECT_TRUE(port::MergeEntries(z80, {0x38, 0x1234}, 4));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadText(z80), kHeader + "0038\n1234\n");
}

TEST(EntriesFile, NothingNewLeavesTheFileAloneAndSaysNothing) {
    TempDir dir;
    const std::string path = dir.File("e.txt");
    const std::string text = kHeader + "# kept\n000400\n";
    WriteText(path, text);
    // A rewrite with identical bytes would pass the text comparison, so the write time is compared
    // as well.
    const auto time = std::filesystem::last_write_time(PathFromUtf8(path));
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(port::MergeEntries(path, {0x400}, 6));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReadText(path), text);
    EXPECT_EQ(std::filesystem::last_write_time(PathFromUtf8(path)), time);
}

TEST(EntriesFile, AFileThatIsNotOursIsNotRewritten) {
    TempDir dir;
    const std::string path = dir.File("notes.txt");
    // The second line would read as an address, yet the merge must refuse: a number in a file does
    // not make it ours.
    const std::string text = "my notes\n1234\n";
    WriteText(path, text);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(port::MergeEntries(path, {0x400}, 6));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "entries: " + path + " is not an entries file; it is left as it is\n");
    EXPECT_EQ(ReadText(path), text);
}

TEST(EntriesFile, AnEmptyFileIsTakenAsOurs) {
    TempDir dir;
    const std::string path = dir.File("e.txt");
    WriteText(path, "");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(port::MergeEntries(path, {0x10}, 6));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadText(path), kHeader + "000010\n");
}

TEST(EntriesFile, AFileThatCannotBeWrittenIsReported) {
    TempDir dir;
    // The folder "no" is never made, so opening fails with ENOENT whatever rights the user has.
    const std::string path = dir.File("no/e.txt");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(port::MergeEntries(path, {0x10}, 6));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cannot write " + path + " (" + std::string(std::strerror(ENOENT)) + ")\n");
}

}  // namespace
}  // namespace port_test
