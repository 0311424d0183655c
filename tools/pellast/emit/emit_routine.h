#pragma once
// The routine frame: dispatch on the PC among the routine's block starts, the
// deadline test at every block start, the instructions of each block through
// their families, and the block's end (fall-through, or the instruction left
// to the interpreter).
#include <string>

#include "tools/pellast/analyse.h"

namespace pellast {

// The C++ definition of one routine (in the translation's namespace).
std::string EmitRoutine(const PlannedRoutine& routine);

}  // namespace pellast
