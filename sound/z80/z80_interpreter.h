#pragma once
// The run loop's interpreter path, shared by the run loop and the decoder (which
// holds it, so the plain decoder inlines into its loop).
#include <cstdint>

#include "sound/z80/z80_block_table.h"
#include "sound/z80/z80_context.h"

namespace quillmar {

// Interprets one instruction as the run loop does: counters cleared, opcode
// fetched, its T-states added to cycles. R is the caller's.
void InterpretOne(Z80Context& z);

// Interprets instruction after instruction, each with its R increment and
// count, and returns where the run loop must look again: at the deadline, after
// EI or HALT, when an interrupt can be taken, and in Native at a block start.
// In Blocks and Native the inside of a translated block runs to its next block
// start without those tests.
void InterpretRun(Z80Context& z, uint64_t deadline, RunMode mode, const Z80BlockTable& table);

// The CB group's operation op, fetched already with its R increment, under an
// index choice; address is IX+d or IY+d for the indexed forms. T-states go to
// instructionCycles.
void RunCBGroupApart(Z80Context& z, int index, uint8_t op, uint16_t address);

// Appends address to z.entries when recording is on, it lies in the fixed ROM
// and no block of table starts there.
void RecordEntry(Z80Context& z, const Z80BlockTable& table, uint16_t address);

}  // namespace quillmar
