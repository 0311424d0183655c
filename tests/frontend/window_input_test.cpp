// The window loop's live input with SDL's virtual gamepads: buttons and
// triggers through the bindings, the stick's threshold, a third pad that only
// drives the menu, unplugging, and the keyboard's Alt and Return rules. Then
// the event step's command keys over the synthetic set (which keys act on a
// key repeat, which with the menu open, which give way to a binding), the
// left trigger's single step, and the masks left by closing the menu.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/machine/machine.h"
#include "port/run/port.h"
#include "port/settings/bindings.h"
#include "port/settings/feature_registry.h"
#include "port/settings/feature_values.h"
#include "port/window/window_input.h"
#include "tests/frontend/frontend_temp.h"
#include "tests/frontend/virtual_pad.h"
#include "tests/testset/test_set.h"

namespace port {
namespace {

class WindowInputTest : public ::testing::Test {
protected:
    Port port;
    WindowInput input;
    std::vector<SDL_JoystickID> attached;
    bool keys[SDL_SCANCODE_COUNT] = {};

    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
        ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_GAMEPAD); }

    void SetUp() override { LiveBindings = BuildBindingTable(GetDefaultBindings()); }
    void TearDown() override {
        input.CloseAll();
        for (SDL_JoystickID id : attached) SDL_DetachVirtualJoystick(id);
        Drain();
    }

    void Drain() {
        SDL_UpdateJoysticks();
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(port, input, e);
    }

    SDL_Joystick* Plug() {
        const SDL_JoystickID id = test::AttachVirtualPad("test pad");
        attached.push_back(id);
        Drain();  // the added event opens it
        SDL_Joystick* j = SDL_GetJoystickFromID(id);
        EXPECT_NE(j, nullptr);
        return j;
    }

    void Unplug(size_t index) {
        SDL_DetachVirtualJoystick(attached[index]);
        attached.erase(attached.begin() + static_cast<std::ptrdiff_t>(index));
        Drain();
    }

    void Step(SDL_Keymod mods = SDL_KMOD_NONE) {
        SDL_UpdateJoysticks();
        LiveInputStep(port, input, keys, SDL_SCANCODE_COUNT, mods);
    }
};

TEST_F(WindowInputTest, ButtonsAndTriggersFeedTheirPlayers) {
    SDL_Joystick* a = Plug();
    SDL_Joystick* b = Plug();
    ASSERT_EQ(input.pads.size(), 2u);
    SDL_SetJoystickVirtualButton(a, SDL_GAMEPAD_BUTTON_SOUTH, true);  // light kick
    SDL_SetJoystickVirtualButton(b, SDL_GAMEPAD_BUTTON_WEST, true);   // light punch
    Step();
    EXPECT_EQ(port.player1, 0x080);
    EXPECT_EQ(port.player2, 0x010);

    // The right trigger (hard kick) and the stick count only beyond 16000.
    SDL_SetJoystickVirtualButton(a, SDL_GAMEPAD_BUTTON_SOUTH, false);
    SDL_SetJoystickVirtualButton(b, SDL_GAMEPAD_BUTTON_WEST, false);
    SDL_SetJoystickVirtualAxis(a, SDL_GAMEPAD_AXIS_LEFTX, -16000);
    SDL_SetJoystickVirtualAxis(b, SDL_GAMEPAD_AXIS_LEFTY, 16000);
    Step();
    EXPECT_EQ(port.player1, 0);
    EXPECT_EQ(port.player2, 0);
    SDL_SetJoystickVirtualAxis(a, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767);
    SDL_SetJoystickVirtualAxis(a, SDL_GAMEPAD_AXIS_LEFTX, -16001);
    SDL_SetJoystickVirtualAxis(b, SDL_GAMEPAD_AXIS_LEFTY, 16001);
    SDL_SetJoystickVirtualAxis(b, SDL_GAMEPAD_AXIS_LEFTX, 16001);
    Step();
    EXPECT_EQ(port.player1, 0x200 | 0x2);
    EXPECT_EQ(port.player2, 0x4 | 0x1);

    // A trigger's raw range is scaled to 0..32767: around the threshold the
    // bit follows the value the pad reports, strictly above 16000.
    int below = 0, above = 0;
    for (int raw = -1000; raw <= -500; ++raw) {
        SDL_SetJoystickVirtualAxis(a, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, static_cast<int16_t>(raw));
        Step();
        const int value = SDL_GetGamepadAxis(input.pads[0], SDL_GAMEPAD_AXIS_RIGHT_TRIGGER);
        EXPECT_EQ((port.player1 & 0x200) != 0, value > 16000) << value;
        (value > 16000 ? above : below)++;
    }
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
}

