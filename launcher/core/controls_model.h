#pragma once
// What the controls editor shows and starts from, without a window: the row
// titles, the pad choices and their names, the factory table, and the file
// the editor reads its bindings from.
#include <array>
#include <string>
#include <vector>

#include "launcher/core/file_ops.h"
#include "port/settings/bindings.h"

namespace launcher {

using PadChoice = port::PadControl;

extern const std::array<const char*, port::kActionCount> kActionTitles;

// None, the 26 buttons, the left and the right trigger.
std::vector<PadChoice> BuildPadChoices();
// The text of a choice; `buttonName` gives SDL's name of any other button.
std::string PadChoiceName(const PadChoice& choice, const char* (*buttonName)(int32_t button));
// The list index that shows a control: the last equal choice, 0 when none is.
int PadChoiceIndex(const std::vector<PadChoice>& choices, const PadChoice& control);

port::BindingTable FactoryBindings();
// user/jogo.ini when it exists, else controles.ini, read over the default
// table; the factory table when neither exists or their state is unknown.
port::BindingTable LoadEditorBindings(const std::string& folder, const port::BindingNames& names,
                                      FileOps& ops = RealFileOps());
// "Restaurar padrões": the factory values of one player and one device.
void RestoreFactory(port::BindingTable& table, int player, bool gamepad);

}  // namespace launcher
