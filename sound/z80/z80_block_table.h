#pragma once
// Where translated sound routines start and which addresses lie inside
// translated blocks: two flat arrays indexed by Z80 address, so every step of
// the run loop is a plain lookup.
#include <cstdint>

#include "generated/translation_tables.h"

namespace quillmar {

struct Z80BlockTable {
    static constexpr uint32_t kStep = 1;  // an instruction may start at any address

    SoundRoutine routines[0x10000];  // the routine whose block starts here, else null
    uint8_t inside[0x10000];         // 1 inside some block's [start, end)

    // The table of a translation, built on its first use and kept until exit.
    static const Z80BlockTable& For(const TranslationTables& tables);
    // The active translation's: what the run loop uses.
    static const Z80BlockTable& Instance();

    static uint32_t Slot(uint32_t address) { return address; }
    SoundRoutine RoutineAt(uint16_t address) const { return routines[address]; }
    bool IsInside(uint16_t address) const { return inside[address] != 0; }
};
static_assert(sizeof(Z80BlockTable) == 0x90000);

// Fills a zeroed table from a translation's Z80 rows.
void BuildBlockTable(Z80BlockTable& table, const TranslationTables& tables);

}  // namespace quillmar
