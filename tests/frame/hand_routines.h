#pragma once
// Routines written by hand in the form the translator emits: dispatch on the
// PC among the routine's block starts, a deadline test at every block start,
// control handed back wherever execution leaves the routine's blocks. Each
// instruction runs through InterpretOne, so a routine charges exactly what the
// interpreter charges and the executors can be compared state for state.
#include <cstdint>
#include <vector>

#include "core/m68k/m68k_context.h"

namespace frame_test {

struct HandBlock {
    uint32_t start;
    uint32_t end;  // exclusive
};

struct HandRoutine {
    int id;
    uint32_t entry;
    const HandBlock* blocks;
    int count;
};

struct RoutineCall {
    int id;
    uint32_t pc;
    bool operator==(const RoutineCall&) const = default;
};

// Every entry into a hand-written routine, in order.
std::vector<RoutineCall>& RoutineCalls();

void RunHandRoutine(quillmar::M68KContext& cpu, const HandRoutine& routine);

}  // namespace frame_test
