/*
 * Turns a translation's block rows into arrays with one slot per even address, so a lookup needs
 * no search. The build sizes the arrays, lets MarkBlocks fill them, then derives the mid-block
 * bytes and the wait-free routines from the result. Instance looks up the active translation's
 * table through For.
 */
#include "core/blocks/block_table.h"

#include <algorithm>

#include "generated/block_index.h"
#include "generated/built_tables.h"

namespace quillmar {

void BuildBlockTable(BlockTable& table, const TranslationTables& tables) {
    const auto& entries = tables.blockEntries;
    const auto& ranges = tables.blockRanges;
    uint32_t limit = 0;
    for (uint64_t i = 0; i < ranges.count; ++i) limit = std::max(limit, ranges.rows[i].end);
    // An entry at 0x100 raises limit to at least 0x102, so its slot, 0x80, is covered.
    for (uint64_t i = 0; i < entries.count; ++i) limit = std::max(limit, entries.rows[i].address + 2);

    table.limit = limit;
    table.routines.assign(limit / 2 + 1, nullptr);
    table.inside.assign(limit / 2 + 1, 0);
    MarkBlocks(table, entries, ranges);
    table.midBlock.assign(limit / 2 + 1, 0);
    for (size_t i = 0; i < table.midBlock.size(); ++i)
        table.midBlock[i] = table.inside[i] != 0 && table.routines[i] == nullptr;
    // Copied after MarkBlocks, so a block with no wait-free copy keeps its ordinary routine.
    table.withoutWaits = table.routines;
    for (uint64_t i = 0; i < entries.count; ++i) {
        if (entries.rows[i].withoutWaits != nullptr)
            table.withoutWaits[BlockTable::Slot(entries.rows[i].address)] = entries.rows[i].withoutWaits;
    }
}

const BlockTable& BlockTable::For(const TranslationTables& tables) {
    return BuiltFor<BlockTable>(tables,
                                [](BlockTable& table, const TranslationTables& rows) { BuildBlockTable(table, rows); });
}

const BlockTable& BlockTable::Instance() { return For(ActiveTranslation()); }

}  // namespace quillmar
