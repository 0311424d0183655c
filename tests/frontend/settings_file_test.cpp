// Feature values from the settings file and --features, and the file after a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/settings/feature_values.h"
#include "port/settings/front_features.h"
#include "port/settings/settings_file.h"
#include "port/settings/training_features.h"
#include "tests/frontend/frontend_temp.h"
#include "tests/frontend/unreadable_file.h"

namespace port {
namespace {

using quillmar::Feature;

// Rows, values and hooks live in one registry for the whole process, so the fixture clears them
// around each test. Tests then register just the rows they need, load values from a file or a
// list, and look at the values and at the file's bytes.
class FeatureValuesTest : public ::testing::Test {
protected:
    // Clearing before the test covers whatever ran earlier in the process; clearing after it
    // leaves nothing behind for tests that do not use this fixture.
    void SetUp() override { ClearFeaturesForTest(); }
    void TearDown() override { ClearFeaturesForTest(); }

    // The game programs' seven rows.
    static void RegisterGameRows() {
        // The order matters: rows keep the order in which they were registered, and the expected
        // files below list added keys in that same order.
        RegisterTrainingFeatures();
        RegisterFrontFeatures();
    }
    // GoogleTest builds a new fixture object for each test, so every test has its own folder.
    test::FrontendTemp dir;
};

TEST_F(FeatureValuesTest, TheGameProgramsRegisterSevenRowsInOrder) {
    RegisterGameRows();
    std::vector<std::string> keys;
    for (const FeatureInfo& f : CopyFeatures()) keys.push_back(f.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"infinite_time", "refill_health", "run_ahead", "arcade_timing",
                                              "display_scaling", "display_shape", "window_size"}));
    // Registering the rows also installs the hook that applies the training features after a
    // frame.
    EXPECT_EQ(FeatureRegistry::Instance().postFrame, &ApplyTrainingFeatures);
    // The soundtrack row depends on this count, which has to be set before the rows are
    // registered. It is missing from the seven above and comes last once there are songs.
    FeatureRegistry::Instance().songCount = 3;
    RegisterFrontFeatures();
    // The key is a C string, so the text is compared here; plain EXPECT_EQ would compare pointers.
    EXPECT_STREQ(FeatureRegistry::Instance().features.back().key, "custom_soundtrack");
    EXPECT_EQ(FeatureRegistry::Instance().features.back().flags, quillmar::kEnhancedDefault);
}

// One load: the settings file's text, the --features list and the raw values that must come out.
// Keys the case does not name are not checked.
struct ValueCase {
    const char* what;
    const char* settings;  // null: no --settings
    const char* features;
    std::vector<std::pair<const char*, int32_t>> expected;
};

// GoogleTest and CTest name each case by this text.
void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.what; }

// Joins the fixture with the table's parameter, so the registry is cleared around each row as it
// is around the other tests.
class FeatureValueTable : public FeatureValuesTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(FeatureValueTable, SettingsThenFeatureList) {
    const ValueCase& c = GetParam();
    RegisterGameRows();
    // An empty path is how the loader is told that there is no settings file. An empty string in
    // the table is different: it would write an empty file.
    std::string path = c.settings ? dir.Write("settings.ini", c.settings) : "";
    // The file is applied first and the list on top of it, which is why -infinite_time beats a
    // stored infinite_time=1.
    LoadFeatureValues(path, c.features);
    for (const auto& [key, value] : c.expected) EXPECT_EQ(RawFeatureValue(key), value) << c.what << ": " << key;
}

