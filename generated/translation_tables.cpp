/*
 * Keeps one process-wide pointer to the installed descriptor, which must outlive its use; a
 * processor counts as translated when its block-entry count is nonzero.
 */
#include "generated/translation_tables.h"

namespace quillmar {

namespace {
const TranslationTables* active = &kNoTranslation;
}  // namespace

const TranslationTables& ActiveTranslation() { return *active; }

void SetActiveTranslation(const TranslationTables& tables) { active = &tables; }

bool HasTranslatedM68K() { return active->blockEntries.count != 0; }
bool HasTranslatedZ80() { return active->z80BlockEntries.count != 0; }

}  // namespace quillmar
