#pragma once
// How a processor runs, from --cpu; the 68000 and the Z80 share the values.
#include <cstdint>

namespace quillmar {

enum class RunMode : int32_t {
    Interp = 0,  // one interpreted instruction per pass
    Blocks = 1,  // interpret, but run through the inside of translated blocks in one go
    Native = 2,  // call translated routines wherever a block starts
    Check = 3,   // only in the check build
};

}  // namespace quillmar
