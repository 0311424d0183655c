// The translation of a program of random words: pellast took it whole (the
// build compiled every routine it wrote), with a block for most entries and
// the undefined encodings left to the interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/files.h"
#include "generated/translation_tables.h"

namespace quillmar {
extern const TranslationTables kTranslation_random_image;
}

TEST(RandomImage, TranslatedWholeWithUndefinedEncodingsInterpreted) {
    EXPECT_GT(quillmar::kTranslation_random_image.blockEntries.count, 500u);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(quillmar::ReadFile(RANDOM_IMAGE_LISTING, bytes));
    const std::string listing(bytes.begin(), bytes.end());
    const std::string key = "# instructions left to the interpreter: ";
    const size_t at = listing.find(key);
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::stoul(listing.substr(at + key.size())), 100u);
}
