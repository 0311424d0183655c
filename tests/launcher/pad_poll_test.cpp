// The editor's pad poll against SDL's virtual pads: which pad each player
// follows, the status line, arming, the trigger threshold and unplugging.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/core/controls_model.h"
#include "launcher/core/pad_poll.h"
#include "tests/frontend/virtual_pad.h"

namespace launcher {
namespace {

// Indices into a player's row of the binding table, so their order must match the table's. The
// first is 0.
enum Action { kUp, kDown, kLeft, kRight, kLp, kMp, kHp, kLk };

const char kNoPad1[] = "Controle do jogador 1: não conectado (escolha os botões pela lista)";

// Holds what one poll works on: the followed pads, the capture state and the list of choices. The
// tests move virtual controls through the handles and then call Poll to have the change noticed.
class PadPoll : public ::testing::Test {
protected:
    PadSlots slots;
    CaptureState state;
    std::vector<PadChoice> choices = BuildPadChoices();
    std::vector<SDL_JoystickID> attached;
    std::vector<SDL_Joystick*> handles;

    static void SetUpTestSuite() {
        // Set before SDL starts, so that no real display is needed if video comes into use.
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
        ASSERT_TRUE(SDL_Init(SDL_INIT_GAMEPAD)) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_GAMEPAD); }

    void SetUp() override {
        state.table = FactoryBindings();
        state.gamepad = true;
    }
    void TearDown() override {
        // The followed pads and the test's handles are closed before their devices are detached.
        // The last poll then runs with no pad plugged, so nothing is left over for the next test.
        ClosePads(slots);
        for (SDL_Joystick* j : handles) SDL_CloseJoystick(j);
        for (SDL_JoystickID id : attached) SDL_DetachVirtualJoystick(id);
        Poll();
    }

    // Plugs a pad and returns a handle to move its controls.
    SDL_Joystick* Plug(const char* name) {
        const SDL_JoystickID id = port::test::AttachVirtualPad(name);
        attached.push_back(id);
        SDL_Joystick* j = SDL_OpenJoystick(id);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        handles.push_back(j);
        return j;
    }

    // Both lists lose the same entry and so stay in step. The later pads move down: after
    // Unplug(0) the second pad is at index 0.
    void Unplug(size_t index) {
        SDL_CloseJoystick(handles[index]);
        SDL_DetachVirtualJoystick(attached[index]);
        handles.erase(handles.begin() + static_cast<std::ptrdiff_t>(index));
        attached.erase(attached.begin() + static_cast<std::ptrdiff_t>(index));
    }

    std::string Poll(bool foreground = true) { return PollPads(slots, state, choices, foreground); }
};

// Player 1 follows the first pad and player 2 the second, in the order of plugging. The status
// line speaks of the selected player alone, so state.player is switched to read both.
TEST_F(PadPoll, FirstTwoPadsFollowedAndUnpluggingMovesThemUp) {
    EXPECT_EQ(Poll(), kNoPad1);
    Plug("Pad A");
    Plug("Pad B");
    Plug("Pad C");
    EXPECT_EQ(Poll(), "Controle do jogador 1: Pad A");
    ASSERT_NE(slots.pads[0], nullptr);
    ASSERT_NE(slots.pads[1], nullptr);
    EXPECT_EQ(SDL_GetGamepadID(slots.pads[0]), attached[0]);
    EXPECT_EQ(SDL_GetGamepadID(slots.pads[1]), attached[1]);
    state.player = 1;
    EXPECT_EQ(Poll(), "Controle do jogador 2: Pad B");

    // The third pad is never followed; without the first, the second is
    // player 1's and the third player 2's.
    Unplug(0);
    EXPECT_EQ(Poll(), "Controle do jogador 2: Pad C");
    state.player = 0;
    EXPECT_EQ(Poll(), "Controle do jogador 1: Pad B");
    EXPECT_EQ(SDL_GetGamepadID(slots.pads[0]), attached[0]);
    EXPECT_EQ(SDL_GetGamepadID(slots.pads[1]), attached[1]);

    Unplug(0);
    Unplug(0);
    EXPECT_EQ(Poll(), kNoPad1);
    EXPECT_EQ(slots.pads[0], nullptr);
    EXPECT_EQ(slots.pads[1], nullptr);
}

// Capture runs in two steps: a poll that finds nothing held arms it, and the next control pressed
// is taken.
TEST_F(PadPoll, ControlHeldAtTheStartCountsOnlyAfterARelease) {
    SDL_Joystick* pad = Plug("Pad A");
    Poll();
    const PadChoice south{SDL_GAMEPAD_BUTTON_SOUTH, -1};
    const PadChoice before = state.table.pads[0][kLp];
    ASSERT_FALSE(before == south);
    int southAction = -1;
    // Finds the action that has the bottom button in the factory table. That action must later
    // receive the binding that kLp gives up.
    for (int a = 0; a < port::kActionCount; ++a)
        if (state.table.pads[0][a] == south) southAction = a;
    ASSERT_GE(southAction, 0) << "the factory table binds the bottom button";

    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_SOUTH, true);
    BeginCapture(state, kLp, "Soco fraco");
    // Two polls, because one that wrongly armed the capture would let the next one take the
    // button.
    Poll();
    Poll();
    EXPECT_EQ(state.captureAction, kLp) << "a control held from before was taken";
    EXPECT_FALSE(state.captureArmed);

    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_SOUTH, false);
    Poll();
    EXPECT_TRUE(state.captureArmed);
    EXPECT_EQ(state.captureAction, kLp);

    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_SOUTH, true);
    Poll();
    EXPECT_EQ(state.captureAction, -1);
    EXPECT_TRUE(state.table.pads[0][kLp] == south);
    EXPECT_TRUE(state.table.pads[0][southAction] == before) << "the two actions trade places";
    EXPECT_EQ(state.status, kRestingStatus);
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_SOUTH, false);
}