// In a list, a bare name means 1 and a leading minus means 0, so "run_ahead=2,run_ahead" ends at
// 1. Blanks are trimmed around an item but not around its =, so "run_ahead = 2" sets the key
// "run_ahead " and leaves the real one at 0. In the file, a word that is not one of the exact off
// words counts as on: "Off" and "00" give 1. So does a stored -2, while too large a number drops
// to the last choice.
INSTANTIATE_TEST_SUITE_P(
    Table, FeatureValueTable,
    ::testing::Values(
        ValueCase{"no settings at all", nullptr, "", {{"run_ahead", 0}, {"infinite_time", 0}}},
        ValueCase{"the list's items, trimmed, in order",
                  nullptr,
                  "infinite_time,-refill_health,run_ahead=2,, \tarcade_timing\r ",
                  {{"infinite_time", 1}, {"refill_health", 0}, {"run_ahead", 2}, {"arcade_timing", 1}}},
        ValueCase{"a later item wins", nullptr, "run_ahead=2,run_ahead", {{"run_ahead", 1}}},
        ValueCase{"blanks around = make another key", nullptr, "run_ahead = 2", {{"run_ahead", 0}, {"run_ahead ", 2}}},
        ValueCase{"= with nothing after it", nullptr, "run_ahead=", {{"run_ahead", 0}}},
        ValueCase{"stored words and numbers",
                  "[features]\ndisplay_scaling=yes\ndisplay_shape=7\nwindow_size=false\ninfinite_time=5\n"
                  "refill_health=off\nrun_ahead= 2\narcade_timing=-2\n",
                  "",
                  {{"display_scaling", 1},
                   {"display_shape", 2},  // past the last choice: the last
                   {"window_size", 0},
                   {"infinite_time", 1},
                   {"refill_health", 0},
                   {"run_ahead", 2},
                   {"arcade_timing", 1}}},
        ValueCase{"off words are exact",
                  "[features]\ninfinite_time=Off\nrefill_health=00\nrun_ahead=no\n",
                  "",
                  {{"infinite_time", 1}, {"refill_health", 1}, {"run_ahead", 0}}},
        ValueCase{"the list overrides the file for the run",
                  "[features]\ninfinite_time=1\nwindow_size=3\n",
                  "-infinite_time",
                  {{"infinite_time", 0}, {"window_size", 3}}},
        ValueCase{"keys of other sections do not count", "[video]\nrun_ahead=2\n[features]\n", "", {{"run_ahead", 0}}},
        ValueCase{"a byte-order mark before the section",
                  "\xEF\xBB\xBF[features]\r\nrun_ahead=1\r\n",
                  "",
                  {{"run_ahead", 1}}}));

// Compares the whole of standard error, so an extra message fails as surely as a missing one, and
// an empty warning means that the load must be silent.
TEST_F(FeatureValuesTest, UnknownNamesAndValuesOutsideTheMenusRangeAreNamed) {
    // The warning and the value are checked together, since a value out of range is both reported
    // and replaced by the nearest one allowed.
    struct Case {
        const char* settings;  // null: no --settings
        const char* features;
        const char* key;
        int32_t value;
        const char* warning;  // "FILE" stands for the settings file's path
    };
    // A -1 in the list is reported and becomes 0, whereas a -2 in the file passes silently. The
    // file's own warning appears even when the list then overrides the value, as with 9 in the
    // file and 1 in the list. Unknown names count in [features] alone; run_ahed under [video] is
    // not reported.
    const Case cases[] = {
        {nullptr, "run_ahead=9", "run_ahead", 2, "--features: run_ahead=9 is outside 0..2; 2 is taken\n"},
        {nullptr, "run_ahead=-1", "run_ahead", 0, "--features: run_ahead=-1 is outside 0..2; 0 is taken\n"},
        {nullptr, "infinite_time=2", "infinite_time", 1, "--features: infinite_time=2 is outside 0..1; 1 is taken\n"},
        {nullptr, "run_ahead=2,window_size=4,-infinite_time", "run_ahead", 2, ""},
        {nullptr, "run_ahed=2", "run_ahead", 0, "--features: run_ahed: no such feature\n"},
        {nullptr, "-run_ahed", "run_ahead", 0, "--features: run_ahed: no such feature\n"},
        {"[features]\nrun_ahead=9\n", "", "run_ahead", 2, "FILE: run_ahead=9 is outside 0..2; 2 is taken\n"},
        {"[features]\nwindow_size=5\n", "", "window_size", 4, "FILE: window_size=5 is outside 0..4; 4 is taken\n"},
        {"[features]\ninfinite_time=2\n", "", "infinite_time", 1,
         "FILE: infinite_time=2 is outside 0..1; 1 is taken\n"},
        {"[features]\nrun_ahead=9\n", "run_ahead=1", "run_ahead", 1, "FILE: run_ahead=9 is outside 0..2; 2 is taken\n"},
        {"[features]\npreset=enhanced\nrun_ahead=on\nrefill_health=-2\nwindow_size=4\n[video]\nrun_ahed=1\n", "",
         "run_ahead", 1, ""},
        {"[features]\nrun_ahed=2\n", "", "run_ahead", 0, "FILE: [features] run_ahed: no such feature\n"},
    };
    for (const Case& c : cases) {
        // All cases share one test, so SetUp does not run between them. Clearing by hand keeps one
        // case's values out of the next, and the rows are then registered anew.
        ClearFeaturesForTest();
        RegisterGameRows();
        std::string path = c.settings ? dir.Write("settings.ini", c.settings) : "";
        ::testing::internal::CaptureStderr();
        LoadFeatureValues(path, c.features);
        std::string warning = ::testing::internal::GetCapturedStderr();
        std::string expected = c.warning;
        // The path is not known until the file is written, so the table holds a mark for it. It is
        // replaced at the very start of the text alone, and 4 is the mark's length.
        if (expected.rfind("FILE", 0) == 0) expected.replace(0, 4, path);
        EXPECT_EQ(warning, expected) << c.features << " " << (c.settings ? c.settings : "");
        EXPECT_EQ(RawFeatureValue(c.key), c.value) << c.features << " " << (c.settings ? c.settings : "");
    }
}

