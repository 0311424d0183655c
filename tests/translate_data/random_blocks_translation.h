#pragma once
// The translation the random-block harness checks, and whether it has one.
#include "generated/translation_tables.h"

namespace translate_test {

const quillmar::TranslationTables& RandomBlocksTranslation();
extern const bool kRandomBlocksTranslated;

}  // namespace translate_test
