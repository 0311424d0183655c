// The window loop's live input with SDL's virtual gamepads: buttons and
// triggers through the bindings, the stick's threshold, a third pad that only
// drives the menu, unplugging, and the keyboard's Alt and Return rules.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include "port/bindings.h"
#include "port/port.h"
#include "port/window_input.h"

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

    void SetUp() override { InitBindingTable(); }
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
        SDL_VirtualJoystickDesc desc;
        SDL_INIT_INTERFACE(&desc);
        desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
        desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
        desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
        desc.name = "test pad";
        const SDL_JoystickID id = SDL_AttachVirtualJoystick(&desc);
        EXPECT_NE(id, 0u) << SDL_GetError();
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
