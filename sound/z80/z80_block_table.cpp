#include "sound/z80/z80_block_table.h"

#include "generated/built_tables.h"

namespace quillmar {

void BuildZ80BlockTable(const TranslationTables& tables, Z80BlockTable& table) {
    const TableSpan<Z80BlockEntry>& entries = tables.z80BlockEntries;
    for (uint64_t k = 0; k < entries.count; ++k) table.routines[entries.rows[k].address] = entries.rows[k].routine;
    const TableSpan<Z80BlockRange>& ranges = tables.z80BlockRanges;
    for (uint64_t k = 0; k < ranges.count; ++k)
        for (uint32_t a = ranges.rows[k].start; a < ranges.rows[k].end; ++a) table.inside[a] = 1;
}

const Z80BlockTable& Z80BlockTable::For(const TranslationTables& tables) {
    return BuiltFor<Z80BlockTable>(
        tables, [](Z80BlockTable& table, const TranslationTables& rows) { BuildZ80BlockTable(rows, table); });
}

const Z80BlockTable& Z80BlockTable::Instance() { return For(ActiveTranslation()); }

}  // namespace quillmar
