#pragma once
// Run-ahead: after the real frame, the board is saved, run one or two frames
// further with the same inputs, and loaded back. Only the picture of the last
// look-ahead frame stays (the frame buffer is not part of the state); the
// game's state, its sound and its counters are the real frame's.
#include <cstdint>
#include <vector>

#include "core/machine/machine.h"
#include "port/run/state_file.h"

namespace port {

class LookAhead {
public:
    // runOneFrame runs a single board frame with the registry's frame hooks
    // around it. The state buffer is kept from call to call, so once it has
    // grown to a state's size nothing is allocated.
    template <typename RunOneFrame>
    void Run(quillmar::Machine& machine, StateHook hook, int32_t frames, RunOneFrame&& runOneFrame) {
        CaptureMachine(machine, hook, buffer_);
        const size_t samples = machine.samples.size();
        const uint16_t player1 = machine.player1;
        const uint16_t player2 = machine.player2;
        for (int32_t i = 0; i < frames; ++i) {
            machine.player1 = player1;
            machine.player2 = player2;
            runOneFrame();
        }
        RestoreMachine(machine, hook, buffer_);
        machine.samples.resize(samples);
        machine.player1 = player1;
        machine.player2 = player2;
    }

private:
    std::vector<uint8_t> buffer_;
};

}  // namespace port
