// The Z80 run loop: the instruction after EI, interrupts, HALT, translated
// routines and the interpreter, chosen instruction by instruction.
#include <algorithm>
#include <cstdio>

#include "core/base/fatal.h"
#include "sound/z80/z80_block_table.h"
#include "sound/z80/z80_context.h"
#include "sound/z80/z80_interpreter.h"

namespace quillmar {

namespace {

constexpr size_t kEntriesCompactAbove = 100000;

inline void Record(Z80Context& z, const Z80BlockTable& table, uint16_t address) {
    if (z.recordEntries) RecordEntryIn(z, table, address);
}

}  // namespace

void RecordEntryIn(Z80Context& z, const Z80BlockTable& table, uint16_t address) {
    if (address >= 0x8000 || table.routines[address]) return;
    z.entries.push_back(address);
    if (z.entries.size() > kEntriesCompactAbove) {
        std::sort(z.entries.begin(), z.entries.end());
        z.entries.erase(std::unique(z.entries.begin(), z.entries.end()), z.entries.end());
    }
}

void Z80Context::RecordEntry(uint16_t address) {
    if (recordEntries) RecordEntryIn(*this, Z80BlockTable::Instance(), address);
}

void Z80Context::FailNoSoundBlock(uint16_t entry) {
    char line[96];
    std::snprintf(line, sizeof line, "translated sound routine %04X entered at %04X, where it has no block", entry, pc);
    FatalError(line);
}

void RunZ80(Z80Context& z, uint64_t deadline, RunMode mode) { RunZ80(z, deadline, mode, Z80BlockTable::Instance()); }

void RunZ80(Z80Context& z, uint64_t deadline, RunMode mode, const Z80BlockTable& table) {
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

}  // namespace quillmar
