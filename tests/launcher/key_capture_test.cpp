// Key and pad capture as state changes: crafted key messages against the
// editor's rules, and every scancode the key table gives read back by the game.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <set>

#include "launcher/core/controls_save.h"
#include "launcher/core/key_capture.h"
#include "launcher/core/sdl_value_names.h"
#include "port/settings/sdl_binding_names.h"

namespace launcher {
namespace {

// Bit 24 of a key message's lParam, the extended-key flag. It tells right Ctrl, right Alt and
// keypad Enter from the keys that share their virtual-key codes.
constexpr uint32_t kExtended = 1u << 24;
// Puts a hardware scan code where a key message's lParam carries it, from bit 16 up: Scan(0x36) is
// 0x00360000.
constexpr uint32_t Scan(uint32_t code) { return code << 16; }

// Column numbers for keys[player][action] and pads[player][action], so the order has to match the
// binding table's: kUp is 0, kLp is 4, kKkk is 13. A name moved or inserted here would make the
// tests read another action's binding.
enum Action { kUp, kDown, kLeft, kRight, kLp, kMp, kHp, kLk, kMk, kHk, kStart, kCoin, kPpp, kKkk };

// The status texts are compared in full, accents and punctuation included. "Soco fraco" at the
// front is the label the tests hand to BeginCapture.
const char kWaiting[] = "Soco fraco: pressione uma tecla. Esc cancela; Delete remove a tecla.";
const char kUnknown[] = "Tecla não reconhecida. Tente outra; Esc cancela.";
const char kRefused[] = "F1 e F11 são reservadas para o menu e tela cheia. Escolha outra tecla.";
const char kWarning[] = "Atenção: o outro jogador também usa essa tecla.";

CaptureState Capturing(int player, int action) {
    CaptureState s;
    s.table = port::BuildBindingTable(port::GetDefaultBindings());
    s.player = player;
    s.table.keys[1][kUp] = SDL_SCANCODE_I;
    s.table.keys[1][kLp] = SDL_SCANCODE_J;
    BeginCapture(s, action, "Soco fraco");
    return s;
}

// Each row gives a virtual key, the message's lParam and the scancode expected, with 0 for a key
// that is not recognised. lParam decides between Return and keypad Enter and between the left and
// right modifiers. Shift goes by scan code instead of the extended flag: 0x36 means right Shift
// with the flag or without it.
TEST(KeyCapture, VirtualKeyTable) {
    struct Case {
        uint32_t vk, lParam;
        int32_t code;
    } cases[] = {
        {'A', 0, SDL_SCANCODE_A},
        {'Z', 0, SDL_SCANCODE_Z},
        {'1', 0, SDL_SCANCODE_1},
        {'9', 0, SDL_SCANCODE_9},
        {'0', 0, SDL_SCANCODE_0},
        {0x70, 0, SDL_SCANCODE_F1},
        {0x71, 0, SDL_SCANCODE_F2},
        {0x7B, 0, SDL_SCANCODE_F12},
        {0x7C, 0, SDL_SCANCODE_F13},
        {0x87, 0, SDL_SCANCODE_F24},
        {0x61, 0, SDL_SCANCODE_KP_1},
        {0x69, 0, SDL_SCANCODE_KP_9},
        {0x60, 0, SDL_SCANCODE_KP_0},
        {0x08, 0, SDL_SCANCODE_BACKSPACE},
        {0x09, 0, SDL_SCANCODE_TAB},
        {0x0D, 0, SDL_SCANCODE_RETURN},
        {0x0D, kExtended, SDL_SCANCODE_KP_ENTER},
        {0x10, Scan(0x2A), SDL_SCANCODE_LSHIFT},
        {0x10, Scan(0x36), SDL_SCANCODE_RSHIFT},
        {0x10, Scan(0x36) | kExtended, SDL_SCANCODE_RSHIFT},
        {0x11, 0, SDL_SCANCODE_LCTRL},
        {0x11, kExtended, SDL_SCANCODE_RCTRL},
        {0x12, 0, SDL_SCANCODE_LALT},
        {0x12, kExtended, SDL_SCANCODE_RALT},
        {0x14, 0, SDL_SCANCODE_CAPSLOCK},
        {0x20, 0, SDL_SCANCODE_SPACE},
        {0x21, 0, SDL_SCANCODE_PAGEUP},
        {0x22, 0, SDL_SCANCODE_PAGEDOWN},
        {0x23, 0, SDL_SCANCODE_END},
        {0x24, 0, SDL_SCANCODE_HOME},
        {0x25, kExtended, SDL_SCANCODE_LEFT},
        {0x26, 0, SDL_SCANCODE_UP},
        {0x27, 0, SDL_SCANCODE_RIGHT},
        {0x28, 0, SDL_SCANCODE_DOWN},
        {0x2D, 0, SDL_SCANCODE_INSERT},
        {0x6A, 0, SDL_SCANCODE_KP_MULTIPLY},
        {0x6B, 0, SDL_SCANCODE_KP_PLUS},
        {0x6D, 0, SDL_SCANCODE_KP_MINUS},
        {0x6E, 0, SDL_SCANCODE_KP_PERIOD},
        {0x6F, 0, SDL_SCANCODE_KP_DIVIDE},
        {0x90, 0, SDL_SCANCODE_NUMLOCKCLEAR},
        {0xBA, 0, SDL_SCANCODE_SEMICOLON},
        {0xBB, 0, SDL_SCANCODE_EQUALS},
        {0xBC, 0, SDL_SCANCODE_COMMA},
        {0xBD, 0, SDL_SCANCODE_MINUS},
        {0xBE, 0, SDL_SCANCODE_PERIOD},
        {0xBF, 0, SDL_SCANCODE_SLASH},
        {0xC0, 0, SDL_SCANCODE_GRAVE},
        {0xDB, 0, SDL_SCANCODE_LEFTBRACKET},
        {0xDC, 0, SDL_SCANCODE_BACKSLASH},
        {0xDD, 0, SDL_SCANCODE_RIGHTBRACKET},
        {0xDE, 0, SDL_SCANCODE_APOSTROPHE},
        {0xE2, 0, SDL_SCANCODE_NONUSBACKSLASH},
        // Unrecognised: the Windows keys, Print Screen, Pause, Scroll Lock, the
        // keypad's separator, mouse buttons, letters' neighbours.
        {0x5B, kExtended, 0},
        {0x5C, kExtended, 0},
        {0x2C, 0, 0},
        {0x13, 0, 0},
        {0x91, 0, 0},
        {0x6C, 0, 0},
        {0x01, 0, 0},
        {0x40, 0, 0},
        {0x5A + 1, 0, 0},
        {0x3A, 0, 0},
        {0x88, 0, 0},
        {0xFF, 0, 0},
    };
    // Failures print in hex to match the literals above: the left Windows row would show as "5b
    // 1000000".
    for (const Case& c : cases)
        EXPECT_EQ(ScancodeFromVirtualKey(c.vk, c.lParam), c.code) << std::hex << c.vk << " " << c.lParam;
}

// Every row sends one message to a fresh capture for light punch. It then checks whether the
// message was consumed, whether the capture goes on, the status text and both players' whole key
// tables.
TEST(KeyCapture, MessagesAgainstTheRules) {
    struct Case {
        const char* what;
        int player;
        bool gamepad;
        // Message number, virtual key, lParam, and a flag that is false in the "other window" row,
        // where the key must pass through untouched.
        KeyMessage message;
        bool consumed;
        // It stays kLp while the capture waits for another key and is -1 once the capture has
        // ended.
        int captureAfter;  // captureAction afterwards
        const char* status;
        // The light kick value counts only in player 1's rows; player 2's rows just hold 0 there.
        int32_t lp, lk;  // the shown player's light punch and light kick afterwards
    } cases[] = {
        {"plain key", 0, false, {kWmKeyDown, 'Q', 0, true}, true, -1, kRestingStatus, SDL_SCANCODE_Q, SDL_SCANCODE_Z},
        {"Alt combination",
         0,
         false,
         {kWmSysKeyDown, 'Q', 0, true},
         true,
         -1,
         kRestingStatus,
         SDL_SCANCODE_Q,
         SDL_SCANCODE_Z},
        {"swap with light kick",
         0,
         false,
         {kWmKeyDown, 'Z', 0, true},
         true,
         -1,
         kRestingStatus,
         SDL_SCANCODE_Z,
         SDL_SCANCODE_A},
        {"other player's key",
         0,
         false,
         {kWmKeyDown, 'I', 0, true},
         true,
         -1,
         kWarning,
         SDL_SCANCODE_I,
         SDL_SCANCODE_Z},
        {"key up", 0, false, {0x0101, 'Q', 0, true}, false, kLp, kWaiting, SDL_SCANCODE_A, SDL_SCANCODE_Z},
        {"characters", 0, false, {0x0102, 'q', 0, true}, false, kLp, kWaiting, SDL_SCANCODE_A, SDL_SCANCODE_Z},
        {"other window", 0, false, {kWmKeyDown, 'Q', 0, false}, false, kLp, kWaiting, SDL_SCANCODE_A, SDL_SCANCODE_Z},
        {"Escape", 0, false, {kWmKeyDown, 0x1B, 0, true}, true, -1, kRestingStatus, SDL_SCANCODE_A, SDL_SCANCODE_Z},
        {"Delete", 0, false, {kWmKeyDown, 0x2E, kExtended, true}, true, -1, kRestingStatus, 0, SDL_SCANCODE_Z},
        {"F1", 0, false, {kWmKeyDown, 0x70, 0, true}, true, kLp, kRefused, SDL_SCANCODE_A, SDL_SCANCODE_Z},
        {"F11", 0, false, {kWmKeyDown, 0x7A, 0, true}, true, kLp, kRefused, SDL_SCANCODE_A, SDL_SCANCODE_Z},
        {"F10 through Alt",
         0,
         false,
         {kWmSysKeyDown, 0x79, 0, true},
         true,
         -1,
         kRestingStatus,
         SDL_SCANCODE_F10,
         SDL_SCANCODE_Z},
        {"Print Screen", 0, false, {kWmKeyDown, 0x2C, 0, true}, true, kLp, kUnknown, SDL_SCANCODE_A, SDL_SCANCODE_Z},
        {"left Windows",
         0,
         false,
         {kWmKeyDown, 0x5B, kExtended, true},
         true,
         kLp,
         kUnknown,
         SDL_SCANCODE_A,
         SDL_SCANCODE_Z},
        {"right Ctrl",
         0,
         false,
         {kWmKeyDown, 0x11, kExtended | Scan(0x1D), true},
         true,
         -1,
         kRestingStatus,
         SDL_SCANCODE_RCTRL,
         SDL_SCANCODE_Z},
        {"keypad Enter",
         0,
         false,
         {kWmKeyDown, 0x0D, kExtended | Scan(0x1C), true},
         true,
         -1,
         kRestingStatus,
         SDL_SCANCODE_KP_ENTER,
         SDL_SCANCODE_Z},
        {"right Shift",
         0,
         false,
         {kWmKeyDown, 0x10, Scan(0x36), true},
         true,
         -1,
         kRestingStatus,
         SDL_SCANCODE_RSHIFT,
         SDL_SCANCODE_Z},
        {"pad shown: keys held back",
         0,
         true,
         {kWmKeyDown, 'Q', 0, true},
         true,
         kLp,
         "Soco fraco: pressione um botão ou gatilho. Esc cancela.",
         SDL_SCANCODE_A,
         SDL_SCANCODE_Z},
        {"pad shown: Escape ends",
         0,
         true,
         {kWmKeyDown, 0x1B, 0, true},
         true,
         -1,
         kRestingStatus,
         SDL_SCANCODE_A,
         SDL_SCANCODE_Z},
        // Player 2: light punch J; a key player 1 uses warns; a swap with none.
        {"player 2 takes player 1's key", 1, false, {kWmKeyDown, 'Z', 0, true}, true, -1, kWarning, SDL_SCANCODE_Z, 0},
        {"player 2 swaps with up", 1, false, {kWmKeyDown, 'I', 0, true}, true, -1, kRestingStatus, SDL_SCANCODE_I, 0},
    };
    for (const Case& c : cases) {
        CaptureState s;
        s.table = port::BuildBindingTable(port::GetDefaultBindings());
        s.table.keys[1][kUp] = SDL_SCANCODE_I;
        s.table.keys[1][kLp] = SDL_SCANCODE_J;
        // Player and device are set before BeginCapture, so the capture starts on the page the row
        // describes.
        s.player = c.player;
        s.gamepad = c.gamepad;
        BeginCapture(s, kLp, "Soco fraco");
        // Copied after the capture has begun and before the message, so any difference found below
        // comes from the message itself.
        const port::BindingTable before = s.table;
        EXPECT_EQ(FilterCaptureKey(s, c.message), c.consumed) << c.what;
        EXPECT_EQ(s.captureAction, c.captureAfter) << c.what;
        EXPECT_EQ(s.status, c.status) << c.what;
        const int p = c.player;
        const int32_t lpBefore = before.keys[p][kLp];
        const int32_t expectedLp = p == 1 && c.lp == SDL_SCANCODE_A ? lpBefore : c.lp;
        EXPECT_EQ(s.table.keys[p][kLp], expectedLp) << c.what;
        // Player 2's light kick is not left out: the loop below compares it with the value it had
        // before.
        if (p == 0) {
            EXPECT_EQ(s.table.keys[0][kLk], c.lk) << c.what;
        }
        // Every other key: unchanged, but for the one that traded places.
        for (int q = 0; q < 2; ++q)
            for (int a = 0; a < port::kActionCount; ++a) {
                // Already compared with the row's own value above.
                if (q == p && a == kLp) continue;
                int32_t want = before.keys[q][a];
                // After Delete, light punch holds 0. Without this exception, an action that had no
                // key before would look like the one that traded places and be expected to hold
                // the old light punch key.
                const bool deleted = c.message.virtualKey == 0x2E;
                // An action of the same player that held the captured key must now hold light
                // punch's old one. In the "swap with light kick" row, light punch goes from A to
                // Z, so light kick, which had Z, is expected to have A. The q == p test keeps the
                // other player's binding in place when both use the key, and the last test rules
                // out rows where light punch did not change.
                if (!deleted && q == p && before.keys[q][a] == s.table.keys[p][kLp] && s.table.keys[p][kLp] != lpBefore)
                    want = lpBefore;
                EXPECT_EQ(s.table.keys[q][a], want) << c.what << " player " << q << " action " << a;
            }
        // A new or deleted key must mark the rows as changed. Escape also ends the capture, but
        // the flag is not checked for it.
        if (c.captureAfter == -1 && c.message.virtualKey != 0x1B) {
            EXPECT_TRUE(s.rowsChanged) << c.what;
        }
    }
}

TEST(KeyCapture, IdleOrWaitingKeepsTheCapture) {
    CaptureState idle;
    // A fresh state has no capture running, so even a key that could be bound is left for the
    // window to handle.
    EXPECT_FALSE(FilterCaptureKey(idle, {kWmKeyDown, 'Q', 0, true}));
    // A refused key, then an accepted one: the capture went on in between.
    CaptureState t = Capturing(0, kUp);
    // F11 is reserved and Print Screen is not recognised. Both are consumed, yet the capture stays
    // open until F12 (0x7B) is taken.
    EXPECT_TRUE(FilterCaptureKey(t, {kWmKeyDown, 0x7A, 0, true}));
    EXPECT_TRUE(FilterCaptureKey(t, {kWmKeyDown, 0x2C, 0, true}));
    EXPECT_TRUE(FilterCaptureKey(t, {kWmKeyDown, 0x7B, 0, true}));
    EXPECT_EQ(t.table.keys[0][kUp], SDL_SCANCODE_F12);
    EXPECT_EQ(t.captureAction, -1);
}

// Every scancode the key table can give is written by the save with a name
// the game's reader turns back into the same scancode.
TEST(KeyCapture, EveryCapturedKeySurvivesTheSave) {
    // A set, because many pairs of virtual key and lParam give the same scancode: 'A' gives one
    // code for all four lParam values.
    std::set<int32_t> codes;
    // All 256 virtual keys are tried with each mix of the extended flag and right Shift's scan
    // code, the parts of lParam that the table test above varies to tell keys apart.
    for (uint32_t vk = 0; vk < 256; ++vk)
        for (uint32_t lParam : {0u, kExtended, Scan(0x36), Scan(0x36) | kExtended}) {
            int32_t code = ScancodeFromVirtualKey(vk, lParam);
            // Unrecognised keys (0) and the reserved ones are left out, as a capture refuses both.
            if (code && !IsReservedScancode(code)) codes.insert(code);
        }
    // 107 in all: 26 letters, 10 digits, 22 function keys (24 less F1 and F11), 10 keypad digits,
    // then the named keys and punctuation. A key added to or dropped from the table changes the
    // total, so this sum has to change with it.
    EXPECT_EQ(codes.size(), 26u + 10 + 22 + 10 + 2 + 2 + 6 + 1 + 1 + 4 + 4 + 1 + 5 + 1 + 5 + 2 + 4 + 1);
    for (int32_t code : codes) {
        port::BindingTable table = port::BuildBindingTable(port::GetDefaultBindings());
        // Written straight into the table, without the swap rules, so the same key may also stand
        // under another action here.
        table.keys[1][kKkk] = code;
        const std::string text = WithBindings("", table, SdlValueNames());
        // Starts from the defaults and not from a copy of table, so what was stored above can
        // reach it only through the text.
        port::BindingTable back = port::BuildBindingTable(port::GetDefaultBindings());
        // These outlive the loop because a key line does not name its section: the one found on an
        // earlier line has to be still there when the key is parsed.
        std::string section, key, value;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            if (port::ClassifyBindingLine(line, section, key, value) == port::BindingLineKind::Key)
                port::ParseBinding(back, port::GetDefaultBindings(), section, key, value, port::SdlBindingNames());
            start = end + 1;
        }
        // The key's SDL name in the message shows which name failed to come back.
        EXPECT_EQ(back.keys[1][kKkk], code) << SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
    }
}

// PadCaptureStep gets the control pressed at that moment, or null when none is, so the test plays
// out a press as a series of steps. The second half calls AssignPadBinding directly for the cases
// of unbinding and trading.
TEST(PadCapture, SwapsAndArming) {
    CaptureState s;
    s.table = port::BuildBindingTable(port::GetDefaultBindings());
    s.gamepad = true;
    s.player = 1;
    // A control is a button or an axis, with -1 in the half not used. Button 0 is SDL's south
    // button.
    const port::PadControl south{0, -1}, trigger{-1, port::kAxisLeftTrigger};
    const port::PadControl lpBefore = s.table.pads[1][kLp];
    BeginCapture(s, kLp, "Soco fraco");
    PadCaptureStep(s, &south);  // still held from before: ignored
    EXPECT_EQ(s.captureAction, kLp);
    EXPECT_EQ(s.table.pads[1][kLp], lpBefore);
    PadCaptureStep(s, nullptr);
    // Only a step with nothing pressed arms the capture; before that, a button held since the
    // start would be taken at once.
    EXPECT_TRUE(s.captureArmed);
    PadCaptureStep(s, &south);
    EXPECT_EQ(s.captureAction, -1);
    EXPECT_EQ(s.table.pads[1][kLp], south);
    EXPECT_EQ(s.table.pads[1][kLk], lpBefore);  // light kick had south: they traded
    EXPECT_EQ(s.table.pads[0][kLk], south);     // player 1 untouched
    EXPECT_EQ(s.status, kRestingStatus);

    // A choice of none unbinds only the action.
    AssignPadBinding(s.table, 1, kHk, port::PadControl{});
    EXPECT_EQ(s.table.pads[1][kHk], port::PadControl{});
    // Heavy kick already holds none, the same value now given to this action. It must not count as
    // a control in use and be handed this action's old one in trade.
    AssignPadBinding(s.table, 1, kPpp, port::PadControl{});
    EXPECT_EQ(s.table.pads[1][kHk], port::PadControl{});
    // The trigger goes to kKkk first. When kPpp, which holds none, then takes it, the two trade
    // and kKkk is left with none.
    AssignPadBinding(s.table, 1, kKkk, trigger);
    AssignPadBinding(s.table, 1, kPpp, trigger);
    EXPECT_EQ(s.table.pads[1][kPpp], trigger);
    EXPECT_EQ(s.table.pads[1][kKkk], port::PadControl{});
}

// The ids fill the two slots in list order, 0 marks an empty slot and a third pad gets none. The
// array starts uninitialised, so the empty list also shows that both slots are written.
TEST(PadCapture, SlotsFollowTheFirstTwoPads) {
    uint32_t slots[2];
    WantedPadSlots({}, slots);
    EXPECT_EQ(slots[0], 0u);
    EXPECT_EQ(slots[1], 0u);
    WantedPadSlots({7}, slots);
    EXPECT_EQ(slots[0], 7u);
    EXPECT_EQ(slots[1], 0u);
    WantedPadSlots({7, 9, 11}, slots);
    EXPECT_EQ(slots[0], 7u);
    EXPECT_EQ(slots[1], 9u);
}

}  // namespace
}  // namespace launcher
