#pragma once
// The 68000 run loop: the only place translated routines are entered from
// outside translated code, and the only place interrupts are taken.
#include <cstdint>

#include "core/base/run_mode.h"
#include "core/blocks/block_table.h"
#include "core/m68k/m68k_context.h"

namespace quillmar {

// Runs the 68000 until its cycle count reaches the deadline (an absolute count).
void RunM68K(M68KContext& context, uint64_t deadline, RunMode mode);

// A translated routine entered at an address it holds no block for.
[[noreturn]] void FailNoBlock(M68KContext& context, uint32_t entry);

}  // namespace quillmar