// Shows how a preset, two rows that exclude each other and a row that is not stored act together,
// first on loading and then when a change is saved.
TEST_F(FeatureValuesTest, EnhancedPresetAndExclusivePages) {
    FeatureRegistry& r = FeatureRegistry::Instance();
    r.features.push_back(Feature{"soundtrack", "Sound", "l", "h", quillmar::kEnhancedDefault, {"Off", "On", "Sh"}});
    // These two share the page "Modes", and the flag allows one of them at a time to be on.
    r.features.push_back(Feature{"first", "Modes", "l", "h", quillmar::kExclusiveInPage, {}});
    r.features.push_back(Feature{"second", "Modes", "l", "h", quillmar::kExclusiveInPage, {}});
    r.features.push_back(Feature{"session", "Game", "l", "h", quillmar::kNotStored, {}});
    // The file has no soundtrack line, so its value can come from the preset alone. It also turns
    // on both exclusive rows, which the loader has to settle.
    std::string path = dir.Write("s.ini", "[features]\npreset=enhanced\nfirst=1\nsecond=1\nsession=1\n");
    LoadFeatureValues(path, "");
    EXPECT_EQ(RawFeatureValue("soundtrack"), 1);
    // With both stored as 1, the row registered first stays on and the other reads 0.
    EXPECT_EQ(RawFeatureValue("first"), 1);
    EXPECT_EQ(RawFeatureValue("second"), 0);
    // A row marked kNotStored takes nothing from the file, even though the file holds session=1.
    EXPECT_EQ(RawFeatureValue("session"), 0);

    // Setting the later one writes it as 1 and the earlier as "0"; the preset
    // is frozen first, so soundtrack keeps the 1 the preset gave it.
    SetFeature("second", 1);
    EXPECT_EQ(RawFeatureValue("first"), 0);
    // Existing lines are changed where they stand and soundtrack, which had none, is added at the
    // end. The session line is not the program's to update, so it stays as it was.
    EXPECT_EQ(dir.Read("s.ini"), "[features]\npreset=custom\nfirst=0\nsecond=1\nsession=1\nsoundtrack=1\n");
    // Loading again shows that the file alone brings back the same state, now that preset=custom
    // no longer supplies the soundtrack's 1.
    LoadFeatureValues(path, "");
    EXPECT_EQ(RawFeatureValue("soundtrack"), 1);
    EXPECT_EQ(RawFeatureValue("second"), 1);
    EXPECT_EQ(RawFeatureValue("first"), 0);
}

