// The ini document keeps every line it does not set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/settings/ini_file.h"
#include "tests/frontend/frontend_temp.h"
#include "tests/frontend/unreadable_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace port {
namespace {

using Lines = std::vector<std::string>;

// One row of the table below: Set is called with section, key and value on the lines in before,
// and the whole document must then equal after, so a stray change to any other line fails the row
// too. An after that lacks a line of before means Set replaced it.
struct SetCase {
    const char* what;
    Lines before;
    const char* section;
    const char* key;
    const char* value;
    Lines after;
};

// GoogleTest and CTest name each case by this text.
void PrintTo(const SetCase& c, std::ostream* out) { *out << c.what; }

class IniSet : public ::testing::TestWithParam<SetCase> {};

// Works on lines in memory alone: the test calls neither Load nor Save, so the path given to the
// constructor need not name a file.
TEST_P(IniSet, ChangesOrInsertsExactlyOneLine) {
    const SetCase& c = GetParam();
    IniFile ini("unused.ini");
    ini.lines = c.before;
    ini.Set(c.section, c.key, c.value);
    EXPECT_EQ(ini.lines, c.after) << c.what;
    // Reading the key back ties Set to Get: both must settle on the same line when a key occurs
    // twice. The expected value goes through TrimIni because Set stores it trimmed, so "  v w\t"
    // reads back as "v w".
    EXPECT_EQ(ini.Get(c.section, c.key), TrimIni(c.value)) << c.what;
}

// The UTF-8 form of U+FEFF. It is a plain pointer, so the rows wrap it in std::string before
// joining it to a literal; two character pointers cannot be added.
const char* const kBom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Table, IniSet,
    ::testing::Values(
        SetCase{"empty document", {}, "features", "preset", "custom", {"[features]", "preset=custom"}},
        SetCase{"new section after a blank line",
                {"[features]", "preset=pure"},
                "video",
                "brightness",
                "10",
                {"[features]", "preset=pure", "", "[video]", "brightness=10"}},
        SetCase{"new section when the last line is already blank",
                {"[features]", "preset=pure", ""},
                "video",
                "brightness",
                "10",
                {"[features]", "preset=pure", "", "[video]", "brightness=10"}},
        SetCase{"a changed line loses its spacing and its tail",
                {"[video]", "  brightness = 5 ; old"},
                "video",
                "brightness",
                "10",
                {"[video]", "brightness=10"}},
        SetCase{"a new key lands after the blank line that closes the section",
                {"[features]", "a=1", "", "[keyboard1]"},
                "features",
                "b",
                "1",
                {"[features]", "a=1", "", "b=1", "[keyboard1]"}},
        SetCase{"a section with no lines takes the key under its header",
                {"[features]", "[video]"},
                "features",
                "a",
                "1",
                {"[features]", "a=1", "[video]"}},
        SetCase{"a duplicate section: the first key line is changed",
                {"[f]", "a=1", "[g]", "[f]", "a=2"},
                "f",
                "a",
                "9",
                {"[f]", "a=9", "[g]", "[f]", "a=2"}},
        SetCase{"a duplicate section: a new key goes to the last stretch with lines",
                {"[f]", "a=1", "[g]", "x=1", "[f]", "c=3", "[h]"},
                "f",
                "b",
                "2",
                {"[f]", "a=1", "[g]", "x=1", "[f]", "c=3", "b=2", "[h]"}},
        SetCase{"a duplicate section whose later stretch is empty",
                {"[f]", "a=1", "[g]", "[f]"},
                "f",
                "b",
                "2",
                {"[f]", "a=1", "b=2", "[g]", "[f]"}},
        SetCase{"comments are no key lines even with =",
                {"[f]", ";a=1", "#a=2"},
                "f",
                "a",
                "3",
                {"[f]", ";a=1", "#a=2", "a=3"}},
        SetCase{"case matters for sections", {"[F]", "a=1"}, "f", "a", "2", {"[F]", "a=1", "", "[f]", "a=2"}},
        SetCase{
            "a bracket line without ] is no section", {"[f", "a=1"}, "f", "a", "2", {"[f", "a=1", "", "[f]", "a=2"}},
        SetCase{"blanks inside the brackets", {"[ f ]", "a=1"}, "f", "a", "2", {"[ f ]", "a=2"}},
        SetCase{"keys above the first section belong to the unnamed section",
                {"top=1", "[f]"},
                "",
                "top",
                "2",
                {"top=2", "[f]"}},
        SetCase{"the value is stored trimmed", {"[f]"}, "f", "a", "  v w\t", {"[f]", "a=v w"}},
        SetCase{"a byte-order mark stays and the first section is found",
                {std::string(kBom) + "[features]", "a=1"},
                "features",
                "b",
                "2",
                {std::string(kBom) + "[features]", "a=1", "b=2"}},
        SetCase{"a byte-order mark before a key line",
                {std::string(kBom) + "a=1", "[f]"},
                "",
                "a",
                "2",
                {std::string(kBom) + "a=2", "[f]"}}));

