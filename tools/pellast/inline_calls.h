#pragma once
// Small routines run in place at computed calls. A JSR (An) whose routine
// loads a constant into An elsewhere (LEA or MOVEA of an absolute or
// PC-relative address) will likely call that address; where it is the entry
// of a small routine that only branches inside itself and returns, the call
// tests for it and runs a copy of that routine's blocks in the caller's
// working copy, and any other target is called as before.
#include "tools/pellast/analyse.h"

namespace pellast {

// Fills the inlined entries of the computed calls and each routine's copies.
void PlanInlinedCalls(Plan& plan);

}  // namespace pellast
