#include "core/run/entries.h"

#include "core/blocks/block_table.h"
#include "generated/block_index.h"

namespace quillmar {

// Where execution went on with no block to start it: the translator makes each
// such address a routine entry next time.
void RecordEntry(M68KContext& cpu, uint32_t address) {
    if (!cpu.recordEntries || address >= cpu.programSize || (address & 1) != 0) return;
    KeepEntry(cpu.entries, BlockTable::Instance(), address);
}

}  // namespace quillmar
