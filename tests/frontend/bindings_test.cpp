// The binding sections of a settings file: defaults, the reader's line rules,
// and every name the launcher's writer can put in a file read back.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <set>
#include <string>

#include "core/base/files.h"
#include "port/settings/bindings.h"
#include "port/settings/ini_file.h"
#include "port/settings/sdl_binding_names.h"
#include "tests/frontend/frontend_temp.h"

namespace port {
namespace {

class BindingsTest : public ::testing::Test {
protected:
    test::FrontendTemp temp;

    BindingTable Read(const std::string& text) {
        std::string path = temp.Path() + "/settings.ini";
        std::FILE* f = quillmar::OpenFile(path, "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return LoadBindings(path, GetDefaultBindings(), SdlBindingNames());
    }
};

constexpr int kUp = 0, kLp = 4, kHk = 9, kPpp = 12;

TEST_F(BindingsTest, EmptyOrMissingFileGivesTheDefaults) {
    for (const BindingTable& t :
         {Read(""), LoadBindings(temp.Path() + "/missing.ini", GetDefaultBindings(), SdlBindingNames())}) {
        const int32_t keys[] = {82, 81, 80, 79, 4, 22, 7, 29, 27, 6, 30, 34, 0, 0};
        for (int a = 0; a < kTableActions; ++a) {
            EXPECT_EQ(t.keys[0][a], a < kActionCount ? keys[a] : 0) << a;
            EXPECT_EQ(t.keys[1][a], 0) << a;
            EXPECT_EQ(t.pads[0][a], t.pads[1][a]) << a;
        }
        EXPECT_EQ(t.pads[0][kHk], (PadControl{-1, 5}));
        EXPECT_EQ(t.pads[0][kLp], (PadControl{2, -1}));
        EXPECT_EQ(t.pads[0][kPpp], (PadControl{-1, -1}));
        EXPECT_EQ(t.pads[0][20], (PadControl{-1, -1}));
    }
}

TEST_F(BindingsTest, LineRules) {
    struct Case {
        const char* text;
        int player;
        int action;
        int32_t key;
    };
    const int32_t I = SDL_SCANCODE_I, K = SDL_SCANCODE_K, A = SDL_SCANCODE_A;
    const Case cases[] = {
        {"[keyboard2]\nup = I\n", 1, kUp, I},
        {"[keyboard2]\nup = I\nup = K\n", 1, kUp, K},  // the later line wins
        {"[keyboard1]\nup = none\n", 0, kUp, 0},
        {"[keyboard1]\nup = NoSuchKey\n", 0, kUp, 82},  // unknown keeps
        {"[keyboard1]\r\n\tlp=  \tA \r\n", 0, kLp, A},
        {"[keyboard1]\nlp = B\n", 0, kLp, SDL_SCANCODE_B},
        {"[ keyboard1 ]\nlp = B\n", 0, kLp, A},               // spaces inside the brackets: no such section
        {"lp = B\n[keyboard2]\n", 0, kLp, A},                 // before any section
        {"[keyboard1\nlp = B\n", 0, kLp, SDL_SCANCODE_B},     // no closing bracket
        {"[keyboard1]=x\nlp = B\n", 0, kLp, SDL_SCANCODE_B},  // a section line may hold "="
        {"[Keyboard1]\nlp = B\n", 0, kLp, A},                 // case-sensitive
        {"[keyboard1]\nLP = B\n", 0, kLp, A},
        {"[keyboard3]\nlp = B\n", 0, kLp, A},
        {"[keyboard1]\n; lp = B\n# lp = B\nlp B\n", 0, kLp, A},
        {"[keyboard1]\nlp = B", 0, kLp, SDL_SCANCODE_B},  // last line without a line feed
    };
    for (const Case& c : cases) {
        BindingTable t = Read(c.text);
        EXPECT_EQ(t.keys[c.player][c.action], c.key) << c.text;
    }
}

TEST_F(BindingsTest, PadNames) {
    BindingTable t = Read("[gamepad1]\nhk = lefttrigger\nup = a\n[gamepad2]\nhk = leftx\nup = nonsense\nlp = none\n");
    EXPECT_EQ(t.pads[0][kHk], (PadControl{-1, 4}));
    EXPECT_EQ(t.pads[0][kUp], (PadControl{SDL_GAMEPAD_BUTTON_SOUTH, -1}));
    EXPECT_EQ(t.pads[1][kHk], (PadControl{-1, -1}));  // a stick axis unbinds
    EXPECT_EQ(t.pads[1][kUp], (PadControl{-1, -1}));  // so does an unknown name
    EXPECT_EQ(t.pads[1][kLp], (PadControl{-1, -1}));
    EXPECT_EQ(t.pads[1][kLp + 1], (PadControl{3, -1}));  // untouched
}

TEST_F(BindingsTest, BoundPadsAndKeys) {
    const BindingTable defaults = BuildBindingTable(GetDefaultBindings());
    EXPECT_FALSE(IsBoundPad(defaults, PadControl{-1, 4}));
    EXPECT_TRUE(IsBoundPad(defaults, PadControl{-1, 5}));
    EXPECT_FALSE(IsBoundPad(defaults, PadControl{5, -1}));
    EXPECT_TRUE(IsBoundPad(Read("[gamepad2]\nkkk = lefttrigger\n"), PadControl{-1, 4}));

    const BindingTable saved = LiveBindings;
    LiveBindings = Read("[keyboard1]\nppp = Q\n[keyboard2]\nkkk = W\nup = Up\n");
    bool state[SDL_SCANCODE_COUNT] = {};
    state[SDL_SCANCODE_Q] = true;
    EXPECT_EQ(KeyboardButtons(0, state, SDL_SCANCODE_COUNT), 0x070);
    EXPECT_EQ(KeyboardButtons(1, state, SDL_SCANCODE_COUNT), 0);
    state[SDL_SCANCODE_W] = state[SDL_SCANCODE_UP] = true;
    EXPECT_EQ(KeyboardButtons(0, state, SDL_SCANCODE_COUNT), 0x078);
    EXPECT_EQ(KeyboardButtons(1, state, SDL_SCANCODE_COUNT), 0x388);
    EXPECT_EQ(KeyboardButtons(2, state, SDL_SCANCODE_COUNT), 0);
    EXPECT_TRUE(IsBoundKey(SDL_SCANCODE_W));
    EXPECT_FALSE(IsBoundKey(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(IsBoundKey(0));  // unbound rows hold 0
    // A short state array is never read past its end.
    LiveBindings.keys[0][0] = 400;
    EXPECT_EQ(KeyboardButtons(0, state, 100), 0x070);
    LiveBindings = saved;
}

// What the launcher writes (SDL's name of each scancode, button and trigger),
// through the ini document's own writer, reads back as the same control, and
// the ini document reads the same value from the same line.
TEST_F(BindingsTest, EveryWrittenNameReadsBack) {
    std::set<std::string> seen;
    for (int sc = 1; sc < SDL_SCANCODE_COUNT; ++sc) {
        const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
        if (!name || !*name) continue;
        seen.insert(name);
        IniFile ini(temp.Path() + "/keys.ini");
        ini.Set("keyboard2", "coin", name);
        ASSERT_TRUE(ini.Save());
        IniFile again(ini.path);
        again.Load();
        EXPECT_EQ(again.Get("keyboard2", "coin"), name);
        BindingTable t = LoadBindings(ini.path, GetDefaultBindings(), SdlBindingNames());
        // Names SDL gives two scancodes read back as the one its lookup picks.
        EXPECT_EQ(t.keys[1][11], static_cast<int32_t>(SDL_GetScancodeFromName(name))) << name;
        EXPECT_EQ(std::string(SDL_GetScancodeName(static_cast<SDL_Scancode>(t.keys[1][11]))), name);
    }
    for (const char* awkward : {"=", ";", "#", "[", "]", "Return", "Keypad ="})
        EXPECT_TRUE(seen.count(awkward)) << awkward;

    for (int b = 0; b < SDL_GAMEPAD_BUTTON_COUNT; ++b) {
        const char* name = SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(b));
        ASSERT_NE(name, nullptr);
        BindingTable t = Read(std::string("[gamepad2]\nstart = ") + name + "\n");
        EXPECT_EQ(t.pads[1][10], (PadControl{b, -1})) << name;
    }
    for (int a : {4, 5}) {
        const char* name = SDL_GetGamepadStringForAxis(static_cast<SDL_GamepadAxis>(a));
        BindingTable t = Read(std::string("[gamepad1]\nstart = ") + name + "\n");
        EXPECT_EQ(t.pads[0][10], (PadControl{-1, a})) << name;
    }
}

}  // namespace
}  // namespace port
