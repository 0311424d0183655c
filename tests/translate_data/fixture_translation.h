#pragma once
// The translation a test executable of translated code checks (one per
// executable: the block table is program-wide), and whether it has one.
#include "generated/translation_tables.h"

namespace translate_test {

const quillmar::TranslationTables& FixtureTranslation();
extern const bool kFixtureTranslated;

}  // namespace translate_test
