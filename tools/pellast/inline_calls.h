#pragma once
// Small routines run in place: a routine that only branches inside itself,
// calls constant addresses and returns, nothing in it jumping out, calling
// through a register or left to the interpreter, is printed again where
// control likely goes to its entry, behind a test of the PC; any other target
// goes as before.
// - A JSR (An) whose routine loads a constant into An elsewhere (LEA or MOVEA
//   of an absolute or PC-relative address) will likely call that address.
// - A call of a constant address that leaves (its return point another
//   routine's entry, so its callee is not called natively) goes there.
// - An RTS will likely return to the return points of the calls to its
//   routine, or, in a routine that is a call's return point, of the calls to
//   the routine that made that call: where such a return point is another
//   routine's entry, the RTS runs that routine's copy instead of leaving.
// A copy's own RTS runs copies too, one level deep.
#include "tools/pellast/analyse.h"

namespace pellast {

// Fills the entries each call and RTS runs in place, and each routine's copies.
void PlanInlinedCalls(Plan& plan);

}  // namespace pellast