TEST_F(WindowInputTest, AThirdPadOnlyDrivesTheMenu) {
    Plug();
    Plug();
    SDL_Joystick* c = Plug();
    ASSERT_EQ(input.pads.size(), 3u);
    SDL_SetJoystickVirtualButton(c, SDL_GAMEPAD_BUTTON_START, true);
    Step();
    EXPECT_EQ(port.player1, 0);
    EXPECT_EQ(port.player2, 0);

    port.menu.model.open = 1;
    input.menuRedraw = false;
    SDL_SetJoystickVirtualButton(c, SDL_GAMEPAD_BUTTON_DPAD_DOWN, true);
    Step();
    EXPECT_TRUE(input.menuRedraw);
    input.menuRedraw = false;
    Step();  // held, not new
    EXPECT_FALSE(input.menuRedraw);
    port.menu.model.open = 0;
}

TEST_F(WindowInputTest, UnpluggingMovesTheNextPadUp) {
    Plug();
    SDL_Joystick* b = Plug();
    SDL_SetJoystickVirtualButton(b, SDL_GAMEPAD_BUTTON_START, true);
    Step();
    EXPECT_EQ(port.player2, 0x400);
    Unplug(0);
    ASSERT_EQ(input.pads.size(), 1u);
    Step();
    EXPECT_EQ(port.player1, 0x400);
    EXPECT_EQ(port.player2, 0);
}

TEST_F(WindowInputTest, KeyboardAltAndReturn) {
    keys[SDL_SCANCODE_A] = true;       // light punch
    keys[SDL_SCANCODE_RETURN] = true;  // Start while Return is not bound
    keys[SDL_SCANCODE_9] = true;       // service
    Step();
    EXPECT_EQ(port.player1, 0x010 | 0x400);
    EXPECT_EQ(port.service, 1);
    Step(SDL_KMOD_LALT);  // Alt: no keyboard input, the service switch stays
    EXPECT_EQ(port.player1, 0);
    EXPECT_EQ(port.service, 1);
    LiveBindings.keys[1][0] = SDL_SCANCODE_RETURN;  // bound: no longer Start
    LiveBindings.keys[1][1] = SDL_SCANCODE_9;
    Step();
    EXPECT_EQ(port.player1, 0x010);
    EXPECT_EQ(port.player2, 0x008 | 0x004);
    EXPECT_EQ(port.service, 0);
}

// F6 and F7 move the menu's own slot, the one Save state and Load state use,
// and wrap at both ends, also with the menu open.
TEST_F(WindowInputTest, F6AndF7StepTheMenuSlot) {
    auto press = [&](SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        e.key.scancode = code;
        HandleEvent(port, input, e);
    };
    port.menu.model.slot = 1;
    press(SDL_SCANCODE_F6);
    EXPECT_EQ(port.menu.model.slot, 9);
    press(SDL_SCANCODE_F7);
    EXPECT_EQ(port.menu.model.slot, 1);
    port.menu.model.open = 1;
    press(SDL_SCANCODE_F7);
    EXPECT_EQ(port.menu.model.slot, 2);
    port.menu.model.open = 0;
}

}  // namespace
}  // namespace port

namespace port {
namespace {

int keyCommandRuns[3] = {};
void RunKeyCommand1(quillmar::Machine*) { ++keyCommandRuns[1]; }
void RunKeyCommand2(quillmar::Machine*) { ++keyCommandRuns[2]; }

// The event step and the live input over a prepared synthetic set, with a
// window on SDL's dummy video driver for the fullscreen keys.
class CommandKeys : public ::testing::Test {
public:  // read by the cases' lambdas
    test::FrontendTemp temp;
    std::unique_ptr<Port> port;
    WindowInput input;
    int themeSwitches = 0;
    std::vector<SDL_JoystickID> attached;
    bool keys[SDL_SCANCODE_COUNT] = {};

    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD); }

