// Until the translator writes one, a test checks the interpreter against
// itself: the run loop's Native mode falls back to it where no block exists.
#include "tests/translate_data/fixture_translation.h"

namespace translate_test {

const quillmar::TranslationTables& FixtureTranslation() { return quillmar::kNoTranslation; }
const bool kFixtureTranslated = false;

}  // namespace translate_test
