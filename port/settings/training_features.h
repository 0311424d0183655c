#pragma once
// The game's two training features: a round clock held at 99 and fighters whose
// health comes back when they return to rest. Their work is a post-frame hook.
namespace quillmar {
class Machine;
}

namespace port {

// Appends infinite_time and refill_health and sets the post-frame hook.
void RegisterTrainingFeatures();
// The post-frame hook: writes work RAM while the game is in a fight.
void ApplyTrainingFeatures(quillmar::Machine*);

}  // namespace port
