// The frame hash: which changes of the board move it under each switch.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "port/run/frame_hash.h"
#include "tests/port_run/test_set_board.h"

namespace port_test {
namespace {

// Holds FrameHash to a table of small changes to a board, each with a function that makes it and
// the hashes it must move. The first test takes base hashes from a board that has run, then for
// each row applies the change, compares, and applies it again. The changes are XORs, so the second
// application restores the board and the rows stay independent. The other tests compute the
// picture hash a second way and pin down the text of a log line.
struct Change {
    const char* what;
    std::function<void(Machine&)> apply;
    bool game;     // moves the full hash
    bool noZ80;    // moves the --hash-game hash
    bool picture;  // moves the --hash-picture hash
};

TEST(FrameHash, EachSwitchLeavesOutWhatItSays) {
    // Shared RAM is probed on both sides of its rule: even bytes 4 and 4094 count without the Z80,
    // odd bytes 5 and 4095 do not. The picture's edge is probed likewise: 223 * 384 + 5 lies in
    // the last of the 224 lines, while 224 * 384 = 86016 is the first pixel past them.
    const Change changes[] = {
        {"D3", [](Machine& m) { m.m68k.d[3] ^= 1; }, true, true, false},
        {"A7", [](Machine& m) { m.m68k.a[7] ^= 0x100; }, true, true, false},
        {"PC", [](Machine& m) { m.m68k.pc ^= 2; }, true, true, false},
        {"X flag", [](Machine& m) { m.m68k.flagX ^= 1; }, true, true, false},
        {"interrupt mask", [](Machine& m) { m.m68k.interruptMask ^= 4; }, true, true, false},
        {"68000 cycles", [](Machine& m) { m.m68k.cycles ^= 1; }, true, true, false},
        {"work RAM", [](Machine& m) { m.workRam[0x8000] ^= 1; }, true, true, false},
        {"video RAM end", [](Machine& m) { m.videoRam.back() ^= 1; }, true, true, false},
        {"object RAM", [](Machine& m) { m.objectRam[5] ^= 1; }, true, true, false},
        {"shared RAM byte 4", [](Machine& m) { m.sharedRam[4] ^= 1; }, true, true, false},
        {"shared RAM byte 5", [](Machine& m) { m.sharedRam[5] ^= 1; }, true, false, false},
        {"shared RAM byte 4094", [](Machine& m) { m.sharedRam[4094] ^= 1; }, true, true, false},
        {"shared RAM last", [](Machine& m) { m.sharedRam[4095] ^= 1; }, true, false, false},
        {"Z80 RAM", [](Machine& m) { m.z80Ram[100] ^= 1; }, true, false, false},
        {"Z80 A", [](Machine& m) { m.z80.regs[7] ^= 1; }, true, false, false},
        {"Z80 alternate L", [](Machine& m) { m.z80.altRegs[5] ^= 1; }, true, false, false},
        {"Z80 R", [](Machine& m) { m.z80.r ^= 1; }, true, false, false},
        {"Z80 cycles", [](Machine& m) { m.z80.cycles ^= 1; }, true, false, false},
        {"output register", [](Machine& m) { m.outputRegs[5] ^= 1; }, true, true, false},
        {"B register", [](Machine& m) { m.regsB[31] ^= 1; }, true, true, false},
        {"picture", [](Machine& m) { m.frameBuffer[383] ^= 0x10; }, true, true, true},
        {"last picture line", [](Machine& m) { m.frameBuffer[223 * 384 + 5] ^= 1; }, true, true, true},
        {"outside the picture", [](Machine& m) { m.frameBuffer[224 * 384] ^= 1; }, false, false, false},
        {"Z80 interrupt mode", [](Machine& m) { m.z80.im ^= 1; }, false, false, false},
    };
    auto m = NewBoard();
    for (int i = 0; i < 20; ++i) m->RunFrame();
    // The rows work out pixel positions with 384 pixels to a line, so at another width they would
    // no longer hit the places they name.
    ASSERT_EQ(m->lineWidth, 384);
    // No frame runs after this point, so a hash that differs from these can have moved through the
    // row's change alone.
    const uint32_t full = port::FrameHash(*m, false, false);
    const uint32_t noZ80 = port::FrameHash(*m, false, true);
    const uint32_t picture = port::FrameHash(*m, true, false);
    // Once the picture is asked for alone, the switch that leaves out the Z80 makes no difference.
    EXPECT_EQ(port::FrameHash(*m, true, true), picture);
    EXPECT_NE(full, noZ80);
    EXPECT_NE(full, picture);
    for (const Change& c : changes) {
        c.apply(*m);
        // Comparing two truth values tests both directions: a hash that moves when the row says it
        // must not fails just like one that stays put.
        EXPECT_EQ(port::FrameHash(*m, false, false) != full, c.game) << c.what;
        EXPECT_EQ(port::FrameHash(*m, false, true) != noZ80, c.noZ80) << c.what;
        EXPECT_EQ(port::FrameHash(*m, true, false) != picture, c.picture) << c.what;
        EXPECT_EQ(port::FrameHash(*m, true, true) != picture, c.picture) << c.what;
        c.apply(*m);  // each change undoes itself
        // This stops the test at once, since a change left in place would make the rows after it
        // fail for no reason of their own.
        ASSERT_EQ(port::FrameHash(*m, false, false), full) << c.what;
    }
}

// The picture alone is the CRC-32 of its pixels as little-endian words.
TEST(FrameHash, ThePictureAloneIsTheCrcOfItsPixels) {
    auto m = NewBoard();
    // The factor is odd, so the product modulo 2^32 differs for each index, and a skipped or
    // swapped pixel changes the CRC.
    for (uint32_t i = 0; i < m->frameBuffer.size(); ++i) m->frameBuffer[i] = i * 2654435761u;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < 384u * 224u; ++i)
        for (int b = 0; b < 4; ++b) bytes.push_back(uint8_t(m->frameBuffer[i] >> (8 * b)));
    // CRC-32 of the IEEE polynomial, bit by bit, as the reference.
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied exactly when a one is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    EXPECT_EQ(port::FrameHash(*m, true, false), ~crc);
}

TEST(FrameHash, TheLogLineIsFramesAndEightHexDigits) {
    TempDir dir;
    quillmar::OutputFile f;
    ASSERT_TRUE(f.Open(dir.File("log")));
    // The frame is the greatest 64-bit value, which a signed or narrower format would spoil; 0xABC
    // shows the padding to eight digits.
    EXPECT_TRUE(port::WriteHashLine(f, 18446744073709551615ull, 0xABC));
    EXPECT_TRUE(port::WriteHashLine(f, 1, 0xFFFFFFFF));
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(ReadText(dir.File("log")), "18446744073709551615 00000abc\n1 ffffffff\n");
}

}  // namespace
}  // namespace port_test