TEST_F(FeatureValuesTest, AChangeKeepsEveryOtherLineOfTheFile) {
    RegisterGameRows();
    // The text has comments, a key no row knows, CRLF line ends and no newline at the end. The
    // content must survive, but the rewritten file has plain newlines and ends with one.
    const std::string before =
        "; the player's controls\r\n"
        "[keyboard1]\r\n"
        "up = Up   ; arrow\r\n"
        "\r\n"
        "[features]\r\n"
        "# chosen in the launcher\r\n"
        "run_ahead=1\r\n"
        "unknown_key=7\r\n"
        "\r\n"
        "[gamepad1]\r\n"
        "a=button 0";
    std::string path = dir.Write("controles.ini", before);
    // The list's 4 holds for this run; the change to 2 below is what must reach the file.
    LoadFeatureValues(path, "window_size=4");
    SetFeature("window_size", 2);
    // Rows without a line are added at the end of [features], right before [gamepad1] and so after
    // the blank line, in the order of registration. run_ahead already has its line and is not
    // repeated. preset=custom comes last.
    std::string expected =
        "; the player's controls\n"
        "[keyboard1]\n"
        "up = Up   ; arrow\n"
        "\n"
        "[features]\n"
        "# chosen in the launcher\n"
        "run_ahead=1\n"
        "unknown_key=7\n"
        "\n"
        "infinite_time=0\n"
        "refill_health=0\n"
        "arcade_timing=0\n"
        "display_scaling=0\n"
        "display_shape=0\n"
        "window_size=2\n"
        "preset=custom\n"
        "[gamepad1]\n"
        "a=button 0\n";
    EXPECT_EQ(dir.Read("controles.ini"), expected);
    // A second change touches its own line only.
    SetFeature("run_ahead", 0);
    // 11 is the length of "run_ahead=1". The first change already wrote a line for every row, so
    // nothing is left to add and this line alone differs.
    expected.replace(expected.find("run_ahead=1"), 11, "run_ahead=0");
    EXPECT_EQ(dir.Read("controles.ini"), expected);
}

TEST_F(FeatureValuesTest, AFileWithoutTheSectionGetsItAppended) {
    RegisterGameRows();
    // The last line has no newline. The writer must end it first, or the blank line and the new
    // section would run into "up=Up".
    std::string path = dir.Write("s.ini", "[keyboard1]\nup=Up");
    LoadFeatureValues(path, "");
    SetFeature("window_size", 2);
    // No row had a line yet, so all seven are written, with the current value 0 for those that
    // were not changed.
    EXPECT_EQ(dir.Read("s.ini"),
              "[keyboard1]\nup=Up\n\n[features]\ninfinite_time=0\nrefill_health=0\nrun_ahead=0\n"
              "arcade_timing=0\ndisplay_scaling=0\ndisplay_shape=0\nwindow_size=2\npreset=custom\n");
}

TEST_F(FeatureValuesTest, NothingIsWrittenWithoutSettingsOrForUnknownKeys) {
    RegisterGameRows();
    // With an empty path there is nowhere to save, yet the change below still has to take effect
    // in memory.
    LoadFeatureValues("", "");
    SetFeature("run_ahead", 2);
    EXPECT_EQ(RawFeatureValue("run_ahead"), 2);
    std::string path = dir.Write("s.ini", "[features]\n");
    LoadFeatureValues(path, "");
    SetFeature("no_such_feature", 1);
    // A key that no row knows is still held as a value for the run, but it causes no write:
    // neither its own line nor the other rows or a preset line.
    EXPECT_EQ(RawFeatureValue("no_such_feature"), 1);
    EXPECT_EQ(dir.Read("s.ini"), "[features]\n");
}

