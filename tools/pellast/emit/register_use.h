#pragma once
// The 68000 registers a routine's printed code names, and those it writes:
// the routine keeps those in its working copy (core/m68k/routine_state.h) and
// stores back only these.
#include <cstdint>
#include <string>

namespace pellast {

struct RegisterUse {
    uint32_t held = 0;     // bits 0-7 D0-D7, 8-15 A0-A7
    uint32_t written = 0;  // a subset of held
};

// Reads the text for c.d[n] and c.a[n]: written where assigned (plain or
// compound), stepped (++ or --) or where its address is taken.
RegisterUse RegistersNamed(const std::string& code);

}  // namespace pellast
