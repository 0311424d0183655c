#pragma once
// The routine frame: dispatch on the PC among the routine's block starts, the
// deadline test at every block start, the instructions of each block through
// their families, and the block's end (fall-through, or the instruction left
// to the interpreter).
#include <string>
#include <vector>

#include "tools/pellast/analyse.h"

namespace pellast {

// The C++ definition of one routine (in the translation's namespace). With
// tags, the listing's tags of what its data accesses do: ram-inline (work RAM,
// or an address known at run time only, reached in place), rom-read (a fixed
// address in the program ROM read from the image), busread and buswrite (a
// fixed address elsewhere, straight to the bus).
// With withoutWaits, whether it comes in two copies, the one for a board
// without wait states named WithoutWaitsName.
std::string EmitRoutine(const PlannedRoutine& routine, std::vector<std::string>* tags = nullptr,
                        bool* withoutWaits = nullptr);
std::string WithoutWaitsName(uint32_t entry);

}  // namespace pellast
