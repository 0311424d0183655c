/*
 * Turns a translation's block entries and ranges into a lookup table, reached by naming the
 * translation or by asking for the active one.
 */
#include "sound/z80/z80_block_table.h"

#include "generated/block_index.h"
#include "generated/built_tables.h"

namespace quillmar {

void BuildBlockTable(Z80BlockTable& table, const TranslationTables& tables) {
    MarkBlocks(table, tables.z80BlockEntries, tables.z80BlockRanges);
}

const Z80BlockTable& Z80BlockTable::For(const TranslationTables& tables) {
    return BuiltFor<Z80BlockTable>(
        tables, [](Z80BlockTable& table, const TranslationTables& rows) { BuildBlockTable(table, rows); });
}

// Looks up the active translation on every call.
const Z80BlockTable& Z80BlockTable::Instance() { return For(ActiveTranslation()); }

}  // namespace quillmar
