#pragma once
// The 68000 registers and flags a routine's printed code names, and the
// registers it writes: the routine keeps those in its working copy
// (core/m68k/routine_state.h) and stores back only these.
#include <cstdint>
#include <string>

namespace pellast {

struct RegisterUse {
    uint32_t held = 0;     // bits 0-7 D0-D7, 8-15 A0-A7, 16-20 the flags C V Z N X
    uint32_t written = 0;  // a subset of held
};

// The bit of a flag (its bit in the context's order) in held and written.
inline constexpr uint32_t FlagsHeld(uint8_t flags) { return uint32_t(flags) << 16; }

// Reads the text for c.d[n] and c.a[n]: written where assigned (plain or
// compound), stepped (++ or --) or where its address is taken; and for
// c.flagC .. c.flagX, held and written wherever named. Flags the helpers of
// translated_flags.h set or read are not in the text: the caller adds them.
RegisterUse RegistersNamed(const std::string& code);

// How many times the text names each register (c.d[n] counts in n, c.a[n] in 8 + n).
void CountRegisterNames(const std::string& code, uint32_t counts[16]);

// The text with the given registers (bit n D n, bit 8 + n A n) named through
// the context in place, c.cpu.d[n], where the working copy neither holds nor
// stores them.
std::string NamedInContext(const std::string& code, uint32_t registers);

}  // namespace pellast