// The value is everything after the first "=", trimmed, with " ;" being part of it. An empty
// value, a missing key and a missing section all give "", so a caller cannot tell them apart by
// Get.
TEST(IniGet, ReadsFirstMatchAndKeepsFurtherEqualsSigns) {
    IniFile ini("unused.ini");
    ini.lines = {"[f]", "a = x=y ; not a comment", "a=second", "empty=", "[g]", "a=other"};
    EXPECT_EQ(ini.Get("f", "a"), "x=y ; not a comment");
    EXPECT_EQ(ini.Get("g", "a"), "other");
    EXPECT_EQ(ini.Get("f", "empty"), "");
    EXPECT_EQ(ini.Get("f", "missing"), "");
    EXPECT_EQ(ini.Get("missing", "a"), "");
}

// Blanks are space, tab and carriage return. Empty brackets are a valid section line with the name
// "", while a line of blanks or one without "=" is no key line.
TEST(IniParse, SectionAndKeyLines) {
    std::string name, key, value;
    EXPECT_TRUE(ParseIniSection(" \t[]\r", name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(ParseIniSection("[", name));
    EXPECT_FALSE(ParseIniKeyValue("   ", key, value));
    EXPECT_FALSE(ParseIniKeyValue("no equals", key, value));
    EXPECT_TRUE(ParseIniKeyValue("\tk\t=\t\r", key, value));
    EXPECT_EQ(key, "k");
    EXPECT_EQ(value, "");
    // Form feed and line feed are not trimmed, and they shield the spaces inside them: trimming
    // stops at the first character from each end that is no blank.
    EXPECT_EQ(TrimIni("\f a \n"), "\f a \n");
    EXPECT_EQ(TrimIni(" \t\r"), "");
}

// The last line has no line feed in the file but is still loaded as a line; Save ends each line
// with one, so "last=x" gains it and the new key follows on a line of its own.
TEST(IniFileOnDisk, CrlfLoadsWithoutReturnsAndSavesWithLineFeeds) {
    test::FrontendTemp dir;
    std::string path = dir.Write("s.ini", "[f]\r\na=1\r\n\r\n; note\r\nlast=x");
    IniFile ini(path);
    ini.Load();
    EXPECT_EQ(ini.lines, (Lines{"[f]", "a=1", "", "; note", "last=x"}));
    ini.Set("f", "b", "2");
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(dir.Read("s.ini"), "[f]\na=1\n\n; note\nlast=x\nb=2\n");
}

// Two line feeds make two lines, "a" and an empty one, not a third empty line after the last feed.
TEST(IniFileOnDisk, OnlyTheFinalLineFeedEndsNoLine) {
    test::FrontendTemp dir;
    IniFile ini(dir.Write("s.ini", "a\n\n"));
    ini.Load();
    EXPECT_EQ(ini.lines, (Lines{"a", ""}));
    // A line left from before shows that Load empties the document even when the new path names no
    // file, rather than keeping or adding to what was there.
    ini.lines = {"stale"};
    ini.path = dir.File("missing.ini");
    ini.Load();
    EXPECT_TRUE(ini.lines.empty());
}

// Save works without a Load before it when nothing is at the path. A second IniFile reads the
// result, so the value must have come from the disk.
TEST(IniFileOnDisk, SaveMakesFoldersAndTakesUtf8Paths) {
    test::FrontendTemp dir;
    std::string path = dir.File("pasta ç/ã/s.ini");
    IniFile ini(path);
    ini.Set("features", "preset", "custom");
    ASSERT_TRUE(ini.Save());
    IniFile back(path);
    back.Load();
    EXPECT_EQ(back.Get("features", "preset"), "custom");
}

// "plain" is a regular file, so no folder can be made under it and Save has to return false. The
// error argument is left out here, which callers may do.
TEST(IniFileOnDisk, SaveReportsAFileThatCannotBeWritten) {
    test::FrontendTemp dir;
    dir.Write("plain", "x");
    IniFile ini(dir.File("plain/under/a/file.ini"));
    ini.lines = {"a=1"};
    EXPECT_FALSE(ini.Save());
}

// What the settings reader takes as text, and where a file stops being text.
TEST(IniText, ANulByteBytesThatAreNotUtf8OrAnOverlongLineAreNoText) {
    // The limit counts the bytes of a line without its ending: this string followed by CR LF still
    // passes, and one more "a" fails.
    const std::string limit(kIniLineLimit, 'a');
    const std::string tooLong = "line 1 is longer than " + std::to_string(kIniLineLimit) + " bytes";
    struct Case {
        const char* what;
        std::string bytes;
        std::string fault;
    };
    // An empty fault means the bytes are text; otherwise the fault names the line, counted from 1.
    // The UTF-8 rows sit on the edges of the encoding: F4 8F BF BF is U+10FFFF and passes, F4 90
    // 80 80 would be 0x110000; C0 AF and E0 80 AF spell "/" (0x2F) in more bytes than it needs; ED
    // A0 80 would be U+D800. The NUL row gives its length, 7, because a string built from the bare
    // literal would stop at the NUL.
    const Case cases[] = {
        {"empty", "", ""},
        {"sections and keys", "[f]\na=1\r\n\n; note\n", ""},
        {"a byte-order mark and accented text", std::string(kBom) + "[f]\nnome=ção\n", ""},
        {"the last code point", "a=\xF4\x8F\xBF\xBF\n", ""},
        {"a NUL byte on line 2", std::string("[f]\na=\0\n", 7), "line 2 holds a NUL byte"},
        {"Latin-1 on line 3", "[f]\n\na=caf\xE9\n", "line 3 is not UTF-8 text"},
        {"a stray continuation byte", "\x80", "line 1 is not UTF-8 text"},
        {"an overlong slash", "a=\xC0\xAF", "line 1 is not UTF-8 text"},
        {"an overlong three-byte form", "a=\xE0\x80\xAF", "line 1 is not UTF-8 text"},
        {"a surrogate", "a=\xED\xA0\x80", "line 1 is not UTF-8 text"},
        {"past U+10FFFF", "a=\xF4\x90\x80\x80", "line 1 is not UTF-8 text"},
        {"a sequence cut by the end", "a=\xE2\x82", "line 1 is not UTF-8 text"},
        {"a sequence cut by a line feed", "a=\xE2\x82\n", "line 1 is not UTF-8 text"},
        {"a line at the limit, CR LF ended", limit + "\r\n", ""},
        {"a line at the limit, unended", limit, ""},
        {"a line one past the limit", limit + "a\n", tooLong},
        {"a last line one past the limit", "[f]\n\n" + limit + "a",
         "line 3 is longer than " + std::to_string(kIniLineLimit) + " bytes"},
    };
    // The size is passed beside the pointer, so a NUL byte is examined as data and does not end
    // the text.
    for (const Case& c : cases) EXPECT_EQ(IniTextFault(c.bytes.data(), c.bytes.size()), c.fault) << c.what;
}

// A file that is no text loads as an empty document and is never written over.
TEST(IniFileOnDisk, AFileThatIsNoTextIsLeftAsItIs) {
    test::FrontendTemp dir;
    const char raw[] = "PK\x03\x04\x14\0\0\0\x08\0[f]\na=1\n";
    // The size keeps the NUL bytes inside the array and drops only the one that ends the literal.
    const std::string zip(raw, sizeof raw - 1);
    const std::string path = dir.Write("z.zip", zip);
    EXPECT_EQ(IniFileFault(path), path + " is not a settings file: line 1 holds a NUL byte");
    IniFile ini(path);
    ini.Load();
    EXPECT_TRUE(ini.lines.empty());
    // Set still changes the lines in memory after a failed Load; the refusal comes from Save,
    // which must leave the bytes on disk as they were.
    ini.Set("features", "run_ahead", "1");
    std::string error;
    EXPECT_FALSE(ini.Save(&error));
    EXPECT_EQ(error, path + " is not a settings file: line 1 holds a NUL byte; it is left as it is");
    EXPECT_EQ(dir.Read("z.zip"), zip);
    EXPECT_EQ(IniFileFault(dir.File("missing.ini")), "");
}

// Only a regular file is read: a folder, or a device that never ends, loads
// as no lines and no fault instead of holding the run.
TEST(IniFileOnDisk, AnythingButARegularFileLoadsAsNoLines) {
    test::FrontendTemp dir;
    dir.Write("folder.ini/inside", "[f]\na=1\n");
    std::vector<std::string> paths{dir.File("folder.ini")};
#ifndef _WIN32
    // Reading this device never reaches an end, so a Load that tried to read it whole would not
    // return.
    paths.push_back("/dev/zero");
#endif
    for (const std::string& path : paths) {
        IniFile ini(path);
        ini.lines = {"stale"};
        ini.Load();
        EXPECT_TRUE(ini.lines.empty()) << path;
        // The fault is for contents that are not text; a path that is not read at all leaves it
        // empty.
        EXPECT_EQ(ini.fault, "") << path;
    }
}

// A file that is there but could not be read whole loads as an empty document
// that is never saved over it: every line of the user's would be lost. Only
// where nothing is (a path through a file names nothing either) is a file made.
TEST(IniFileOnDisk, AFileThatIsThereButUnreadableIsLeftAsItIs) {
    test::FrontendTemp dir;
    const std::string text = "; mine\n[features]\nrun_ahead=0\n[other]\nk=v\n";
    // Shared by the refused and the absent paths: loads over a stale line, which must go without a
    // fault being set, then sets one key and returns what Save returned, with its message in
    // error.
    auto setAndSave = [](const std::string& path, std::string& error) {
        IniFile ini(path);
        ini.lines = {"stale"};
        ini.Load();
        EXPECT_TRUE(ini.lines.empty()) << path;
        EXPECT_EQ(ini.fault, "") << path;
        ini.Set("features", "run_ahead", "1");
        return ini.Save(&error);
    };
    auto refused = [](const std::string& path) { return "cannot open " + path + "; it is left as it is"; };

    const std::string locked = dir.Write("locked.ini", text);
    {
        // Lives only to the end of this block, so that the file is read back after the guard is
        // gone.
        test::UnreadableFile unreadable(locked);
        std::string error;
        EXPECT_FALSE(setAndSave(locked, error));
        EXPECT_EQ(error, refused(locked));
    }
    EXPECT_EQ(dir.Read("locked.ini"), text);

    dir.Write("folder.ini/inside", text);
    std::string error;
    EXPECT_FALSE(setAndSave(dir.File("folder.ini"), error));
    EXPECT_EQ(error, refused(dir.File("folder.ini")));
    EXPECT_EQ(dir.Read("folder.ini/inside"), text);

#ifndef _WIN32
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a Load
    // that did so would hang the test. The stat afterwards shows that Save did not put a regular
    // file in the pipe's place.
    const std::string fifo = dir.File("fifo.ini");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(setAndSave(fifo, error));
    EXPECT_EQ(error, refused(fifo));
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
#endif

    for (const char* absent : {"missing.ini", "new folder/missing.ini"}) {
        EXPECT_TRUE(setAndSave(dir.File(absent), error)) << error;
        // Just the section and key that were set: the stale line from before Load must not reach
        // the new file.
        EXPECT_EQ(dir.Read(absent), "[features]\nrun_ahead=1\n");
    }
    dir.Write("plain", "x");
    IniFile through(dir.File("plain/settings.ini"));
    through.Load();
    // An empty unread marks the path as one where nothing is, unlike a file that could not be
    // opened. Save is not tried, since no folder can be made under "plain".
    EXPECT_EQ(through.unread, "");
}

}  // namespace
}  // namespace port
