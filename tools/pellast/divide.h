#pragma once
// Stage 2: division of the program into routines and blocks.
//
// Entries come from the reset vector, the entries file and every constant
// call target. Each routine floods from its entry along the paths that stay
// in translated code (fall-through, constant branch and jump targets, return
// points, the address after a TRAP or a status-register write) and stops at
// other routines' entries. A block start that several routines reach belongs
// to the one with the lowest entry; the others leave to it. A block ends at
// every block start on its path, so no block runs on its own instruction
// boundaries through another block's start.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/pellast/decode.h"

namespace pellast {

// Whether the code generator translates an instruction; one it does not is
// left to the interpreter and ends its block.
using TranslatesFn = std::function<bool(const Instruction&)>;

struct Block {
    uint32_t start = 0;
    uint32_t end = 0;                    // exclusive: just past the last instruction
    std::vector<uint32_t> instructions;  // addresses, in order
};

struct Routine {
    uint32_t entry = 0;
    std::vector<Block> blocks;  // by start address
    bool HasBlockAt(uint32_t address) const;
};

struct Division {
    std::vector<Routine> routines;         // by entry address
    std::map<uint32_t, uint32_t> ownerOf;  // every block start -> its routine's entry
    std::set<uint32_t> entries;

    const Routine* RoutineAt(uint32_t entry) const;
};

// Whether control can go on from an instruction to the one after it inside
// translated code, and whether that address starts a block of its own.
bool ContinuesTo(const Instruction& insn, bool translated);
bool NextStartsBlock(const Instruction& insn);

Division Divide(Decoder& decoder, const std::vector<uint32_t>& seeds, const TranslatesFn& translates);

// The division stage's dump: routines with their blocks and instructions.
std::string DumpDivision(const Division& division, Decoder& decoder);

}  // namespace pellast