// The copy goes to launcher.ini in the settings file's own folder, under [video] instead of
// [features]. The folder's name has a blank and a letter outside ASCII, so the paths are tried
// with UTF-8 as well.
TEST_F(FeatureValuesTest, AMirroredFeatureAlsoWritesAnExistingLauncherIni) {
    FeatureRegistry::Instance().features.push_back(
        Feature{"fullscreen", "Display", "l", "h", quillmar::kMirroredToLauncher, {}});
    std::string path = dir.Write("pasta ç/user/jogo.ini", "");
    LoadFeatureValues(path, "");
    SetFeature("fullscreen", 1);  // no launcher.ini: none is made
    EXPECT_FALSE(dir.Exists("pasta ç/user/launcher.ini"));
    dir.Write("pasta ç/user/launcher.ini", "[video]\nbrightness=3\n");
    // This row has no list of choices, so its range is 0..1 and the 5 is written as 1.
    SetFeature("fullscreen", 5);
    EXPECT_EQ(dir.Read("pasta ç/user/launcher.ini"), "[video]\nbrightness=3\nfullscreen=1\n");
    SetFeature("fullscreen", 0);
    EXPECT_EQ(dir.Read("pasta ç/user/launcher.ini"), "[video]\nbrightness=3\nfullscreen=0\n");
    // The game's own file was written at each change as well and holds the last value. It began
    // empty, so no blank line comes before the section.
    EXPECT_EQ(dir.Read("pasta ç/user/jogo.ini"), "[features]\nfullscreen=0\npreset=custom\n");
}

TEST_F(FeatureValuesTest, ASettingsFileThatCannotBeWrittenIsReported) {
    RegisterGameRows();
    // A plain file stands where the path needs a folder, so the write fails whatever rights the
    // user has. A read-only folder would not stop root.
    dir.Write("plain", "x");
    std::string path = dir.File("plain/settings.ini");
    LoadFeatureValues(path, "");
    ::testing::internal::CaptureStderr();
    SetFeature("run_ahead", 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), test::CannotWriteThroughAFile(path) + "\n");
    // A failed save does not undo the change: the value holds until the run ends.
    EXPECT_EQ(RawFeatureValue("run_ahead"), 1);
}

// A change never writes a one-key file over a settings file that is there but
// could not be read: the change is told as not saved and holds for the run.
TEST_F(FeatureValuesTest, AChangeLeavesAnUnreadableSettingsFileAsItIs) {
    RegisterGameRows();
    FeatureRegistry::Instance().features.push_back(
        Feature{"fullscreen", "Display", "l", "h", quillmar::kMirroredToLauncher, {}});
    // Has a section and a comment that a file made up from the one change would lose, so the
    // comparison below would show such an overwrite.
    const std::string mine = "; mine\n[features]\npreset=enhanced\n[keys]\nup=W\n";
    const std::string path = dir.Write("user/jogo.ini", mine);
    const std::string launcher = dir.Write("user/launcher.ini", "[video]\nbrightness=3\n");
    {
        // The file must already be unreadable when it is loaded, since this is the load that the
        // later change builds on. The block ends before the file is read back for the comparison.
        test::UnreadableFile unreadable(path);
        LoadFeatureValues(path, "");
        ::testing::internal::CaptureStderr();
        std::string failure;
        EXPECT_FALSE(SetFeature("run_ahead", 1, &failure));
        // The text handed back through the pointer is the one printed, without the newline.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), failure + "\n");
        EXPECT_EQ(failure, "cannot open " + path + "; it is left as it is");
        EXPECT_EQ(RawFeatureValue("run_ahead"), 1);
        // The failure is also remembered apart from the return value, for a caller that asks
        // later.
        EXPECT_TRUE(SettingsWriteFailed());
    }
    EXPECT_EQ(dir.Read("user/jogo.ini"), mine);

    // The mirrored copy in launcher.ini likewise; the game's own file is still written.
    dir.Write("user/jogo.ini", "");
    // Loaded again now that the game's file can be read, so launcher.ini is the one thing in the
    // way of the next change.
    LoadFeatureValues(path, "");
    {
        test::UnreadableFile unreadable(launcher);
        ::testing::internal::CaptureStderr();
        // One copy that fails is enough for false, although the game's own file is saved, as the
        // last check shows.
        EXPECT_FALSE(SetFeature("fullscreen", 1));
        // Named as the game finds it, beside the settings file (a backslash before it on Windows).
        const std::string named = quillmar::PathToUtf8(quillmar::PathFromUtf8(path).parent_path() / "launcher.ini");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cannot open " + named + "; it is left as it is\n");
    }
    EXPECT_EQ(dir.Read("user/launcher.ini"), "[video]\nbrightness=3\n");
    EXPECT_NE(dir.Read("user/jogo.ini").find("fullscreen=1\n"), std::string::npos);
}

