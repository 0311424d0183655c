#pragma once
// What generated 68000 routines see: the context and a routine's working copy
// of it, the memory helpers, the interpreter for the instructions they leave
// to it, and the contract failure.
// Generated sources include this header and nothing else of the runtime.
#include "core/m68k/m68k_context.h"
#include "core/m68k/m68k_interpreter.h"
#include "core/m68k/memory_helpers.h"
#include "core/m68k/routine_state.h"
#include "core/m68k/translated_flags.h"
#include "generated/translation_tables.h"

namespace quillmar {

[[noreturn]] void FailNoBlock(M68KContext& context, uint32_t entry);
// Called where a routine is entered, before it has changed anything.
[[noreturn]] QUILLMAR_M68K_INLINE void FailNoBlock(const RoutineState& state, uint32_t entry) {
    FailNoBlock(state.cpu, entry);
}

// The routine a computed call or jump enters directly: in a Native run, the
// one the run loop would call with the PC at pc; null otherwise.
QUILLMAR_M68K_INLINE TranslatedRoutine NativeRoutineAt(const RoutineState& state, uint32_t pc) {
    const M68KContext& c = state.cpu;
    return pc < c.nativeLimit && (pc & 1) == 0 ? c.nativeRoutines[pc >> 1] : nullptr;
}

}  // namespace quillmar
