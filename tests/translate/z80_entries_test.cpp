// The sound program's entries file is user input: a line that is empty, holds
// no hex address, lies past the program or names no decodable instruction is
// dropped with a warning, never read as address 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pellast/z80/z80_translate.h"

namespace {

TEST(Z80Entries, BadLinesAreDroppedWithAWarning) {
    std::vector<uint8_t> image(0x100, 0x00);  // NOPs
    image[0xFF] = 0xC3;                       // JP nn cut off by the image's end
    std::vector<std::string> warnings;
    const std::vector<uint16_t> entries =
        pellast::ParseZ80Entries("0010\n\nzz\n12x\n0100\n00FF\n-4\n  0021  \r\n0011", image, warnings);
    EXPECT_EQ(entries, (std::vector<uint16_t>{0x0010, 0x0021, 0x0011}));
    ASSERT_EQ(warnings.size(), 6u);
    EXPECT_NE(warnings[0].find("line 2"), std::string::npos);
    EXPECT_NE(warnings[3].find("past the sound program"), std::string::npos);
    EXPECT_NE(warnings[4].find("no instruction"), std::string::npos);
}

}  // namespace
