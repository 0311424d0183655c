#include "core/run/entries.h"

#include <algorithm>

#include "core/blocks/block_table.h"

namespace quillmar {

namespace {
// Past this many the list is sorted and de-duplicated, so it stays bounded.
constexpr size_t kEntriesBeforeCompaction = 100000;
}  // namespace

// Where execution went on with no block to start it: the translator makes each
// such address a routine entry next time.
void RecordEntry(M68KContext& cpu, uint32_t address) {
    if (!cpu.recordEntries || address >= cpu.programSize || (address & 1) != 0) return;
    if (BlockTable::Instance().RoutineAt(address) != nullptr) return;
    auto& entries = cpu.entries;
    entries.push_back(address);
    if (entries.size() > kEntriesBeforeCompaction) {
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    }
}

}  // namespace quillmar
