#pragma once
// The in-game menu's state inside the Port. For now it holds what the frame
// stepping reads of it: whether it is open and the speed divisor.
#include <cstdint>

namespace port {

class Menu {
public:
    bool open = false;

    // Frames run on every d-th tick of the screen: 1, 2, 4 or 8.
    int32_t SpeedDivisor() const { return speedDivisor_; }
    void SetSpeedDivisor(int32_t d) { speedDivisor_ = d < 1 ? 1 : (d > 8 ? 8 : d); }

private:
    int32_t speedDivisor_ = 1;
};

}  // namespace port
