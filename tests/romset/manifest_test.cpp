// Manifest lists and the set profiles built into the programs.
#include <gtest/gtest.h>

#include "core/romset/set_profile.h"
#include "tests/testset/test_set.h"

namespace quillmar {
namespace {

// "name:crc" with a non-empty name free of blanks and colons, and exactly eight
// lower-case hexadecimal digits.
bool IsManifestItem(const std::string& item) {
    size_t colon = item.find(':');
    // The test for a missing colon must come before the subtraction, which would mean nothing with
    // npos. A second colon is refused too, since it falls among the eight characters that must be
    // digits.
    if (colon == 0 || colon == std::string::npos || item.size() - colon - 1 != 8) return false;
    for (size_t i = 0; i < colon; ++i)
        if (item[i] == ' ' || item[i] == '\t') return false;
    for (size_t i = colon + 1; i < item.size(); ++i)
        if (!((item[i] >= '0' && item[i] <= '9') || (item[i] >= 'a' && item[i] <= 'f'))) return false;
    return true;
}

// The parser is lenient: a CRC that is missing, not hexadecimal, longer than eight digits or
// followed by another colon becomes 0, and the entry is kept. So 0 does not tell an absent CRC
// from a bad one.
TEST(ParseFileList, SplitsWordsIntoNamesAndCrcs) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, uint32_t>> entries;
    } cases[] = {
        {"", {}},
        {"   \t\n ", {}},
        {"a.bin:0123abcd", {{"a.bin", 0x0123abcd}}},
        {"  a:1 \t b:FFFFFFFF\nc  ", {{"a", 1}, {"b", 0xFFFFFFFF}, {"c", 0}}},
        {"x:notahex y: z:123456789", {{"x", 0}, {"y", 0}, {"z", 0}}},
        {"name:with:colons", {{"name", 0}}},
        {":beef", {{"", 0xbeef}}},
    };
    for (const Case& c : cases) {
        std::vector<ManifestEntry> got = ParseFileList(c.text);
        // This has to stop the test on a mismatch, because the loop below indexes the expected
        // entries by the parsed count.
        ASSERT_EQ(got.size(), c.entries.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.entries[i].first) << c.text;
            EXPECT_EQ(got[i].crc, c.entries[i].second) << c.text;
        }
    }
}

TEST(RomManifest, TakesTheListsNamesAndGraphicsStart) {
    // The word starting with @ gives the graphics start in hexadecimal and is not a file, so five
    // words make four entries. Without such a word the start is 0.
    RomManifest m("p1:1 p2:2", "@200000 g1:3 g2:4 g3 g4", "z", "q", "k.key:5", "set", "parent");
    EXPECT_EQ(m.program.size(), 2u);
    EXPECT_EQ(m.graphicsStart, 0x200000u);
    ASSERT_EQ(m.graphics.size(), 4u);
    EXPECT_EQ(m.graphics[0].name, "g1");
    EXPECT_EQ(m.key[0].crc, 5u);
    EXPECT_EQ(m.setName, "set");
    EXPECT_EQ(m.parentName, "parent");
    EXPECT_EQ(RomManifest("", "g1 g2", "", "", "", "s", "").graphicsStart, 0u);
}

// Every list item a name and eight lower-case hex digits, in the counts the
// game programs carry, the key named after the set.
void ExpectWellFormed(const SetProfile& p, size_t programCount, size_t graphicsCount) {
    const char* lists[] = {p.programList, p.graphicsList, p.z80List, p.qsoundList, p.keyList};
    for (const char* list : lists) {
        std::string text = list;
        size_t words = 0;
        // The split is at single spaces, stricter than ParseFileList: two spaces in a row give an
        // empty item, which IsManifestItem refuses.
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            EXPECT_TRUE(IsManifestItem(text.substr(at, end - at))) << p.setName << ": " << text.substr(at, end - at);
            ++words;
            at = end + 1;
        }
        EXPECT_GT(words, 0u) << p.setName;
    }
    RomManifest m = ManifestFromProfile(p);
    EXPECT_EQ(m.program.size(), programCount) << p.setName;
    EXPECT_EQ(m.graphics.size(), graphicsCount) << p.setName;
    EXPECT_EQ(m.z80.size(), 2u) << p.setName;
    EXPECT_EQ(m.qsound.size(), 2u) << p.setName;
    // The size is asserted, not just expected, because key[0] is read next.
    ASSERT_EQ(m.key.size(), 1u) << p.setName;
    EXPECT_EQ(m.key[0].name, std::string(p.setName) + ".key");
    EXPECT_EQ(m.key[0].name, p.keyFile);
    EXPECT_EQ(m.graphicsStart, 0u);
    // ParseFileList turns an unreadable CRC into 0, so a value other than 0 shows that the parser
    // took the digits in.
    for (const auto* list : {&m.program, &m.graphics, &m.z80, &m.qsound, &m.key})
        for (const ManifestEntry& e : *list) EXPECT_NE(e.crc, 0u) << e.name;
    EXPECT_EQ(m.setName, p.setName);
    EXPECT_EQ(m.parentName, p.parentName);
    EXPECT_EQ(m.cipher, p.cipher);
    EXPECT_EQ(std::string(p.launcherSection), std::string("game.") + p.setName);
    EXPECT_NE(p.translation, nullptr);
}

TEST(SetProfile, GameProfilesAreWellFormed) {
    ExpectWellFormed(TolvekProfile(), 6, 8);
    ExpectWellFormed(TolvekbProfile(), 6, 8);
    for (const SetProfile* p : {&TolvekProfile(), &TolvekbProfile()}) {
        // A game set is its own parent, so both names are equal; the test set further down must
        // name a different one.
        EXPECT_STREQ(p->parentName, p->setName);
        EXPECT_EQ(p->cipher, ProgramCipher::Board);
        EXPECT_TRUE(p->placeholderLists);  // the lists stand in for the sets' own
        EXPECT_EQ(std::string(p->launcherName), std::string(p->setName) + "-launcher");
        EXPECT_EQ(std::string(p->startMessage), "\n\nStart the game with its launcher (" +
                                                    std::string(p->launcherName) + "), which passes it your ROM set.");
    }
    EXPECT_STREQ(TolvekProfile().setName, "tolvek");
    EXPECT_STREQ(TolvekbProfile().setName, "tolvekb");
    // The two sets differ in the program and key files only.
    EXPECT_STRNE(TolvekProfile().programList, TolvekbProfile().programList);
    // The key list has to differ along with the program list, as each key file is named after its
    // own set.
    EXPECT_STRNE(TolvekProfile().keyList, TolvekbProfile().keyList);
    EXPECT_STREQ(TolvekProfile().graphicsList, TolvekbProfile().graphicsList);
}

// The test set carries two program files instead of the games' six and uses the cipher that this
// build can undo, so it can be deciphered here while the game sets cannot.
TEST(SetProfile, TestProfileIsWellFormedAndOwnsItsSoundIdentification) {
    const SetProfile& p = TestSetProfile();
    ExpectWellFormed(p, 2, 8);
    EXPECT_EQ(p.cipher, ProgramCipher::Test);
    EXPECT_STRNE(p.parentName, p.setName);
    // The pointer is asserted first because building a string from null is undefined.
    ASSERT_NE(p.soundProgramId, nullptr);
    EXPECT_EQ(std::string(p.soundProgramId).size(), 29u);
}

}  // namespace
}  // namespace quillmar
