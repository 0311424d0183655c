#pragma once
// The smallest set a board runs on, for the state fuzzers: vectors, a loop at
// 0x100 that keeps adding one to the byte A0 points at (so a run changes
// memory wherever a loaded state aims A0), and an empty sound program.
#include <cstdint>

#include "core/romset/rom_set.h"

namespace fuzz {

inline const quillmar::RomSet& TinySet() {
    static const quillmar::RomSet set = [] {
        quillmar::RomSet s;
        s.program.assign(0x400, 0);
        const uint8_t vectors[8] = {0x00, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x01, 0x00};
        for (int i = 0; i < 8; ++i) s.program[i] = vectors[i];
        const uint8_t loop[4] = {0x52, 0x10, 0x60, 0xFC};  // addq.b #1,(a0); bra.s back
        for (int i = 0; i < 4; ++i) s.program[0x100 + i] = loop[i];
        s.opcodes = s.program;
        s.z80.assign(0x100, 0);
        return s;
    }();
    return set;
}

}  // namespace fuzz
