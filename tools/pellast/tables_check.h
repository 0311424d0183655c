#pragma once
// The translator checks the tables it is about to write against the rules
// their readers trust without checking: rows sorted by start and unique,
// addresses even and inside the address space, every end above its start,
// every row naming a routine that is written, every routine's entry among its
// own block starts, and no block that runs, on its own instruction boundaries,
// through another block's start. Tables that fail are never written.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace pellast {

struct TableRow {
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t routine = 0;              // entry of the routine entered here
    std::vector<uint32_t> boundaries;  // the block's instruction addresses, in order
};

struct TableRules {
    uint32_t addressLimit = 0x1000000;  // every start below, every end at or below
    bool even = true;                   // 68000 addresses are even
};

// Empty when the rows keep every rule; otherwise one message per fault.
std::vector<std::string> CheckTables(const std::vector<TableRow>& rows, const std::set<uint32_t>& routines,
                                     const TableRules& rules);

}  // namespace pellast
