// The key file and the test cipher.
#include "core/romset/key_file.h"

#include <gtest/gtest.h>

#include <random>

namespace quillmar {
namespace {

TEST(ParseKeyFile, NeedsTwentyBytesAndWritesNothingBelow) {
    std::vector<uint8_t> key = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x00, 0x04, 0x00, 0x00};
    // 19 bytes already hold both key words and the end, so a refusal here comes from the length
    // alone. The marks 1, 2 and 3 show that nothing was stored before that check.
    key.resize(19, 0xEE);
    RomSet set;
    set.key[0] = 1, set.key[1] = 2, set.cipherEnd = 3;
    EXPECT_FALSE(ParseKeyFile(key, set));
    EXPECT_EQ(set.key[0], 1u);
    EXPECT_EQ(set.key[1], 2u);
    EXPECT_EQ(set.cipherEnd, 3u);
    key.push_back(0xEE);
    ASSERT_TRUE(ParseKeyFile(key, set));
    // The words are read high byte first: 12 34 56 78 becomes 0x12345678, and 00 04 00 00 becomes
    // 0x40000.
    EXPECT_EQ(set.key[0], 0x12345678u);
    EXPECT_EQ(set.key[1], 0x9ABCDEF0u);
    EXPECT_EQ(set.cipherEnd, 0x40000u);
    EXPECT_FALSE(ParseKeyFile({}, set));
}

TEST(TestCipher, IsABijectionOfEveryWordThatDependsOnKeyAndPlace) {
    const uint32_t keys[][2] = {{0, 0}, {0x5A17C3E9, 0x2B8D4F61}, {0xFFFFFFFF, 0xFFFFFFFF}};
    const uint32_t places[] = {0, 1, 15, 16, 37};
    for (const auto& key : keys)
        for (uint32_t place : places) {
            // The word under test is the last one, at index place, and the range ends just after
            // it; the words before it stay 0.
            std::vector<uint16_t> words(place + 1), out(place + 1);
            std::vector<uint8_t> seen(65536, 0);
            for (uint32_t w = 0; w < 65536; ++w) {
                words[place] = uint16_t(w);
                DecipherProgram(words.data(), out.data(), words.size(), key, 0, place + 1, ProgramCipher::Test);
                // 65536 inputs without a collision among 65536 possible outputs reach every output
                // once, which is what makes the cipher reversible.
                ASSERT_EQ(seen[out[place]]++, 0) << "collision at place " << place;
            }
        }
    // Neither a key nor a place gives the identity.
    std::vector<uint16_t> words(64), a(64), b(64);
    for (size_t i = 0; i < words.size(); ++i) words[i] = uint16_t(0x4E71 + i);
    DecipherProgram(words.data(), a.data(), 64, keys[1], 0, 64, ProgramCipher::Test);
    DecipherProgram(words.data(), b.data(), 64, keys[2], 0, 64, ProgramCipher::Test);
    EXPECT_NE(a, words);
    EXPECT_NE(a, b);
}

TEST(TestCipher, EncipherUndoesDecipherInsideTheRangeOnly) {
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        size_t n = random() % 300;
        uint32_t key[2] = {uint32_t(random()), uint32_t(random())};
        // The seed is fixed, so a failure repeats. Start and end go up to 399 while n stays below
        // 300, so the rounds can include ranges that are empty, reversed or past the end of the
        // data; the loop below expects words outside the range unchanged in all of these.
        uint32_t start = uint32_t(random() % 400), end = uint32_t(random() % 400);
        std::vector<uint16_t> plain(n), stored(n), back(n);
        for (uint16_t& w : plain) w = uint16_t(random());
        EncipherProgram(plain.data(), stored.data(), n, key, start, end, ProgramCipher::Test);
        DecipherProgram(stored.data(), back.data(), n, key, start, end, ProgramCipher::Test);
        EXPECT_EQ(back, plain);
        for (size_t i = 0; i < n; ++i) {
            if (i < start || i >= end) {
                ASSERT_EQ(stored[i], plain[i]) << i;
            }
        }
        // In place, as the loader does it.
        DecipherProgram(stored.data(), stored.data(), n, key, start, end, ProgramCipher::Test);
        EXPECT_EQ(stored, plain);
    }
}

TEST(TestCipher, TheBoardCipherIsNotInThisBuild) {
    EXPECT_TRUE(CanDecipher(ProgramCipher::Test));
    // The game profiles name the Board cipher, so a caller has to ask CanDecipher before it relies
    // on deciphering a set.
    EXPECT_FALSE(CanDecipher(ProgramCipher::Board));
}

}  // namespace
}  // namespace quillmar
