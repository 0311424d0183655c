/*
 * Decides on each tick whether the machine advances, and if so hands it the current inputs and
 * switches and runs one frame between the registry's optional hooks.
 */
#include "core/machine/machine.h"
#include "port/feature_values.h"
#include "port/port.h"

namespace port {

bool Port::Tick() {
    ++tickCount;
    if (stopped) {
        if (pendingSteps == 0) return false;
        --pendingSteps;
        RunFrame();
        return true;
    }
    // With a divisor of 4, a frame runs only when tickCount is a multiple of 4; the divisor must
    // not be 0.
    if (tickCount % static_cast<uint64_t>(menu.SpeedDivisor()) != 0) return false;
    RunFrame();
    return true;
}

void Port::RunFrame() {
    quillmar::Machine& m = *machine;
    const uint8_t arcade = FeatureEnabled("arcade_timing") ? 1 : 0;
    m.arcadeTiming = arcade;
    m.m68k.waitStates = arcade;

    m.player1 = player1;
    m.player2 = player2;
    m.serviceCoin = service;
    // The frame range is half-open: 10 to 12 holds the switch for frames 10 and 11.
    m.testSwitch = (testSwitchToggle || testPulse > 0 ||
                    (options.testSwitchFrom <= frameCount && frameCount < options.testSwitchTo))
                       ? 1
                       : 0;

    const FeatureRegistry& registry = FeatureRegistry::Instance();
    if (registry.preFrame) registry.preFrame(&m);
    m.RunFrame();
    if (registry.postFrame) registry.postFrame(&m);
    ++frameCount;
}

}  // namespace port
