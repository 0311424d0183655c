#pragma once
// Z80 stage 2: the sound program divided into blocks and routines.
//
// Code is found from the entries (the reset and interrupt vectors and the
// entries file) by following every jump, branch, call and return address, and
// through tables of addresses that a JP (HL) dispatches on. Blocks start at
// every entry and every target, every return address, after every EI, at
// every LDIR/LDDR, and after every instruction left to the interpreter. An
// instruction left to the interpreter, or one that holds another reached
// instruction's first byte, lies in no block, so blocks never overlap. A
// routine owns the blocks its entry reaches without calls that no routine
// before it owns; it is named after its lowest block start.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/pellast/z80/z80_decode.h"

namespace pellast {

struct Z80Block {
    uint16_t start = 0;
    uint16_t end = 0;                    // exclusive
    std::vector<uint16_t> instructions;  // addresses, in order
    uint16_t owner = 0;                  // entry of the routine that owns it
};

struct Z80Routine {
    uint16_t entry = 0;            // the lowest block start
    std::vector<uint16_t> blocks;  // block starts, ascending
};

struct Z80Division {
    std::map<uint16_t, Z80Block> blocks;  // by start
    std::vector<Z80Routine> routines;     // by entry
    std::set<uint16_t> interpreted;       // reached instructions in no block
    std::set<uint16_t> tableTargets;      // found through tables of addresses
};

Z80Division DivideZ80(Z80Decoder& decoder, const std::vector<uint16_t>& entries);

// The division as text: routines, their blocks, the instructions left out.
std::string DumpZ80Division(const Z80Division& division, Z80Decoder& decoder);

// What the general table check cannot see: blocks that overlap, blocks that
// are not straight runs, routines not named after their lowest block. One
// message per fault.
std::vector<std::string> CheckZ80Division(const Z80Division& division, Z80Decoder& decoder);

}  // namespace pellast
