// Input movies: what the reader takes from each kind of line, and the exact
// text the writer makes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "port/run/movie_file.h"
#include "tests/port_run/test_set_board.h"

namespace port_test {
namespace {

using port::InputPair;
using port::InputTable;

// Passes movie text through a real file to ReadMovie and hands back the table it fills, which maps
// a frame to the two players' words. The folder lasts just for the call, so the table is all that
// remains of it. Other tests write a table with WriteMovie, compare the exact text and read it
// back, or use paths that cannot be opened.
InputTable Read(const std::string& text) {
    TempDir dir;
    WriteText(dir.File("m.txt"), text);
    InputTable table;
    EXPECT_TRUE(port::ReadMovie(table, dir.File("m.txt")));
    return table;
}

TEST(MovieFile, LinesAndWhatTheyGive) {
    struct Case {
        const char* what;
        std::string text;
        InputTable expected;
    };
    // If the comment were cut into pieces, a later piece of sevens ending in " 1 2" would look
    // like a frame with two words.
    const std::string longComment = "# " + std::string(600, '7') + " 1 2\n";
    const std::string longLine = "5 1 2" + std::string(300, ' ') + "\n";
    // The 255 spaces use up the first piece, leaving "9 a b" as a line of its own.
    const std::string piecedLine = std::string(255, ' ') + "9 a b\n";
    // Frames are decimal and words hexadecimal: "120 10 0" is frame 120 with 0x10. A word too
    // large keeps its low 16 bits, so 12345 becomes 0x2345. The last line counts even without a
    // line end.
    const Case cases[] = {
        {"one entry", "120 10 0\n", {{120, {0x10, 0}}}},
        {"low 16 bits kept", "3 12345 fffff\n", {{3, {0x2345, 0xFFFF}}}},
        {"header and CRLF", std::string(port::kMovieHeader) + "\r\n0 0001 0800\r\n", {{0, {1, 0x800}}}},
        {"later line wins", "7 1 1\n7 2 2\n", {{7, {2, 2}}}},
        {"missing numbers skipped", "7 1\nx 1 2\n\n8\n9 3 4", {{9, {3, 4}}}},
        {"a long comment is one line", longComment + "1 2 3\n", {{1, {2, 3}}}},
        {"a long data line gives its first piece", longLine, {{5, {1, 2}}}},
        {"the piece after 255 characters is a line", piecedLine, {{9, {0xA, 0xB}}}},
        {"ordered by frame", "20 1 0\n10 2 0\n", {{10, {2, 0}}, {20, {1, 0}}}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.text), c.expected) << c.what;
}

TEST(MovieFile, AMissingFileFails) {
    TempDir dir;
    InputTable table;
    EXPECT_FALSE(port::ReadMovie(table, dir.File("none.txt")));
}

TEST(MovieFile, TheWrittenFormReadsBack) {
    TempDir dir;
    // The values cover the padding to four digits and the greatest frame number 64 bits can hold.
    const InputTable table = {{0, {0, 0}}, {17, {0x810, 0x1}}, {18446744073709551615ull, {0xFFFF, 0xABC}}};
    ASSERT_TRUE(port::WriteMovie(dir.File("r.txt"), table));
    // The text is compared as well as the round trip, because a writer and reader that changed
    // together would still agree with each other.
    EXPECT_EQ(ReadText(dir.File("r.txt")),
              "# quillmar input movie: frame player1 player2 (pressed bits, hex)\n"
              "0 0000 0000\n17 0810 0001\n18446744073709551615 ffff 0abc\n");
    InputTable back;
    ASSERT_TRUE(port::ReadMovie(back, dir.File("r.txt")));
    EXPECT_EQ(back, table);
}

TEST(MovieFile, AFileThatCannotBeWrittenIsReported) {
    TempDir dir;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(port::WriteMovie(dir.File("no/r.txt"), {}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "cannot write " + dir.File("no/r.txt") + " (" + std::string(std::strerror(ENOENT)) + ")\n");
}

}  // namespace
}  // namespace port_test
