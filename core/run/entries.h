#pragma once
// The addresses the program reached where no translated block starts, kept in
// the context for the translator's next run.
#include <cstdint>

#include "core/m68k/m68k_context.h"

namespace quillmar {

// Appends pc to cpu.entries when recording is on, pc is even, below the program
// size and no block starts there; past 100,000 addresses the list is sorted and
// de-duplicated.
void RecordEntry(M68KContext& cpu, uint32_t pc);

}  // namespace quillmar
