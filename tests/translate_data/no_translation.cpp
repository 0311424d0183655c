// Until the translator writes one, the harness checks the interpreter against
// itself: the run loop's Native mode falls back to it where no block exists.
#include "tests/translate_data/random_blocks_translation.h"

namespace translate_test {

const quillmar::TranslationTables& RandomBlocksTranslation() { return quillmar::kNoTranslation; }
const bool kRandomBlocksTranslated = false;

}  // namespace translate_test
