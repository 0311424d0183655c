// What a menu result does to the run: states, pulses, reset, commands, quit.
#include <string>

#include "core/base/files.h"
#include "core/machine/machine.h"
#include "port/run/port.h"
#include "port/settings/feature_values.h"

namespace port {

namespace {
// Frames that the coin, Start and test switch stay pressed.
constexpr int32_t kPulseFrames = 6;
}  // namespace

std::string LoadFailureStatus(int32_t slot, StateFault fault, bool fileExists) {
    const std::string n = std::to_string(slot);
    if (!fileExists) return "Nothing is kept in slot " + n + ".";
    switch (fault) {
        case StateFault::OtherVersion: return "Slot " + n + " holds a state of another version.";
        case StateFault::Unreadable: return "The file of slot " + n + " cannot be read.";
        default: return "The file of slot " + n + " is damaged.";
    }
}

void Port::MenuAction(MenuResult result) {
    MenuModel& model = menu.model;
    const std::string path = SlotPath(model.slot);
    std::string message;
    switch (result) {
        case MenuResult::None: return;
        case MenuResult::SaveState:
            if (!SaveState(path, message)) {
                model.status = message;
                return;
            }
            break;
        case MenuResult::LoadState:
            // A failed load leaves the board as it was; the menu stays to say why.
            if (StateFault fault; !LoadStateShown(path, message, &fault)) {
                model.status = LoadFailureStatus(model.slot, fault, quillmar::IsRegularFile(path));
                return;
            }
            break;
        case MenuResult::InsertCoin: coinPulse = kPulseFrames; break;
        case MenuResult::PlayerTwoStart: player2StartPulse = kPulseFrames; break;
        case MenuResult::TestSwitch: testPulse = kPulseFrames; break;
        case MenuResult::Reset:
            ResetSessionFeatures();
            machine->Reset();
            break;
        case MenuResult::FeatureCommand: RunFeatureCommand(size_t(menu.chosenCommand)); break;
        case MenuResult::Quit: quit = 1; break;
    }
    model.open = 0;
}

}  // namespace port