    void SetUp() override {
        ClearFeaturesForTest();
        LiveBindings = BuildBindingTable(GetDefaultBindings());
        port = std::make_unique<Port>();
        port->options.rom = quillmar::TestSetFolder();
        port->options.eeprom = temp.File("eeprom.bin");
        std::string error;
        ASSERT_TRUE(port->Prepare(error)) << error;
        auto& commands = quillmar::FeatureRegistry::Instance().commands;
        commands.push_back(quillmar::FeatureCommand{"key one", "", "Key one", "", RunKeyCommand1, 1});
        commands.push_back(quillmar::FeatureCommand{"key two", "", "Key two", "", RunKeyCommand2, 2});
        keyCommandRuns[1] = keyCommandRuns[2] = 0;
        input.window = SDL_CreateWindow("keys", 384, 224, 0);
        ASSERT_NE(input.window, nullptr) << SDL_GetError();
        input.themeSwitch = [this] { ++themeSwitches; };
    }
    void TearDown() override {
        input.CloseAll();
        for (SDL_JoystickID id : attached) SDL_DetachVirtualJoystick(id);
        Drain();
        SDL_DestroyWindow(input.window);
        port.reset();
        ClearFeaturesForTest();
        LiveBindings = BuildBindingTable(GetDefaultBindings());
    }

    void Drain() {
        SDL_UpdateJoysticks();
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(*port, input, e);
    }

    void Key(int32_t code, bool repeat = false, SDL_Keymod mod = SDL_KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_EVENT_KEY_DOWN;
        // Raw bytes: a pushed event may carry a number no scancode has.
        static_assert(sizeof e.key.scancode == sizeof code);
        std::memcpy(&e.key.scancode, &code, sizeof code);
        e.key.down = true;
        e.key.repeat = repeat;
        e.key.mod = mod;
        HandleEvent(*port, input, e);
    }

    void Step(SDL_Keymod mods = SDL_KMOD_NONE) {
        SDL_UpdateJoysticks();
        LiveInputStep(*port, input, keys, SDL_SCANCODE_COUNT, mods);
    }

    SDL_Joystick* Plug() {
        const SDL_JoystickID id = test::AttachVirtualPad("test pad");
        attached.push_back(id);
        Drain();
        return SDL_GetJoystickFromID(id);
    }

    bool Fullscreen() const { return (SDL_GetWindowFlags(input.window) & SDL_WINDOW_FULLSCREEN) != 0; }
};

