#pragma once
// The run loop's index of translated code: one routine pointer and one
// inside-a-block byte per even 68000 address below the highest block end, so a
// dispatch is one bound test and one load.
#include <cstdint>
#include <vector>

#include "generated/translation_tables.h"

namespace quillmar {

struct BlockTable {
    static constexpr uint32_t kStep = 2;  // instructions start at even addresses

    std::vector<TranslatedRoutine> routines;  // index pc / 2; null where no block starts
    // The same with each routine's copy for a board without wait states where
    // it has one: what a run at waitStates 0 enters.
    std::vector<TranslatedRoutine> withoutWaits;
    std::vector<uint8_t> inside;  // 1 where pc lies in [start, end) of any block
    // 1 where inside a block and not where one starts: a slice never ends there.
    std::vector<uint8_t> midBlock;
    uint32_t limit = 0;  // every lookup needs pc < limit and pc even

    // The table of a translation, built on its first use and kept for the
    // program's life.
    static const BlockTable& For(const TranslationTables& tables);
    // The active translation's: what the run loop uses, so each board runs
    // with the translation installed for it (several boards in one program,
    // as the benchmarks and the tests run them, each install theirs first).
    static const BlockTable& Instance();

    static uint32_t Slot(uint32_t pc) { return pc >> 1; }
    bool Covers(uint32_t pc) const { return pc < limit && (pc & 1) == 0; }
    TranslatedRoutine RoutineAt(uint32_t pc) const { return Covers(pc) ? routines[Slot(pc)] : nullptr; }
    bool IsInside(uint32_t pc) const { return Covers(pc) && inside[Slot(pc)] != 0; }
    bool IsMidBlock(uint32_t pc) const { return Covers(pc) && midBlock[Slot(pc)] != 0; }
    // The routines a run enters: the wait-state setting does not change inside one.
    const TranslatedRoutine* RoutinesFor(uint32_t waitStates) const {
        return waitStates != 0 ? routines.data() : withoutWaits.data();
    }
};

// Fills an empty table from a translation's 68000 rows.
void BuildBlockTable(BlockTable& table, const TranslationTables& tables);

}  // namespace quillmar
