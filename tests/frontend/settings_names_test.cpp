// The names a settings file carries (its sections, the binding keys and the
// feature keys) pinned against the file format as written down, and each read
// and written by the game and by the launcher. A name changed in the program's
// own tables breaks the user's files; here it breaks a test.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <string>
#include <vector>

#include "launcher/core/controls_save.h"
#include "launcher/core/sdl_value_names.h"
#include "port/settings/bindings.h"
#include "port/settings/feature_values.h"
#include "port/settings/front_features.h"
#include "port/settings/ini_file.h"
#include "port/settings/sdl_binding_names.h"
#include "port/settings/settings_file.h"
#include "port/settings/training_features.h"
#include "tests/frontend/frontend_temp.h"

namespace port {
namespace {

// The format's names, in the format's order.
const char* const kBindingSections[] = {"keyboard1", "gamepad1", "keyboard2", "gamepad2"};

// One action as the file spells it, with the input bits it stands for. Entries are matched to the
// program's table by index, so their order is pinned as well as their names.
struct ActionName {
    const char* name;
    uint16_t bits;
};
// The last two join earlier bits: ppp is 0x010 | 0x020 | 0x040 = 0x070, and kkk is 0x080 | 0x100 |
// 0x200 = 0x380.
const ActionName kActions[] = {
    {"up", 0x008}, {"down", 0x004}, {"left", 0x002}, {"right", 0x001}, {"lp", 0x010},   {"mp", 0x020},  {"hp", 0x040},
    {"lk", 0x080}, {"mk", 0x100},   {"hk", 0x200},   {"start", 0x400}, {"coin", 0x800}, {"ppp", 0x070}, {"kkk", 0x380},
};

// One feature as the file spells it, with the largest value the file may give it.
struct FeatureName {
    const char* key;
    int32_t highest;  // the last choice's value; 1 for a switch
};
// The training rows, then the front end's, the soundtrack's last (a game with a song table).
const FeatureName kFeatures[] = {
    {"infinite_time", 1},   {"refill_health", 1}, {"run_ahead", 2},   {"arcade_timing", 1},
    {"display_scaling", 2}, {"display_shape", 2}, {"window_size", 4}, {"custom_soundtrack", 2},
};
const char* const kFeatureSection = "features";

// Keyboard names and pad names the file holds, one per action.
const char* const kKeyNames[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D", "F"};
// Twelve buttons, then the two triggers, which SDL knows as axes, so that the reading test goes
// through both kinds of pad control.
const char* const kPadNames[] = {"a",
                                 "b",
                                 "x",
                                 "y",
                                 "back",
                                 "guide",
                                 "start",
                                 "leftstick",
                                 "rightstick",
                                 "leftshoulder",
                                 "rightshoulder",
                                 "dpup",
                                 "lefttrigger",
                                 "righttrigger"};

class SettingsNames : public ::testing::Test {
protected:
    // The registry is one instance for the whole process, so it is cleared on both sides of a
    // test; rows left behind would upset the count and order the feature test checks.
    void SetUp() override { ClearFeaturesForTest(); }
    void TearDown() override { ClearFeaturesForTest(); }
    static void RegisterGameRows() {
        // The song count must be set before the front end's rows are registered, since the
        // soundtrack row belongs only to a game with a song table.
        quillmar::FeatureRegistry::Instance().songCount = 1;
        RegisterTrainingFeatures();
        RegisterFrontFeatures();
    }
    test::FrontendTemp dir;
};

TEST_F(SettingsNames, TheActionTableCarriesTheFormatsNames) {
    // Stops the test on a mismatch, because the loops here index kActions up to kActionCount.
    ASSERT_EQ(std::size(kActions), size_t(kActionCount));
    const BindingRows& rows = GetDefaultBindings();
    for (int a = 0; a < kActionCount; ++a) {
        EXPECT_STREQ(InputActions[size_t(a)].name, kActions[a].name) << a;
        EXPECT_EQ(InputActions[size_t(a)].bits, kActions[a].bits) << kActions[a].name;
        EXPECT_EQ(rows.rows[a].name, kActions[a].name) << a;
    }
}

TEST_F(SettingsNames, TheGameReadsEveryBindingSectionAndKey) {
    std::string text;
    for (int s = 0; s < 4; ++s) {
        text += std::string("[") + kBindingSections[s] + "]\n";
        // Even sections are keyboards and odd ones gamepads, so player p is read from sections 2p
        // and 2p + 1: player 1 from keyboard2 and gamepad2.
        for (int a = 0; a < kActionCount; ++a)
            text += std::string(kActions[a].name) + " = " + (s % 2 == 0 ? kKeyNames[a] : kPadNames[a]) + "\n";
    }
    const BindingTable table = LoadBindings(dir.Write("s.ini", text), GetDefaultBindings(), SdlBindingNames());
    for (int player = 0; player < 2; ++player) {
        for (int a = 0; a < kActionCount; ++a) {
            EXPECT_EQ(table.keys[player][a], int32_t(SDL_GetScancodeFromName(kKeyNames[a])))
                << kBindingSections[2 * player] << " " << kActions[a].name;
            const SDL_GamepadButton button = SDL_GetGamepadButtonFromString(kPadNames[a]);
            // Guards the expectation itself: a name SDL does not know would give the control {-1,
            // -1}, which could agree with an unbound one. Among the axes only the triggers are
            // accepted, as they come after the sticks in SDL's order.
            ASSERT_TRUE(button != SDL_GAMEPAD_BUTTON_INVALID ||
                        SDL_GetGamepadAxisFromString(kPadNames[a]) >= SDL_GAMEPAD_AXIS_LEFT_TRIGGER)
                << kPadNames[a];
            // A control holds a button or an axis, with -1 in the place not used: "a" becomes {0,
            // -1} and "lefttrigger" {-1, 4}.
            const PadControl pad = button != SDL_GAMEPAD_BUTTON_INVALID
                                       ? PadControl{int32_t(button), -1}
                                       : PadControl{-1, int32_t(SDL_GetGamepadAxisFromString(kPadNames[a]))};
            EXPECT_EQ(table.pads[player][a], pad) << kBindingSections[2 * player + 1] << " " << kActions[a].name;
        }
    }
}

TEST_F(SettingsNames, TheLauncherWritesEveryBindingSectionAndKey) {
    BindingTable table = BuildBindingTable(GetDefaultBindings());
    // Starting from empty text means that every section and key found below was written by the
    // launcher.
    const std::string text = launcher::WithBindings("", table, launcher::SdlValueNames());
    // Each section in order, holding the fourteen keys in order.
    IniFile parsed("");
    // The lines are filled in directly, so the launcher's text is parsed without going through a
    // file.
    parsed.lines = SplitIniLines(text.data(), text.size());
    std::vector<std::string> sections;
    std::vector<std::vector<std::string>> keys;
    for (const std::string& line : parsed.lines) {
        std::string name, key, value;
        if (ParseIniSection(line, name)) {
            sections.push_back(name);
            // Opens the section's own key list, which keeps keys and sections the same length and
            // lets one index serve both.
            keys.emplace_back();
        } else if (ParseIniKeyValue(line, key, value) && !keys.empty()) {
            // A key ahead of the first section has no list to go to, and back() on an empty vector
            // is undefined.
            keys.back().push_back(key);
        }
    }
    EXPECT_EQ(sections, std::vector<std::string>(std::begin(kBindingSections), std::end(kBindingSections)));
    std::vector<std::string> actions;
    for (const ActionName& a : kActions) actions.push_back(a.name);
    for (size_t s = 0; s < keys.size(); ++s) EXPECT_EQ(keys[s], actions) << sections[s];
}

TEST_F(SettingsNames, TheGameRegistersReadsAndWritesEveryFeatureKey) {
    RegisterGameRows();
    const std::vector<FeatureInfo> registered = CopyFeatures();
    // Must hold before the loop, which uses one index for both the registered rows and kFeatures.
    ASSERT_EQ(registered.size(), std::size(kFeatures));
    std::string text = std::string("[") + kFeatureSection + "]\n";
    for (size_t i = 0; i < registered.size(); ++i) {
        EXPECT_EQ(registered[i].key, kFeatures[i].key) << i;
        // A row without choices is a switch and tops out at 1; otherwise values count from 0, so
        // three choices give 2.
        EXPECT_EQ(registered[i].choices.empty() ? 1 : int32_t(registered[i].choices.size()) - 1, kFeatures[i].highest)
            << kFeatures[i].key;
        // The highest value is the one to try, since a choice missing from the program's table
        // would put it out of range.
        text += std::string(kFeatures[i].key) + "=" + std::to_string(kFeatures[i].highest) + "\n";
    }
    const std::string path = dir.Write("s.ini", text);
    ::testing::internal::CaptureStderr();
    LoadFeatureValues(path, "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");  // every key known, every value in range
    for (const FeatureName& f : kFeatures) EXPECT_EQ(RawFeatureValue(f.key), f.highest) << f.key;

    // A change writes the feature's own key and the preset under the section's name.
    dir.Write("s.ini", "");
    // Reloading from the emptied file drops the values set above, so a "1" found below comes from
    // SetFeature and not from the earlier text. SetFeature is given no path and writes to the file
    // loaded here.
    LoadFeatureValues(path, "");
    for (const FeatureName& f : kFeatures) {
        SetFeature(f.key, 1);
        // Read afresh after each change, which shows that SetFeature has the file written by the
        // time it returns.
        IniFile written(path);
        written.Load();
        EXPECT_EQ(written.Get(kFeatureSection, f.key), "1") << f.key;
        EXPECT_EQ(written.Get(kFeatureSection, "preset"), "custom") << f.key;
    }
}

}  // namespace
}  // namespace port
