#pragma once
// The editor's capture of keys and pad controls as plain state changes, so the
// whole rule set (the key table, refused keys, Delete, swaps, the warning)
// runs and is tested without a window.
#include <cstdint>
#include <string>
#include <vector>

#include "port/settings/bindings.h"

namespace launcher {

// The editor's fields the capture reads and changes.
struct CaptureState {
    port::BindingTable table;
    int player = 0;          // the shown player, 0 or 1
    bool gamepad = false;    // the shown device
    int captureAction = -1;  // -1 when idle
    bool captureArmed = false;
    std::string status;        // the status line, UTF-8
    bool rowsChanged = false;  // the rows must be shown again
};

// One key message as the message loop sees it.
struct KeyMessage {
    uint32_t message = 0;  // WM_KEYDOWN, WM_SYSKEYDOWN, ...
    uint32_t virtualKey = 0;
    uint32_t lParam = 0;
    bool toEditor = false;  // the editor is open and the message is for it or a child
};

constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmSysKeyDown = 0x0104;

extern const char kRestingStatus[];

// SDL's scancode of a virtual key with its lParam; 0 when unrecognised.
int32_t ScancodeFromVirtualKey(uint32_t virtualKey, uint32_t lParam);
// Escape, F1 and F11 are the game's own.
bool IsReservedScancode(int32_t scancode);

// The status line while a capture waits.
std::string CapturePrompt(const std::string& actionTitle, bool gamepad);
void BeginCapture(CaptureState& state, int action, const std::string& actionTitle);
// Back to rest with the resting status; the rows are shown again unless the
// capture ended with nothing moved.
void EndCapture(CaptureState& state, bool rowsChanged = true);

// True when the message was taken by the capture.
bool FilterCaptureKey(CaptureState& state, const KeyMessage& message);

// A pad control for an action, trading places with any other action of the
// player that had it.
void AssignPadBinding(port::BindingTable& table, int player, int action, const port::PadControl& choice);

// One poll of a pad capture: `held` is the first listed control held down, or
// none. A control already held when the capture began counts only after
// everything was released once.
void PadCaptureStep(CaptureState& state, const port::PadControl* held);

// Which connected pad each player follows: the first connected pad is player
// 1's, the second player 2's; 0 for none.
void WantedPadSlots(const std::vector<uint32_t>& connected, uint32_t wanted[2]);

}  // namespace launcher
