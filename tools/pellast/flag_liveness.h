#pragma once
// Which condition flags an instruction must compute: a backward walk over the
// blocks of a routine, each reader adding the flags it reads, the flags at a
// transfer to a block of the same routine those its start needs, all five at
// every instruction that may leave the routine (a call, jump, return,
// exception or interpreted instruction). What an instruction sets and reads
// is its description's (core/m68k/instruction_set.h).
//
// A block start is where the deadline can end the run, which shows every
// flag. C, V and X are exact in the flag bytes there. N and Z, where nothing
// after the start reads them before they are set again, stay in the
// routine's two carriers instead (N the sign of lazyN, Z whether lazyZ is 0):
// the instruction that last set them keeps its result there, and only the
// deadline's exit, rarely taken, turns them into flags. A block start the
// routine enters from outside, or a call returns to, takes them up from the
// flag bytes.
#include <cstdint>

#include "core/m68k/instruction_set.h"
#include "tools/pellast/analyse.h"

namespace pellast {

// The flag bits, in the order of the context's flag bytes.
inline constexpr uint8_t FlagC = quillmar::kFlagC, FlagV = quillmar::kFlagV, FlagZ = quillmar::kFlagZ,
                         FlagN = quillmar::kFlagN, FlagX = quillmar::kFlagX, AllFlags = quillmar::kAllFlags;
inline constexpr uint8_t kFlagsNZVC = quillmar::kFlagsNZVC;
// The flags a block start may hold in the carriers.
inline constexpr uint8_t kCarriedFlags = FlagN | FlagZ;

struct FlagUse {
    uint8_t sets = 0;     // flags it writes on every path
    uint8_t reads = 0;    // flags its result or its exception frame depends on
    bool leaves = false;  // may continue elsewhere than at the next instruction
};

FlagUse FlagUseOf(const Instruction& insn);

// C and V, where nothing reads them, are still exact at every block start
// for its deadline test; but a way into a block makes that test itself, in
// the code printed with the instruction that set them. Where every way from
// that instruction reaches their next setter without another instruction
// reading them, without leaving and without a test printed elsewhere, they
// are owed: computed only on the exits of those tests, from the operands.
//
// Fills flagsLive, flagsCarried and flagsOwed of every instruction, and
// carriedIn of every block, of the routine.
void MarkLiveFlags(PlannedRoutine& routine);

// Whether an instruction that sets these flags must compute them.
inline bool FlagsNeeded(const PlannedInstruction& p, uint8_t sets) { return (p.flagsLive & sets) != 0; }

}  // namespace pellast
