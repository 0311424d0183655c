#pragma once
// Seeded random register contents for differential runs (SP, PC and the
// interrupt state are the caller's).
#include <random>

#include "sound/z80/z80_context.h"

namespace quillmar::testing {

inline void RandomRegisters(Z80Context& z, std::mt19937& random) {
    for (uint8_t& reg : z.regs) reg = uint8_t(random());
    for (uint8_t& reg : z.altRegs) reg = uint8_t(random());
    z.f = uint8_t(random());
    z.altF = uint8_t(random());
    z.ix = uint16_t(random());
    z.iy = uint16_t(random());
    z.i = uint8_t(random());
    z.r = uint8_t(random());
}

}  // namespace quillmar::testing