// Each key pressed once and then repeated three times by the keyboard: toggles act
// once per press, the slot, speed, single-step and state keys on every repeat.
TEST_F(CommandKeys, WhatAPressAndItsRepeatsDo) {
    struct Case {
        const char* what;
        int32_t key;
        SDL_Keymod mod;
        bool menuOpen;
        std::function<int(CommandKeys&)> read;
        int start;    // read before the press
        int once;     // after the press alone
        int repeats;  // after the press and three repeats
    };
    auto open = [](CommandKeys& t) { return int(t.port->menu.IsOpen()); };
    auto stopped = [](CommandKeys& t) { return int(t.port->stopped); };
    auto steps = [](CommandKeys& t) { return t.port->stopped * 100 + t.port->pendingSteps; };
    auto slot = [](CommandKeys& t) { return t.port->menu.model.slot; };
    auto divisor = [](CommandKeys& t) { return t.port->menu.SpeedDivisor(); };
    auto test = [](CommandKeys& t) { return int(t.port->testSwitchToggle); };
    auto full = [](CommandKeys& t) { return int(t.Fullscreen()); };
    auto themes = [](CommandKeys& t) { return t.themeSwitches; };
    auto k1 = [](CommandKeys&) { return keyCommandRuns[1]; };
    auto k2 = [](CommandKeys&) { return keyCommandRuns[2]; };
    const SDL_Keymod none = SDL_KMOD_NONE;
    const Case cases[] = {
        {"Escape", SDL_SCANCODE_ESCAPE, none, false, open, 0, 1, 1},
        {"Escape closes", SDL_SCANCODE_ESCAPE, none, true, open, 1, 0, 0},
        {"F1", SDL_SCANCODE_F1, none, false, open, 0, 1, 1},
        {"Tab", SDL_SCANCODE_TAB, none, false, open, 0, 1, 1},
        {"F8", SDL_SCANCODE_F8, none, false, themes, 0, 1, 1},
        {"F8, menu open", SDL_SCANCODE_F8, none, true, themes, 0, 1, 1},
        {"P", SDL_SCANCODE_P, none, false, stopped, 0, 1, 1},
        {"P, menu open", SDL_SCANCODE_P, none, true, stopped, 0, 0, 0},
        {"O", SDL_SCANCODE_O, none, false, steps, 0, 100, 103},
        {"O, menu open", SDL_SCANCODE_O, none, true, steps, 0, 0, 0},
        {"F6", SDL_SCANCODE_F6, none, false, slot, 5, 4, 1},
        {"F7, menu open", SDL_SCANCODE_F7, none, true, slot, 5, 6, 9},
        {"minus", SDL_SCANCODE_MINUS, none, false, divisor, 1, 2, 8},
        {"equals, menu open", SDL_SCANCODE_EQUALS, none, true, divisor, 8, 4, 1},
        {"Backspace", SDL_SCANCODE_BACKSPACE, none, false, k1, 0, 1, 1},
        {"Backspace, menu open", SDL_SCANCODE_BACKSPACE, none, true, k1, 0, 0, 0},
        {"backslash", SDL_SCANCODE_BACKSLASH, none, false, k2, 0, 1, 1},
        {"F2", SDL_SCANCODE_F2, none, false, test, 0, 1, 1},
        {"F2, menu open", SDL_SCANCODE_F2, none, true, test, 0, 1, 1},
        {"F11", SDL_SCANCODE_F11, none, false, full, 0, 1, 1},
        {"Alt+Return", SDL_SCANCODE_RETURN, SDL_KMOD_LALT, false, full, 0, 1, 1},
        {"Return", SDL_SCANCODE_RETURN, none, false, full, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        port->menu.Close();
        port->stopped = 0;
        port->pendingSteps = 0;
        port->menu.model.slot = 5;
        port->menu.SetSpeedDivisor(c.key == SDL_SCANCODE_EQUALS ? 8 : 1);
        port->testSwitchToggle = 0;
        SDL_SetWindowFullscreen(input.window, false);
        themeSwitches = 0;
        keyCommandRuns[1] = keyCommandRuns[2] = 0;
        if (c.menuOpen) ToggleMenu(*port, input);
        ASSERT_EQ(c.read(*this), c.start);
        Key(c.key, false, c.mod);
        EXPECT_EQ(c.read(*this), c.once);
        for (int i = 0; i < 3; ++i) Key(c.key, true, c.mod);
        EXPECT_EQ(c.read(*this), c.repeats);
    }
}

// F5 saves on every repeat and F9 loads on every repeat, with the menu closed.
TEST_F(CommandKeys, SaveAndLoadKeysRepeat) {
    const std::string slot = port->SlotPath(port->menu.model.slot);
    Key(SDL_SCANCODE_F5);
    ASSERT_TRUE(quillmar::IsRegularFile(slot));
    std::filesystem::remove(quillmar::PathFromUtf8(slot));
    Key(SDL_SCANCODE_F5, true);
    EXPECT_TRUE(quillmar::IsRegularFile(slot));
    std::filesystem::remove(quillmar::PathFromUtf8(slot));
    ToggleMenu(*port, input);
    Key(SDL_SCANCODE_F5);
    EXPECT_FALSE(quillmar::IsRegularFile(slot));
    port->menu.Close();

    // A load puts the board's saved frame count back, also on a repeat.
    Key(SDL_SCANCODE_F5);
    const uint64_t saved = port->machine->frameCount;
    for (bool repeat : {false, true}) {
        port->Tick();
        ASSERT_NE(port->machine->frameCount, saved);
        Key(SDL_SCANCODE_F9, repeat);
        EXPECT_EQ(port->machine->frameCount, saved) << "repeat " << repeat;
    }
}

// Bound keys belong to the game, except Escape and F1, which always toggle
// the menu. Scancodes beyond SDL's range are nobody's and do nothing.
TEST_F(CommandKeys, BoundKeysGiveWayExceptEscapeAndF1) {
    LiveBindings.keys[1][0] = SDL_SCANCODE_ESCAPE;
    LiveBindings.keys[1][1] = SDL_SCANCODE_TAB;
    LiveBindings.keys[1][2] = SDL_SCANCODE_F8;
    LiveBindings.keys[1][3] = SDL_SCANCODE_P;
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(port->menu.IsOpen());
    Key(SDL_SCANCODE_TAB);
    EXPECT_TRUE(port->menu.IsOpen());
    port->menu.Close();
    Key(SDL_SCANCODE_F8);
    EXPECT_EQ(themeSwitches, 0);
    Key(SDL_SCANCODE_P);
    EXPECT_EQ(port->stopped, 0);
    for (int32_t code : {-1, int32_t(SDL_SCANCODE_COUNT), 5000, 0x7FFFFFFF}) {
        Key(code);
        Key(code, true);
    }
    EXPECT_FALSE(port->menu.IsOpen());
    EXPECT_EQ(port->stopped, 0);
    EXPECT_EQ(port->player1, 0);
}

// Held on a stopped game, the left trigger steps one frame at once and then
// one every fourth iteration after 24; let go, it counts again from the start.
TEST_F(CommandKeys, LeftTriggerSingleStep) {
    SDL_Joystick* pad = Plug();
    ASSERT_EQ(input.pads.size(), 1u);
    auto hold = [&](int iterations) {
        std::vector<int> stepped;
        SDL_SetJoystickVirtualAxis(pad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 32767);
        for (int i = 1; i <= iterations; ++i) {
            const int32_t before = port->pendingSteps;
            Step();
            if (port->pendingSteps != before) stepped.push_back(i);
        }
        SDL_SetJoystickVirtualAxis(pad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, -32768);  // the trigger's rest
        Step();
        return stepped;
    };
    port->stopped = 1;
    EXPECT_EQ(hold(40), (std::vector<int>{1, 28, 32, 36, 40}));
    EXPECT_EQ(hold(3), (std::vector<int>{1}));
    port->stopped = 0;  // a running game is not stepped
    EXPECT_EQ(hold(30), std::vector<int>{});
    port->stopped = 1;
    ToggleMenu(*port, input);  // nor while the menu is open
    EXPECT_EQ(hold(30), std::vector<int>{});
    port->menu.Close();
    LiveBindings.pads[1][9] = PadControl{-1, SDL_GAMEPAD_AXIS_LEFT_TRIGGER};  // bound: the game's
    EXPECT_EQ(hold(30), std::vector<int>{});
}

// A button that closes the menu reaches the game only once released; Escape
// leaves no mask. Start and Back together toggle the menu once per press.
TEST_F(CommandKeys, ClosingTheMenuMasksTheButtonThatClosedIt) {
    SDL_Joystick* pad = Plug();
    ToggleMenu(*port, input);
    const auto& rows = port->menu.model.rows;
    const auto resume =
        std::find_if(rows.begin(), rows.end(), [](const MenuRow& r) { return r.kind == MenuRowKind::Resume; });
    ASSERT_NE(resume, rows.end());
    port->menu.model.cursor = int32_t(resume - rows.begin());
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_SOUTH, true);  // Select; light kick in the game
    Step();
    EXPECT_FALSE(port->menu.IsOpen());
    EXPECT_EQ(port->player1, 0);
    Step();
    EXPECT_EQ(port->player1, 0) << "still held: still masked";
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_SOUTH, false);
    Step();
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_SOUTH, true);
    Step();
    EXPECT_EQ(port->player1, 0x080);

    ToggleMenu(*port, input);
    Step();  // held through the menu
    Key(SDL_SCANCODE_ESCAPE);
    Step();
    EXPECT_FALSE(port->menu.IsOpen());
    EXPECT_EQ(port->player1, 0x080) << "Escape masks nothing";
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_SOUTH, false);

    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_START, true);
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_BACK, true);
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_TRUE(port->menu.IsOpen()) << i;
        EXPECT_EQ(port->player1, 0) << i;
    }
    Key(SDL_SCANCODE_ESCAPE);
    Step();
    EXPECT_FALSE(port->menu.IsOpen());
    EXPECT_EQ(port->player1, 0) << "Start and Back stay masked until released";
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_BACK, false);
    Step();
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_START, false);
    Step();
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_START, true);
    Step();
    EXPECT_EQ(port->player1, 0x400);
}

// In the open menu a new press that is no menu key (a punch) clears the
// status line and redraws the menu; a key held on does neither.
TEST_F(CommandKeys, ANewGamePressInTheMenuClearsItsStatus) {
    ToggleMenu(*port, input);
    Step();
    port->menu.model.status = "Nothing is kept in slot 1.";
    input.menuRedraw = false;
    keys[SDL_SCANCODE_A] = true;
    Step();
    EXPECT_TRUE(port->menu.model.status.empty());
    EXPECT_TRUE(input.menuRedraw);
    port->menu.model.status = "again";
    input.menuRedraw = false;
    Step();
    EXPECT_EQ(port->menu.model.status, "again");
    EXPECT_FALSE(input.menuRedraw);
}

}  // namespace
}  // namespace port
