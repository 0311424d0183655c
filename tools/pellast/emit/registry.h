#pragma once
// The code generator's families of instructions. Each family lives in its own
// file (emit/emit_<family>.cpp), says which instructions it translates and
// prints them; the registry lists them. An instruction no family takes is left
// to the interpreter (InterpretOne) and ends its block.
//
// To add a family: write emit/emit_<family>.cpp defining a `const Family`,
// declare it and add it to kFamilies in registry.cpp, and add the file to
// CMakeLists.txt. A family states what one instruction does through the typed
// Emitter (emit/emitter.h): operands formed with Ea() and read and written with
// Read() and Write(), flags, Complete(t) with its base cycles and Words(n) with
// its program words, ControlPoint() before anything that leaves the straight
// path. It never writes C++ text: the emitter's printer does.
#include "tools/pellast/analyse.h"
#include "tools/pellast/emit/emitter.h"

namespace pellast {

struct Family {
    const char* name;
    bool (*translates)(const Instruction& insn);
    void (*emit)(const PlannedInstruction& planned, Emitter& emitter);
};

// The family that translates an instruction, or null.
const Family* FamilyFor(const Instruction& insn);
bool Translates(const Instruction& insn);

// Two instructions printed as one (emit_arith.cpp): an ADD.L whose only reader
// is the ADDX.L right after it, the pair emitted with the ADDX's plan.
bool AddsIntoNext(const PlannedInstruction& add, const PlannedInstruction& next);
void EmitAddPair(const PlannedInstruction& add, const PlannedInstruction& next, Emitter& e);

// A block's first instruction, a DBcc, printed again at a way into the block
// (Writer::Transfer).
void EmitCounterCopy(const PlannedInstruction& dbcc, Writer& w);
// Before that copy: its way back where neither the deadline test at the way
// in nor the one at the way back can end the slice, past both (emit_branch.cpp).
void EmitCounterShortcut(const PlannedInstruction& dbcc, Writer& w);

}  // namespace pellast
