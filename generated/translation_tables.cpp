#include "generated/translation_tables.h"

#include "core/base/fatal.h"

namespace quillmar {

namespace {
const TranslationTables* active = &kNoTranslation;
bool fixed = false;
}  // namespace

const TranslationTables& ActiveTranslation() { return *active; }

void SetActiveTranslation(const TranslationTables& tables) {
    if (fixed && &tables != active) {
        FatalError("the translation was changed after its block table was built (install it before the first frame)");
    }
    active = &tables;
}

const TranslationTables& FixActiveTranslation() {
    fixed = true;
    return *active;
}

bool HasTranslatedM68K() { return active->blockEntries.count != 0; }
bool HasTranslatedZ80() { return active->z80BlockEntries.count != 0; }

}  // namespace quillmar
