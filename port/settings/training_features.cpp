/*
 * Adds two training switches to the feature registry and carries them out by writing to the game's
 * work RAM. RegisterTrainingFeatures also installs ApplyTrainingFeatures as the post-frame hook,
 * which looks up both switches each time it runs, so a change made during a run takes effect at
 * the next call.
 */
#include "port/settings/training_features.h"

#include <cstdint>

#include "port/settings/feature_values.h"

namespace port {

namespace {

// The high byte comes first: bytes 0x01 and 0x90 read as 0x0190.
uint16_t WordAt(uint32_t address) { return uint16_t(*WorkRam(address) << 8 | *WorkRam(address + 1)); }

// The game's fight mode: the four words of its mode block read 2, 4, 4, 2.
bool InFight() {
    return WordAt(0xFF8000) == 2 && WordAt(0xFF8004) == 4 && WordAt(0xFF8008) == 4 && WordAt(0xFF800C) == 2;
}

// The refill below writes this same value as the bytes 0x00 and 0x90, so the two must change
// together.
constexpr uint16_t kFullHealth = 0x90;

}  // namespace

void RegisterTrainingFeatures() {
    FeatureRegistry& registry = FeatureRegistry::Instance();
    // No flags and no choices: a stored on/off switch that is off by default under every preset.
    registry.features.push_back(
        {"infinite_time", "Treino", "Tempo infinito", "Mantem o relogio em 99 durante a luta.", 0, {}});
    registry.features.push_back({"refill_health",
                                 "Treino",
                                 "Repor vida em repouso",
                                 "Recupera a vida dos dois lutadores ao voltarem ao repouso. Nao impede um nocaute.",
                                 0,
                                 {}});
    registry.postFrame = ApplyTrainingFeatures;
}

void ApplyTrainingFeatures(quillmar::Machine*) {
    // Nothing is written unless all four mode words match.
    if (!InFight()) return;
    // Both bytes stand for 99: 0x63 in binary, 0x99 as two decimal digits.
    if (FeatureEnabled("infinite_time")) {
        *WorkRam(0xFF8109) = 0x63;
        *WorkRam(0xFF2807) = 0x99;
    }
    if (FeatureEnabled("refill_health")) {
        for (uint32_t fighter : {0xFF8400u, 0xFF8800u}) {
            // Read unsigned, so a word such as 0xFFFF is above full health and is left alone; only
            // 1 to 0x8F is refilled.
            uint16_t health = WordAt(fighter + 0x50);
            // At rest (state 2, no sub-state); a knocked-out fighter (0) stays out.
            if (*WorkRam(fighter + 4) == 2 && *WorkRam(fighter + 5) == 0 && *WorkRam(fighter + 6) == 0 && health >= 1 &&
                health < kFullHealth) {
                *WorkRam(fighter + 0x50) = 0x00;
                *WorkRam(fighter + 0x51) = 0x90;
            }
        }
    }
}

}  // namespace port
