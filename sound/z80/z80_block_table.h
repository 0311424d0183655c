#pragma once
// Where translated sound routines start and which addresses lie inside
// translated blocks: two flat arrays indexed by Z80 address, so every step of
// the run loop is a plain lookup.
#include <cstdint>

#include "generated/translation_tables.h"

namespace quillmar {

struct Z80BlockTable {
    SoundRoutine routines[0x10000];  // the routine whose block starts here, else null
    uint8_t inside[0x10000];         // 1 inside some block's [start, end)

    // The table of a translation, built on its first use and kept until exit.
    static const Z80BlockTable& For(const TranslationTables& tables);
    // The active translation's: what the run loop uses.
    static const Z80BlockTable& Instance();
};
static_assert(sizeof(Z80BlockTable) == 0x90000);

// Fills a zeroed table from the Z80 spans of a descriptor.
void BuildZ80BlockTable(const TranslationTables& tables, Z80BlockTable& table);

}  // namespace quillmar
