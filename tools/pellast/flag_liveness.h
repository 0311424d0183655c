#pragma once
// Which condition flags an instruction must compute: a backward walk over each
// block with all five flags needed at the block's end and at every instruction
// that may leave it (a branch, call, jump, return, exception or interpreted
// instruction), each reader adding the flags it reads. An instruction whose
// flags are optional computes them only when one of the flags it sets is
// still needed after it.
#include <cstdint>

#include "tools/pellast/analyse.h"

namespace pellast {

// The flag bits, in the order of the context's flag bytes.
inline constexpr uint8_t FlagC = 1, FlagV = 2, FlagZ = 4, FlagN = 8, FlagX = 16, AllFlags = 31;
inline constexpr uint8_t kFlagsNZVC = FlagN | FlagZ | FlagV | FlagC;

struct FlagUse {
    uint8_t sets = 0;    // flags it writes on every path
    uint8_t reads = 0;   // flags its result or its exception frame depends on
    bool leaves = false; // may continue elsewhere than at the next instruction
};

FlagUse FlagUseOf(const Instruction& insn);

// Fills flagsLive (the flags needed after each instruction) of every
// instruction of the block.
void MarkLiveFlags(PlannedBlock& block);

// Whether an instruction that sets these flags must compute them.
inline bool FlagsNeeded(const PlannedInstruction& p, uint8_t sets) { return (p.flagsLive & sets) != 0; }

}  // namespace pellast
