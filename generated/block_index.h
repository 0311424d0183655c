#pragma once
// What the 68000's and the Z80's block tables share: how a translation's rows
// fill one, and how an address the program reached with no block to start it
// is kept for the translator's next run. A table gives its slots (Slot: the
// index of an address), the alignment of its instructions (kStep) and
// RoutineAt.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/translation_tables.h"

namespace quillmar {

// Past this many recorded entries the list is sorted and de-duplicated, so it
// stays bounded however long the run.
inline constexpr size_t kEntriesBeforeCompaction = 100000;

// Marks where each block starts (its routine) and every address inside one.
template <typename Table, typename Entry, typename Range>
void MarkBlocks(Table& table, const TableSpan<Entry>& entries, const TableSpan<Range>& ranges) {
    for (uint64_t i = 0; i < entries.count; ++i)
        table.routines[Table::Slot(entries.rows[i].address)] = entries.rows[i].routine;
    for (uint64_t i = 0; i < ranges.count; ++i) {
        for (uint32_t a = ranges.rows[i].start; a < ranges.rows[i].end; a += Table::kStep)
            table.inside[Table::Slot(a)] = 1;
    }
}

// Keeps an address where execution went on with no block to start it: the
// translator makes each such address a routine entry next time.
template <typename Table, typename Address>
void KeepEntry(std::vector<Address>& entries, const Table& table, Address address) {
    if (table.RoutineAt(address) != nullptr) return;
    entries.push_back(address);
    if (entries.size() > kEntriesBeforeCompaction) {
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    }
}

}  // namespace quillmar
