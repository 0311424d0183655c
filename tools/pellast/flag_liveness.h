#pragma once
// Which condition flags an instruction must compute: a backward walk over each
// block with all five flags needed at the block's end and at every instruction
// that may leave it (a branch, call, jump, return, exception or interpreted
// instruction), each reader adding the flags it reads. What an instruction
// sets and reads is its description's (core/m68k/instruction_set.h). An
// instruction whose flags are optional computes them only when one of the
// flags it sets is still needed after it.
#include <cstdint>

#include "core/m68k/instruction_set.h"
#include "tools/pellast/analyse.h"

namespace pellast {

// The flag bits, in the order of the context's flag bytes.
inline constexpr uint8_t FlagC = quillmar::kFlagC, FlagV = quillmar::kFlagV, FlagZ = quillmar::kFlagZ,
                         FlagN = quillmar::kFlagN, FlagX = quillmar::kFlagX, AllFlags = quillmar::kAllFlags;
inline constexpr uint8_t kFlagsNZVC = quillmar::kFlagsNZVC;

struct FlagUse {
    uint8_t sets = 0;     // flags it writes on every path
    uint8_t reads = 0;    // flags its result or its exception frame depends on
    bool leaves = false;  // may continue elsewhere than at the next instruction
};

FlagUse FlagUseOf(const Instruction& insn);

// Fills flagsLive (the flags needed after each instruction) of every
// instruction of the block.
void MarkLiveFlags(PlannedBlock& block);

// Whether an instruction that sets these flags must compute them.
inline bool FlagsNeeded(const PlannedInstruction& p, uint8_t sets) { return (p.flagsLive & sets) != 0; }

}  // namespace pellast
