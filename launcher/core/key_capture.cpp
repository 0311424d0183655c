/*
 * Runs the capture of one binding as changes to a CaptureState. BeginCapture selects the action;
 * then FilterCaptureKey takes key messages, or PadCaptureStep takes polls of the pad, until
 * EndCapture puts the state back to rest. A new binding that another action of the same player
 * holds is swapped with it, so that action gets the old binding. Key messages are translated to
 * SDL scancodes before they are compared or stored.
 */
#include "launcher/core/key_capture.h"

namespace launcher {

const char kRestingStatus[] = "Escolha uma ação. Entradas repetidas trocam de lugar no mesmo jogador.";

namespace {

// Windows' virtual key codes the table names.
enum : uint32_t {
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12,
    kVkCapital = 0x14,
    kVkEscape = 0x1B,
    kVkSpace = 0x20,
    kVkPrior = 0x21,
    kVkNext = 0x22,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkNumpad0 = 0x60,
    kVkNumpad1 = 0x61,
    kVkNumpad9 = 0x69,
    kVkMultiply = 0x6A,
    kVkAdd = 0x6B,
    kVkSubtract = 0x6D,
    kVkDecimal = 0x6E,
    kVkDivide = 0x6F,
    kVkF1 = 0x70,
    kVkF12 = 0x7B,
    kVkF13 = 0x7C,
    kVkF24 = 0x87,
    kVkNumLock = 0x90,
    kVkOem1 = 0xBA,
    kVkOemPlus = 0xBB,
    kVkOemComma = 0xBC,
    kVkOemMinus = 0xBD,
    kVkOemPeriod = 0xBE,
    kVkOem2 = 0xBF,
    kVkOem3 = 0xC0,
    kVkOem4 = 0xDB,
    kVkOem5 = 0xDC,
    kVkOem6 = 0xDD,
    kVkOem7 = 0xDE,
    kVkOem102 = 0xE2,
};

constexpr uint32_t kExtendedBit = 1u << 24;
constexpr int32_t kScancodeEscape = 41, kScancodeF1 = 58, kScancodeF11 = 68;

const char kUnrecognised[] = "Tecla não reconhecida. Tente outra; Esc cancela.";
const char kReserved[] = "F1 e F11 são reservadas para o menu e tela cheia. Escolha outra tecla.";
const char kOtherPlayer[] = "Atenção: o outro jogador também usa essa tecla.";

}  // namespace

// A false rowsChanged leaves the flag as it was, so an earlier request to show the rows again is
// not lost.
void EndCapture(CaptureState& state, bool rowsChanged) {
    state.captureAction = -1;
    state.status = kRestingStatus;
    if (rowsChanged) state.rowsChanged = true;
}

// The ranges are plain offsets: 'A' is 65 and gives 4, '1' is 49 and gives 30, '9' gives 38. '0'
// needs its own line because its scancode, 39, comes after '9' while its key code comes before
// '1'.
int32_t ScancodeFromVirtualKey(uint32_t vk, uint32_t lParam) {
    const bool extended = (lParam & kExtendedBit) != 0;
    if (vk >= 'A' && vk <= 'Z') return static_cast<int32_t>(vk) - 61;
    if (vk >= '1' && vk <= '9') return static_cast<int32_t>(vk) - 19;
    if (vk == '0') return 39;
    if (vk >= kVkF1 && vk <= kVkF12) return static_cast<int32_t>(vk - kVkF1) + 58;
    if (vk >= kVkF13 && vk <= kVkF24) return static_cast<int32_t>(vk - kVkF13) + 104;
    if (vk >= kVkNumpad1 && vk <= kVkNumpad9) return static_cast<int32_t>(vk - kVkNumpad1) + 89;
    switch (vk) {
        case kVkNumpad0: return 98;
        case kVkBack: return 42;
        case kVkTab: return 43;
        // The extended bit tells the keypad's Enter from the main one, as it tells right Ctrl and
        // Alt from left below.
        case kVkReturn: return extended ? 88 : 40;
        // Windows does not set the extended bit for right Shift, so the hardware scan code in bits
        // 16 to 23 decides: 0x36 is the right one.
        case kVkShift: return ((lParam >> 16) & 0xFF) == 0x36 ? 229 : 225;
        case kVkControl: return extended ? 228 : 224;
        case kVkMenu: return extended ? 230 : 226;
        case kVkCapital: return 57;
        case kVkSpace: return 44;
        // The navigation keys ignore the extended bit, so the keypad's versions with Num Lock off
        // bind as the same keys.
        case kVkPrior: return 75;
        case kVkNext: return 78;
        case kVkEnd: return 77;
        case kVkHome: return 74;
        case kVkLeft: return 80;
        case kVkUp: return 82;
        case kVkRight: return 79;
        case kVkDown: return 81;
        case kVkInsert: return 73;
        case kVkMultiply: return 85;
        case kVkAdd: return 87;
        case kVkSubtract: return 86;
        case kVkDecimal: return 99;
        case kVkDivide: return 84;
        case kVkNumLock: return 83;
        case kVkOem1: return 51;
        case kVkOemPlus: return 46;
        case kVkOemComma: return 54;
        case kVkOemMinus: return 45;
        case kVkOemPeriod: return 55;
        case kVkOem2: return 56;
        case kVkOem3: return 53;
        case kVkOem4: return 47;
        case kVkOem5: return 49;
        case kVkOem6: return 48;
        case kVkOem7: return 52;
        case kVkOem102: return 100;
        default: return 0;
    }
}

bool IsReservedScancode(int32_t scancode) {
    return scancode == kScancodeEscape || scancode == kScancodeF1 || scancode == kScancodeF11;
}

std::string CapturePrompt(const std::string& actionTitle, bool gamepad) {
    return actionTitle + ": pressione " +
           (gamepad ? "um botão ou gatilho. Esc cancela." : "uma tecla. Esc cancela; Delete remove a tecla.");
}

void BeginCapture(CaptureState& state, int action, const std::string& actionTitle) {
    state.captureAction = action;
    // A pad capture must first see a poll with nothing held, or the button that opened it could be
    // bound at once.
    state.captureArmed = false;
    state.status = CapturePrompt(actionTitle, state.gamepad);
}

bool FilterCaptureKey(CaptureState& state, const KeyMessage& m) {
    const int action = state.captureAction;
    if (!m.toEditor || action < 0 || action >= port::kActionCount) return false;
    if (m.message != kWmKeyDown && m.message != kWmSysKeyDown) return false;
    if (state.player < 0 || state.player >= port::kBindingPlayers) return false;
    // Escape comes before the device check, so it cancels a pad capture as well.
    if (m.virtualKey == kVkEscape) {
        EndCapture(state, false);
        return true;
    }
    // During a pad capture the other key presses are swallowed, so they do not act on the editor.
    if (state.gamepad) return true;
    int32_t* keys = state.table.keys[state.player];
    // Delete clears the binding and is handled before the table lookup, so it cannot itself be
    // bound.
    if (m.virtualKey == kVkDelete) {
        keys[action] = 0;
        EndCapture(state);
        return true;
    }
    const int32_t code = ScancodeFromVirtualKey(m.virtualKey, m.lParam);
    // A refused key changes only the status; captureAction stays set and the next key is tried.
    if (code == 0) {
        state.status = kUnrecognised;
        return true;
    }
    if (IsReservedScancode(code)) {
        state.status = kReserved;
        return true;
    }
    const int32_t old = keys[action];
    // Example: action 0 has W (26) and action 1 has S (22). Giving W to action 1 moves 22 to
    // action 0. If action 1 had no key, action 0 ends with 0.
    for (int a = 0; a < port::kActionCount; ++a)
        if (a != action && keys[a] == code) keys[a] = old;
    keys[action] = code;
    EndCapture(state);
    const int32_t* others = state.table.keys[1 - state.player];
    // This runs after EndCapture, which would overwrite the warning with the resting status. The
    // other player's binding is left alone.
    for (int a = 0; a < port::kActionCount; ++a)
        if (others[a] == code) state.status = kOtherPlayer;
    return true;
}

void AssignPadBinding(port::BindingTable& table, int player, int action, const port::PadControl& choice) {
    if (player < 0 || player >= port::kBindingPlayers || action < 0 || action >= port::kActionCount) return;
    port::PadControl* pads = table.pads[player];
    const port::PadControl old = pads[action];
    // Choosing no control skips the swap: unbound actions compare equal to it and would all
    // receive the old control.
    if (choice.button >= 0 || choice.axis >= 0)
        for (int a = 0; a < port::kActionCount; ++a)
            if (a != action && pads[a] == choice) pads[a] = old;
    pads[action] = choice;
}

void PadCaptureStep(CaptureState& state, const port::PadControl* held) {
    if (state.captureAction < 0 || !state.gamepad) return;
    if (!held) {
        state.captureArmed = true;
        return;
    }
    if (!state.captureArmed) return;
    AssignPadBinding(state.table, state.player, state.captureAction, *held);
    EndCapture(state);
}

void WantedPadSlots(const std::vector<uint32_t>& connected, uint32_t wanted[2]) {
    for (size_t s = 0; s < 2; ++s) wanted[s] = s < connected.size() ? connected[s] : 0;
}

}  // namespace launcher
