// The ini document keeps every line it does not set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/ini_file.h"
#include "tests/frontend/frontend_temp.h"

namespace port {
namespace {

using Lines = std::vector<std::string>;

struct SetCase {
    const char* what;
    Lines before;
    const char* section;
    const char* key;
    const char* value;
    Lines after;
};

class IniSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(IniSet, ChangesOrInsertsExactlyOneLine) {
    const SetCase& c = GetParam();
    IniFile ini("unused.ini");
    ini.lines = c.before;
    ini.Set(c.section, c.key, c.value);
    EXPECT_EQ(ini.lines, c.after) << c.what;
    EXPECT_EQ(ini.Get(c.section, c.key), TrimIni(c.value)) << c.what;
}

const char* const kBom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Table, IniSet,
    ::testing::Values(
        SetCase{"empty document", {}, "features", "preset", "custom", {"[features]", "preset=custom"}},
        SetCase{"new section after a blank line",
                {"[features]", "preset=pure"}, "video", "brightness", "10",
                {"[features]", "preset=pure", "", "[video]", "brightness=10"}},
        SetCase{"new section when the last line is already blank",
                {"[features]", "preset=pure", ""}, "video", "brightness", "10",
                {"[features]", "preset=pure", "", "[video]", "brightness=10"}},
        SetCase{"a changed line loses its spacing and its tail",
                {"[video]", "  brightness = 5 ; old"}, "video", "brightness", "10",
                {"[video]", "brightness=10"}},
        SetCase{"a new key lands after the blank line that closes the section",
                {"[features]", "a=1", "", "[keyboard1]"}, "features", "b", "1",
                {"[features]", "a=1", "", "b=1", "[keyboard1]"}},
        SetCase{"a section with no lines takes the key under its header",
                {"[features]", "[video]"}, "features", "a", "1",
                {"[features]", "a=1", "[video]"}},
        SetCase{"a duplicate section: the first key line is changed",
                {"[f]", "a=1", "[g]", "[f]", "a=2"}, "f", "a", "9",
                {"[f]", "a=9", "[g]", "[f]", "a=2"}},
        SetCase{"a duplicate section: a new key goes to the last stretch with lines",
                {"[f]", "a=1", "[g]", "x=1", "[f]", "c=3", "[h]"}, "f", "b", "2",
                {"[f]", "a=1", "[g]", "x=1", "[f]", "c=3", "b=2", "[h]"}},
        SetCase{"a duplicate section whose later stretch is empty",
                {"[f]", "a=1", "[g]", "[f]"}, "f", "b", "2",
                {"[f]", "a=1", "b=2", "[g]", "[f]"}},
        SetCase{"comments are no key lines even with =",
                {"[f]", ";a=1", "#a=2"}, "f", "a", "3",
                {"[f]", ";a=1", "#a=2", "a=3"}},
        SetCase{"case matters for sections",
                {"[F]", "a=1"}, "f", "a", "2",
                {"[F]", "a=1", "", "[f]", "a=2"}},
        SetCase{"a bracket line without ] is no section",
                {"[f", "a=1"}, "f", "a", "2",
                {"[f", "a=1", "", "[f]", "a=2"}},
        SetCase{"blanks inside the brackets",
                {"[ f ]", "a=1"}, "f", "a", "2",
                {"[ f ]", "a=2"}},
        SetCase{"keys above the first section belong to the unnamed section",
                {"top=1", "[f]"}, "", "top", "2",
                {"top=2", "[f]"}},
        SetCase{"the value is stored trimmed",
                {"[f]"}, "f", "a", "  v w\t",
                {"[f]", "a=v w"}},
        SetCase{"a byte-order mark stays and the first section is found",
                {std::string(kBom) + "[features]", "a=1"}, "features", "b", "2",
                {std::string(kBom) + "[features]", "a=1", "b=2"}},
        SetCase{"a byte-order mark before a key line",
                {std::string(kBom) + "a=1", "[f]"}, "", "a", "2",
                {std::string(kBom) + "a=2", "[f]"}}));

TEST(IniGet, ReadsFirstMatchAndKeepsFurtherEqualsSigns) {
    IniFile ini("unused.ini");
    ini.lines = {"[f]", "a = x=y ; not a comment", "a=second", "empty=", "[g]", "a=other"};
    EXPECT_EQ(ini.Get("f", "a"), "x=y ; not a comment");
    EXPECT_EQ(ini.Get("g", "a"), "other");
    EXPECT_EQ(ini.Get("f", "empty"), "");
    EXPECT_EQ(ini.Get("f", "missing"), "");
    EXPECT_EQ(ini.Get("missing", "a"), "");
}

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
    EXPECT_EQ(TrimIni("\f a \n"), "\f a \n");
    EXPECT_EQ(TrimIni(" \t\r"), "");
}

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

TEST(IniFileOnDisk, OnlyTheFinalLineFeedEndsNoLine) {
    test::FrontendTemp dir;
    IniFile ini(dir.Write("s.ini", "a\n\n"));
    ini.Load();
    EXPECT_EQ(ini.lines, (Lines{"a", ""}));
    ini.lines = {"stale"};
    ini.path = dir.File("missing.ini");
    ini.Load();
    EXPECT_TRUE(ini.lines.empty());
}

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

TEST(IniFileOnDisk, SaveReportsAFileThatCannotBeWritten) {
    test::FrontendTemp dir;
    dir.Write("plain", "x");
    IniFile ini(dir.File("plain/under/a/file.ini"));
    ini.lines = {"a=1"};
    EXPECT_FALSE(ini.Save());
}

}  // namespace
}  // namespace port
