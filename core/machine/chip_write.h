#pragma once
// One QSound register write as the board queues or records it.
#include <cstdint>

namespace quillmar {

struct ChipWrite {
    uint8_t reg = 0;
    uint16_t data = 0;
    uint16_t pc = 0;     // Z80 PC of the write in the sound check's Z80 records; 0 otherwise
    uint32_t delay = 0;  // Z80 cycles since the previous write
};

// Who makes the sound.
enum class SoundMode : int32_t {
    Z80 = 0,     // the Z80 sound program runs
    Driver = 1,  // the native driver stands in for it
    Check = 2,   // both run and their chip writes are compared
};

// Cycles each side let pass before the writes of one Z80 write site (sound check).
struct SoundGapStats {
    uint64_t count = 0;
    uint64_t z80Cycles = 0;
    uint64_t driverCycles = 0;
};

}  // namespace quillmar
