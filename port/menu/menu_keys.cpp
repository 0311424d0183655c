// Menu keys: what a set of newly pressed keys does to the current row, and the
// result the Port carries out.
#include <algorithm>

#include "port/menu/menu.h"

namespace port {

// Only the sign of step matters, and 0 counts as up. Slot 9 up gives 18 % 9 + 1 = 1, and slot 1
// down gives 8 % 9 + 1 = 9. The second remainder brings a negative slot into 1 to 9 as well.
int32_t StepSlot(int32_t slot, int32_t step) { return ((slot + (step < 0 ? 7 : 9)) % 9 + 9) % 9 + 1; }

MenuChoice MenuModel::Press(uint32_t keys) {
    if (!open || keys == 0 || rows.empty()) return {};
    // Cleared before the keys act, so a message set by writeValue below lasts until the next
    // press.
    status.clear();
    if (keys & kMenuBack) {
        if (page.empty())
            open = 0;
        else
            Back();
        return {};
    }
    const int32_t n = int32_t(rows.size());
    // Adding n first keeps the remainder from going negative: Up on row 0 gives n - 1, the last
    // row.
    if (keys & kMenuUp) cursor = (cursor - 1 + n) % n;
    if (keys & kMenuDown) cursor = (cursor + 1) % n;
    // A copy, because EnterPage and Back rebuild rows and would leave a reference to the old
    // element dangling.
    const MenuRow row = rows[size_t(cursor)];
    const bool select = (keys & kMenuSelect) != 0;
    // Left wins over Right and Select; Select alone counts as a step forward.
    const int32_t d = (keys & kMenuLeft) ? -1 : ((keys & (kMenuRight | kMenuSelect)) ? 1 : 0);
    if (d != 0) {
        switch (row.kind) {
            case MenuRowKind::Slot: slot = StepSlot(slot, d); return {};
            case MenuRowKind::Sound:
                if (isMuted && setMuted) setMuted(!isMuted());
                return {};
            case MenuRowKind::Speed: {
                const int32_t k = int32_t(speedNames.size());
                // Select cycles and the arrows stop at the ends: with four speeds at index 3,
                // Select goes to 0 while Right stays at 3.
                if (k > 0) speedIndex = select ? (speedIndex + 1) % k : std::clamp(speedIndex + d, 0, k - 1);
                return {};
            }
            case MenuRowKind::Option: {
                if (row.index >= options.size()) break;
                const auto& choices = options[row.index].choices;
                // Leaving the switch statement here lets Left reach the page navigation at the
                // end, so it goes back instead of flipping the option.
                if (!select && choices.empty()) break;  // a switch under Left or Right alone
                const int32_t v = ReadOption(row.index);
                if (writeValue) {
                    const int32_t k = int32_t(choices.size());
                    // A switch flips between 0 and 1. With three choices at value 2, Select gives
                    // 0 and Right stays at 2.
                    const int32_t next =
                        k == 0 ? (v == 0 ? 1 : 0) : (select ? ((v + 1) % k + k) % k : std::clamp(v + d, 0, k - 1));
                    status = writeValue(row.index, next);
                }
                return {};
            }
            default: break;
        }
    }
    if (select) {
        switch (row.kind) {
            case MenuRowKind::SaveState: return {MenuChoiceCode::SaveState, 0};
            case MenuRowKind::LoadState: return {MenuChoiceCode::LoadState, 0};
            case MenuRowKind::Action:
                return {MenuChoiceCode::Action, row.index < templates.size() ? templates[row.index].action : 0};
            case MenuRowKind::Quit: return {MenuChoiceCode::Quit, 0};
            case MenuRowKind::Command: return {MenuChoiceCode::Command, int32_t(row.index)};
            case MenuRowKind::Resume: open = 0; return {};
            case MenuRowKind::PageLink: EnterPage(row.page); return {};
            case MenuRowKind::Back: Back(); return {};
            default: return {};
        }
    }
    // Reached only by rows that did not use the key themselves: Left on a Slot or Speed row
    // changes its value and never leaves the page.
    if ((keys & kMenuLeft) && !page.empty())
        Back();
    else if ((keys & kMenuRight) && row.kind == MenuRowKind::PageLink)
        EnterPage(row.page);
    return {};
}

// Closing the menu also gives None, so a caller learns of it from IsOpen. For a FeatureCommand,
// chosenCommand holds the index into the command list.
MenuResult Menu::HandleKeys(uint32_t keys) {
    const MenuChoice c = model.Press(keys);
    switch (c.code) {
        case MenuChoiceCode::SaveState: return MenuResult::SaveState;
        case MenuChoiceCode::LoadState: return MenuResult::LoadState;
        case MenuChoiceCode::Quit: return MenuResult::Quit;
        case MenuChoiceCode::Action:
            switch (c.value) {
                case 1: return MenuResult::InsertCoin;
                case 2: return MenuResult::PlayerTwoStart;
                case 4: return MenuResult::TestSwitch;
                default: return MenuResult::Reset;
            }
        case MenuChoiceCode::Command: chosenCommand = uint64_t(int64_t(c.value)); return MenuResult::FeatureCommand;
        default: return MenuResult::None;
    }
}

MenuResult Menu::HandlePad(uint16_t word) {
    uint32_t keys = 0;
    if (word & 0x8) keys |= kMenuUp;
    if (word & 0x4) keys |= kMenuDown;
    if (word & 0x2) keys |= kMenuLeft;
    if (word & 0x1) keys |= kMenuRight;
    // Any of the bits 4 to 10 selects. No bit maps to kMenuBack, so a pad leaves through Left or
    // the Back and Resume rows.
    if (word & 0x7F0) keys |= kMenuSelect;
    // Any press clears a message, the coin bit included.
    if (word != 0 && keys == 0 && model.open) model.status.clear();
    return HandleKeys(keys);
}

int32_t Menu::SpeedDivisor() const {
    const int32_t index = model.speedIndex;
    // Indexes 1, 2 and 3 give 2, 4 and 8; any other runs at full speed.
    return index >= 1 && index <= 3 ? 1 << index : 1;
}

void Menu::SetSpeedDivisor(int32_t divisor) {
    // Values in between go to the next slower speed: 3 becomes 4, and 5 becomes 8.
    model.SetSpeedIndex(divisor <= 1 ? 0 : divisor == 2 ? 1 : divisor <= 4 ? 2 : 3);
}

}  // namespace port
