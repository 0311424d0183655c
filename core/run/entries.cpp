#include <algorithm>

#include "core/m68k/m68k_context.h"
#include "core/run/block_table.h"

namespace quillmar {

namespace {
// Past this many the list is sorted and de-duplicated, so it stays bounded.
constexpr size_t kEntriesBeforeCompaction = 100000;
}

// Where execution went on with no block to start it: the translator makes each
// such address a routine entry next time.
void M68KContext::RecordEntry(uint32_t address) {
    if (!recordEntries || address >= programSize || (address & 1) != 0) return;
    if (BlockTable::Instance().RoutineAt(address) != nullptr) return;
    entries.push_back(address);
    if (entries.size() > kEntriesBeforeCompaction) {
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    }
}

}  // namespace quillmar
