#pragma once
// Which flags an opcode reads and which it sets, as its table entry gives
// them: the translator owes, keeps or makes F from these alone.
#include <cstdint>

#include "sound/z80/z80_tables.h"

namespace quillmar {

struct Z80FlagUse {
    uint8_t reads = 0;  // flags whose value before the instruction it uses
    uint8_t sets = 0;   // flags it writes; the rest of F stays as it was
};

inline constexpr uint8_t kFlagsAll = 0xFF;
// All but S, Z and P/V: what ADD HL,rr and the rotates of A write.
inline constexpr uint8_t kFlagsBelowSzpv = uint8_t(~(kFlagS | kFlagZ | kFlagPV));
// All but C: INC, DEC, BIT and the like keep the carry.
inline constexpr uint8_t kFlagsButC = uint8_t(~kFlagC);

// The flag a condition code 0-7 (NZ Z NC C PO PE P M) tests.
constexpr uint8_t Z80ConditionFlag(int code) {
    constexpr uint8_t kFlag[4] = {kFlagZ, kFlagC, kFlagPV, kFlagS};
    return kFlag[(code >> 1) & 3];
}

}  // namespace quillmar
