#pragma once
// What a family reads from an instruction to state its meaning: the operand
// fields of its opcode and its base time, the latter from its description (no
// family charges a figure of its own).
#include <cstdint>

#include "tools/pellast/emit/emitter.h"
#include "tools/pellast/emit/instruction_kinds.h"

namespace pellast {

inline uint32_t BaseTime(const Instruction& i) { return kinds::Description(i).time; }

inline uint32_t RegX(const Instruction& i) { return (i.opcode >> 9) & 7; }
inline uint32_t RegY(const Instruction& i) { return i.opcode & 7; }
inline uint32_t ModeOf(const Instruction& i) { return (i.opcode >> 3) & 7; }
inline quillmar::SizeIndex SizeOf(const Instruction& i) { return quillmar::SizeIndex((i.opcode >> 6) & 3); }

}  // namespace pellast
