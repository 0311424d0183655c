// The Z80 run loop: the instruction after EI, interrupts, HALT, translated
// routines and the interpreter, chosen instruction by instruction.
#include <cstdio>

#include "core/base/fatal.h"
#include "generated/block_index.h"
#include "sound/z80/z80_block_table.h"
#include "sound/z80/z80_context.h"
#include "sound/z80/z80_interpreter.h"

namespace quillmar {

namespace {

// The switch is tested here, inline, so a run that records nothing makes no call.
inline void Record(Z80Context& z, const Z80BlockTable& table, uint16_t address) {
    if (z.recordEntries) RecordEntry(z, table, address);
}

}  // namespace

// Only the fixed ROM below 0x8000: a banked or RAM address names no one routine.
void RecordEntry(Z80Context& z, const Z80BlockTable& table, uint16_t address) {
    if (!z.recordEntries || address >= 0x8000) return;
    KeepEntry(z.entries, table, address);
}

void Z80Context::RecordEntry(uint16_t address) { quillmar::RecordEntry(*this, Z80BlockTable::Instance(), address); }

void Z80Context::FailNoSoundBlock(uint16_t entry) {
    char line[96];
    std::snprintf(line, sizeof line, "translated sound routine %04X entered at %04X, where it has no block", entry, pc);
    FatalError(line);
}

namespace {

// The loop, inline in both entries: the game's calls, which find the table
// first, make one call a slice and not two.
[[gnu::always_inline]] inline void RunLoop(Z80Context& z, uint64_t deadline, RunMode mode, const Z80BlockTable& table) {
    z.deadline = deadline;
    if (mode == RunMode::Check) FailNoCheckBuild();
    while (z.cycles < deadline) {
        if (z.eiDelay) {
            // Exactly one instruction after EI, interpreted in every mode, uncounted.
            z.r = uint8_t(z.r + 1);
            z.eiDelay = 0;
            InterpretOne(z);
            if (z.pcChanged) Record(z, table, z.pc);
            continue;
        }
        if (const uint32_t n = z.TakeInterrupt()) {
            z.cycles += n;
            Record(z, table, z.pc);
            continue;
        }
        if (z.halted) {
            // Idle until a later call finds an interrupt.
            z.cycles = deadline;
            return;
        }
        if (mode == RunMode::Native) {
            if (SoundRoutine routine = table.routines[z.pc]) {
                z.depth = 0;
                routine(z);
                Record(z, table, z.pc);
                continue;
            }
        }
        // Interpret; inside a translated block keep going to its next block
        // start, so interrupts land only where translated code would take them.
        // The path runs on while none of the tests above would apply.
        InterpretRun(z, deadline, mode, table);
    }
}

}  // namespace

void RunZ80(Z80Context& z, uint64_t deadline, RunMode mode) { RunLoop(z, deadline, mode, Z80BlockTable::Instance()); }

void RunZ80(Z80Context& z, uint64_t deadline, RunMode mode, const Z80BlockTable& table) {
    RunLoop(z, deadline, mode, table);
}

}  // namespace quillmar