TEST_F(PadPoll, TriggerCountsOnlyAboveTheThreshold) {
    SDL_Joystick* pad = Plug("Pad A");
    Poll();
    BeginCapture(state, kHp, "Soco forte");
    // With nothing held, this poll arms the capture, so from here on the threshold alone decides.
    Poll();
    ASSERT_TRUE(state.captureArmed);
    // The raw range is scaled to 0..32767: walk up through the threshold as
    // the pad reports it.
    int lastBelow = -1;
    int taken = -1;
    // With the full raw range scaled to 0..32767, -1200 comes out near 15784 and 0 near 16384. The
    // threshold must lie between the two: below them lastBelow stays -1, above them taken does,
    // and a check after the loop fails.
    for (int raw = -1200; raw <= 0 && taken < 0; ++raw) {
        SDL_SetJoystickVirtualAxis(pad, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, static_cast<int16_t>(raw));
        Poll();
        // Read after the poll, so that the capture state is judged by the value the pad now
        // reports.
        const int value = SDL_GetGamepadAxis(slots.pads[0], SDL_GAMEPAD_AXIS_RIGHT_TRIGGER);
        if (value <= kTriggerThreshold) {
            ASSERT_EQ(state.captureAction, kHp) << "a trigger at " << value << " was taken";
            lastBelow = value;
        } else {
            ASSERT_EQ(state.captureAction, -1) << "a trigger at " << value << " was not taken";
            taken = value;
        }
    }
    // The last refused value must lie within 40 of the threshold, which shows that the walk came
    // close to it instead of jumping over it.
    EXPECT_GT(lastBelow, kTriggerThreshold - 40);
    EXPECT_GT(taken, kTriggerThreshold);
    EXPECT_TRUE(state.table.pads[0][kHp] == (PadChoice{-1, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER}));
    SDL_SetJoystickVirtualAxis(pad, SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, -32768);
}

// Three cases in which a pressed button must not be taken. Each begins a new capture with the
// button released, so a held control cannot be the reason, and the table is compared with its
// first state at the end.
TEST_F(PadPoll, CaptureWaitsForTheForegroundThePlayersPadAndTheGamepadView) {
    SDL_Joystick* first = Plug("Pad A");
    Poll();
    const port::BindingTable start = state.table;

    // Player 2 has no pad of their own: player 1's pad does not bind for them.
    state.player = 1;
    BeginCapture(state, kUp, "Cima");
    Poll();
    SDL_SetJoystickVirtualButton(first, SDL_GAMEPAD_BUTTON_NORTH, true);
    Poll();
    Poll();
    EXPECT_EQ(state.captureAction, kUp);
    SDL_SetJoystickVirtualButton(first, SDL_GAMEPAD_BUTTON_NORTH, false);

    // Player 1, but the editor is not in the foreground.
    state.player = 0;
    BeginCapture(state, kUp, "Cima");
    Poll(false);
    SDL_SetJoystickVirtualButton(first, SDL_GAMEPAD_BUTTON_NORTH, true);
    Poll(false);
    EXPECT_EQ(state.captureAction, kUp);
    // The poll ran with nothing held and still did not arm: in the background even that first step
    // is left out.
    EXPECT_FALSE(state.captureArmed);
    SDL_SetJoystickVirtualButton(first, SDL_GAMEPAD_BUTTON_NORTH, false);

    // The keyboard shown: pads capture nothing.
    state.gamepad = false;
    BeginCapture(state, kUp, "Cima");
    Poll();
    SDL_SetJoystickVirtualButton(first, SDL_GAMEPAD_BUTTON_NORTH, true);
    Poll();
    EXPECT_EQ(state.captureAction, kUp);
    SDL_SetJoystickVirtualButton(first, SDL_GAMEPAD_BUTTON_NORTH, false);
    for (int p = 0; p < 2; ++p)
        for (int a = 0; a < port::kActionCount; ++a) EXPECT_TRUE(state.table.pads[p][a] == start.pads[p][a]);
}

// Several controls may be held at once, and the place in the choice list decides, not the order of
// pressing. Here the right face button comes before the direction pad and the trigger.
TEST_F(PadPoll, FirstHeldChoiceInListOrder) {
    SDL_Joystick* pad = Plug("Pad A");
    Poll();
    EXPECT_EQ(HeldPadChoice(slots.pads[0], choices), nullptr);
    SDL_SetJoystickVirtualAxis(pad, SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 32767);
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_DPAD_UP, true);
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_EAST, true);
    Poll();
    const PadChoice* held = HeldPadChoice(slots.pads[0], choices);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->button, SDL_GAMEPAD_BUTTON_EAST);
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_DPAD_UP, false);
    SDL_SetJoystickVirtualButton(pad, SDL_GAMEPAD_BUTTON_EAST, false);
    Poll();
    held = HeldPadChoice(slots.pads[0], choices);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->axis, SDL_GAMEPAD_AXIS_LEFT_TRIGGER);
    // A choice is either a button or an axis, and the unused one of the two is -1.
    EXPECT_EQ(held->button, -1);
}

}  // namespace
}  // namespace launcher