// Stands outside the test so that the hook's lambda can read it without a capture. It keeps its
// value between tests, so the test sets it before each use.
bool gateOpen = false;

// FeatureValue goes through the gate and RawFeatureValue does not. A closed gate hides a value
// without erasing it.
TEST_F(FeatureValuesTest, GatedFeaturesReadZeroWhileTheGateSaysNo) {
    FeatureRegistry& r = FeatureRegistry::Instance();
    r.features.push_back(Feature{"gated", "Game", "l", "h", quillmar::kGated, {"a", "b", "c"}});
    r.features.push_back(Feature{"plain", "Game", "l", "h", 0, {"a", "b", "c"}});
    LoadFeatureValues("", "gated=2,plain=2");
    // Without a hook a gated row counts as open.
    EXPECT_EQ(FeatureValue("gated"), 2);  // no gate hook
    r.featureGate = [] { return gateOpen; };
    gateOpen = false;
    EXPECT_EQ(FeatureValue("gated"), 0);
    EXPECT_FALSE(FeatureEnabled("gated"));
    EXPECT_EQ(FeatureValue("plain"), 2);
    // The stored 2 is untouched, which is why opening the gate brings it back with no new load.
    EXPECT_EQ(RawFeatureValue("gated"), 2);
    gateOpen = true;
    EXPECT_EQ(FeatureValue("gated"), 2);
    EXPECT_EQ(FeatureValue("never_set"), 0);
}

// Looks at how many values are held as well as at the values, since a reset may add entries.
TEST_F(FeatureValuesTest, ResetSessionFeaturesTouchesOnlyNotStoredRows) {
    FeatureRegistry& r = FeatureRegistry::Instance();
    r.features.push_back(Feature{"kept", "Game", "l", "h", 0, {}});
    LoadFeatureValues("", "kept=1");
    ResetSessionFeatures();
    // No row is marked kNotStored yet, so the reset adds nothing and "kept" stays the single
    // entry.
    EXPECT_EQ(FeatureValues().size(), 1u);
    r.features.push_back(Feature{"session", "Game", "l", "h", quillmar::kNotStored, {}});
    ResetSessionFeatures();
    // The session row was never set, yet the reset gives it an entry of its own, and the stored
    // row keeps its 1.
    EXPECT_EQ(FeatureValues().count("session"), 1u);
    EXPECT_EQ(RawFeatureValue("kept"), 1);
}

TEST_F(FeatureValuesTest, ListFeaturesLeavesOutNotStoredRows) {
    // The rows are passed in directly, so the registry plays no part here. Row b has flags and
    // choices to print, and row c must not appear.
    std::vector<FeatureInfo> list = {
        {"a", "P", "La", "Ha", 0, {}},
        {"b", "Q", "Lb", "Hb", 0x02, {"x", "y"}},
        {"c", "Q", "Lc", "Hc", quillmar::kNotStored, {}},
    };
    // Fields are parted by tabs and the flags are printed as a plain number, 0x02 as 2. The
    // choices, joined by |, form a sixth field that a row without any leaves out along with its
    // tab.
    EXPECT_EQ(ListFeatures(list), "a\tP\t0\tLa\tHa\nb\tQ\t2\tLb\tHb\tx|y\n");
}

// The trimming is narrower than what isspace would do, and both the file's lines and the list's
// items depend on it.
TEST(FeatureListItems, TrimOnlyBlanksTabsAndReturns) {
    EXPECT_EQ(TrimIni("  \tkey\r"), "key");
    // A text of nothing but blanks must come out empty, with neither end running past the other.
    EXPECT_EQ(TrimIni(" \t "), "");
    // Form feed and newline are not trimmed, so with one at each end the blanks' rule finds
    // nothing to remove.
    EXPECT_EQ(TrimIni("\fkey\n"), "\fkey\n");
}

}  // namespace
}  // namespace port
