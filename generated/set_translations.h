#pragma once
// The translation each game program links for its set. Until the translator has
// written generated/<set>/, the build links an empty descriptor under the same
// name, and the game runs on its interpreters.
#include "generated/translation_tables.h"

namespace quillmar {

extern const TranslationTables kTranslation_tolvek;
extern const TranslationTables kTranslation_tolvekb;

}  // namespace quillmar
