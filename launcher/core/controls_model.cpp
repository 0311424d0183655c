/*
 * Supplies the data behind a controls editor: the gamepad choices with their names, and the key
 * and pad tables to start from or go back to. A stored control becomes a list position through
 * PadChoiceIndex, which relies on the order BuildPadChoices gives. FactoryBindings is the common
 * base: loading falls back to it, and RestoreFactory copies one part of it.
 */
#include "launcher/core/controls_model.h"

#include "launcher/core/controls_save.h"

namespace launcher {

const std::array<const char*, port::kActionCount> kActionTitles = {
    "Cima",        "Baixo",       "Esquerda",    "Direita", "Soco fraco", "Soco médio", "Soco forte",
    "Chute fraco", "Chute médio", "Chute forte", "Iniciar", "Crédito",    "3 socos",    "3 chutes"};

std::vector<PadChoice> BuildPadChoices() {
    std::vector<PadChoice> out;
    out.push_back(PadChoice{});
    // With the default choice at index 0, button b sits at b + 1: buttons 0 to 25 take 1 to 26,
    // and the triggers 27 and 28.
    for (int32_t b = 0; b < 26; ++b) out.push_back(PadChoice{b, -1});
    out.push_back(PadChoice{-1, port::kAxisLeftTrigger});
    out.push_back(PadChoice{-1, port::kAxisRightTrigger});
    return out;
}

std::string PadChoiceName(const PadChoice& choice, const char* (*buttonName)(int32_t button)) {
    // The axes are tested first because a trigger choice carries button -1, which the switch would
    // name as no button.
    if (choice.axis == port::kAxisLeftTrigger) return "Gatilho esquerdo (LT / L2)";
    if (choice.axis == port::kAxisRightTrigger) return "Gatilho direito (RT / R2)";
    switch (choice.button) {
        case -1: return "Sem botão";
        case 0: return "Inferior (A / Cruz)";
        case 1: return "Direito (B / Círculo)";
        case 2: return "Esquerdo (X / Quadrado)";
        case 3: return "Superior (Y / Triângulo)";
        case 4: return "Voltar / Select";
        case 6: return "Start / Options";
        case 9: return "Ombro esquerdo (LB / L1)";
        case 10: return "Ombro direito (RB / R1)";
        case 11: return "Direcional: cima";
        case 12: return "Direcional: baixo";
        case 13: return "Direcional: esquerda";
        case 14: return "Direcional: direita";
        default: {
            // Buttons without a fixed name, such as 5, ask the callback; without one, or when it
            // returns null, the name is empty.
            const char* name = buttonName ? buttonName(choice.button) : nullptr;
            return name ? std::string(name) : std::string();
        }
    }
}

int PadChoiceIndex(const std::vector<PadChoice>& choices, const PadChoice& control) {
    // A control missing from the list gives 0, the default choice; among equal entries the last
    // one wins.
    int index = 0;
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == control) index = static_cast<int>(i);
    return index;
}

port::BindingTable FactoryBindings() {
    port::BindingTable table = port::BuildBindingTable(port::GetDefaultBindings());
    // I K J L, R T Y, F G H, 2 6, and no keys for the three-button actions.
    constexpr int32_t kPlayer2Keys[port::kActionCount] = {12, 14, 13, 15, 21, 23, 28, 9, 10, 11, 31, 35, 0, 0};
    // Only the second player's keys are replaced; the pads and the other player keep the defaults.
    for (int a = 0; a < port::kActionCount; ++a) table.keys[1][a] = kPlayer2Keys[a];
    return table;
}

port::BindingTable LoadEditorBindings(const std::string& folder, const port::BindingNames& names, FileOps& ops) {
    const std::vector<std::string> targets = ControlsTargets(folder);
    const std::string& jogo = targets[1];
    const std::string& base = targets[0];
    const PathStatus jogoStatus = ops.Status(jogo);
    // An unknown status is not taken as absence: falling through to the base file could show older
    // bindings while this one exists.
    if (jogoStatus == PathStatus::Unknown) return FactoryBindings();
    const std::string& source = jogoStatus == PathStatus::Present ? jogo : base;
    const PathStatus sourceStatus = jogoStatus == PathStatus::Present ? jogoStatus : ops.Status(base);
    if (sourceStatus != PathStatus::Present) return FactoryBindings();
    return port::LoadBindings(source, port::GetDefaultBindings(), names);
}

void RestoreFactory(port::BindingTable& table, int player, bool gamepad) {
    // A player out of range leaves the table untouched, as the index goes straight into its
    // arrays.
    if (player < 0 || player >= port::kBindingPlayers) return;
    const port::BindingTable factory = FactoryBindings();
    for (int a = 0; a < port::kActionCount; ++a) {
        if (gamepad)
            table.pads[player][a] = factory.pads[player][a];
        else
            table.keys[player][a] = factory.keys[player][a];
    }
}

}  // namespace launcher
