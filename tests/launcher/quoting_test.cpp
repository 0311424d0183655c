/*
 * Checks that arguments quoted for a Windows command line are read back unchanged. A fixed table
 * pins the exact text QuoteArgument returns. Random lists then go through JoinCommandLine and
 * SplitWindowsCommandLine and must come back equal. The splitter acts as the judge there, so the
 * last test checks it alone.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "launcher/core/command_line.h"
#include "windows_command_line.h"

namespace launcher {
namespace {

using launcher_test::SplitWindowsCommandLine;

TEST(QuoteArgument, CasesOfTheQuotingRule) {
    struct Case {
        std::wstring argument;
        std::wstring quoted;
    };
    const Case cases[] = {
        {L"", L"\"\""},
        {L"native", L"\"native\""},
        {L"C:\\Jogos\\roms\\tolvek.zip", L"\"C:\\Jogos\\roms\\tolvek.zip\""},
        {L"C:\\roms\\", L"\"C:\\roms\\\\\""},
        {L"a\"b", L"\"a\\\"b\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
        {L"\\\\server\\share", L"\"\\\\server\\share\""},
        {L"two words", L"\"two words\""},
        {L"\"", L"\"\\\"\""},
        {L"\\\\", L"\"\\\\\\\\\""},
        {L"Jo\u00E3o \u00C1rea", L"\"Jo\u00E3o \u00C1rea\""},
    };
    for (const Case& c : cases) EXPECT_EQ(QuoteArgument(c.argument), c.quoted);
}

// Any list of arguments survives the trip through one command line.
TEST(QuoteArgument, RandomArgumentsSplitBackExactly) {
    // Backslash and quote are listed twice, 4 entries of 15, so runs of backslashes before a quote
    // come up often.
    const std::vector<wchar_t> alphabet = {L'\\', L'\\', L'"',      L'"',      L' ',      L'\t', L'a', L'Z',
                                           L'-',  L':',  L'\u00E7', L'\u00E3', L'\u65E5', L'/',  L'.'};
    std::mt19937 random(20260826);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    // Length 0 is allowed, so empty arguments are tried too.
    std::uniform_int_distribution<int> length(0, 16);
    std::uniform_int_distribution<int> count(1, 5);
    for (int round = 0; round < 4000; ++round) {
        // The program name is split without escapes, so a quote inside it would end it early; it
        // stays fixed while the rest varies.
        std::vector<std::wstring> arguments = {L"C:\\Pasta com espa\u00E7o\\tolvek-game.exe"};
        for (int n = count(random); n > 0; --n) {
            std::wstring argument;
            for (int k = length(random); k > 0; --k) argument += alphabet[pick(random)];
            arguments.push_back(argument);
        }
        const std::wstring line = JoinCommandLine(arguments);
        ASSERT_EQ(SplitWindowsCommandLine(line), arguments) << "round " << round;
    }
}

TEST(QuoteArgument, ReferenceSplitterFollowsTheRules) {
    // The splitter itself, on hand-written lines, so a fault in it cannot hide one in the quoting.
    using V = std::vector<std::wstring>;
    EXPECT_EQ(SplitWindowsCommandLine(L"p a  b\tc"), (V{L"p", L"a", L"b", L"c"}));
    EXPECT_EQ(SplitWindowsCommandLine(L"\"C:\\x y\\p.exe\" \"a b\""), (V{L"C:\\x y\\p.exe", L"a b"}));
    EXPECT_EQ(SplitWindowsCommandLine(L"p a\\\\\\\"b"), (V{L"p", L"a\\\"b"}));
    // Two backslashes give one and leave the quote to open quoting, so the blank after b stays in
    // the argument.
    EXPECT_EQ(SplitWindowsCommandLine(L"p a\\\\\"b c\""), (V{L"p", L"a\\b c"}));
    EXPECT_EQ(SplitWindowsCommandLine(L"p a\\b"), (V{L"p", L"a\\b"}));
    EXPECT_EQ(SplitWindowsCommandLine(L"p \"\""), (V{L"p", L""}));
}

}  // namespace
}  // namespace launcher
