// The edge cases of translated data operations, one row each: a routine of
// edge_cases.s, the state it starts from, and what must hold after it, under
// the interpreter and under translated code. Cycle counts are those of the
// routine and its RTS (16) at wait state 0.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "edge_cases_symbols.h"
#include "tests/translate_data/fixture_translation.h"
#include "tests/translate_data/routine_runner.h"

namespace translate_test {
namespace {

using quillmar::M68KContext;
using quillmar::RunMode;
namespace sym = edge_cases;

// Runs small 68000 routines from known states and checks what they leave behind. Cases() builds
// the table: each row's prepare callback sets registers, flags and work RAM, RunRoutine runs the
// routine until the sentinel or fault address is fetched, and the row's check callback reads the
// Outcome. The EdgeCases fixture first installs the translation and loads the image, with a second
// copy for opcode fetches that differs at one table. One test checks the rows against fixed
// values, another compares execution modes with each other, and the last pins the exact time of a
// TRAP. The stack starts at kStack, inside work RAM, so checks can read stacked values back.
constexpr uint32_t kStack = 0xFFF000;

// One row of the table. The callbacks are std::function rather than plain pointers because the
// MULS rows capture their source value. Rows ending in a fault stop before any RTS, so their
// cycles cover the instruction and its exception only.
struct EdgeCase {
    const char* name;
    uint32_t entry;
    std::function<void(M68KContext&, uint8_t* work)> prepare;
    std::function<void(const Outcome&)> check;
    int64_t cycles = -1;  // of the routine with its RTS at wait state 0; -1: not checked
};

// The arguments run X N Z V C, the order in which Flags prints them, so a row's starting flags and
// its expected string can be read side by side.
void SetFlags(M68KContext& c, int x, int n, int z, int v, int cf) {
    c.flagX = uint8_t(x);
    c.flagN = uint8_t(n);
    c.flagZ = uint8_t(z);
    c.flagV = uint8_t(v);
    c.flagC = uint8_t(cf);
}

// Flags in the order X N Z V C, as the 68000 prints them.
std::string Flags(const Snapshot& s) {
    // Snapshot keeps C at index 0 and X at index 4, so the string is built from the top index
    // down: with only X and C set the array is 1,0,0,0,1 and the text "10001".
    return std::to_string(s.flags[4]) + std::to_string(s.flags[3]) + std::to_string(s.flags[2]) +
           std::to_string(s.flags[1]) + std::to_string(s.flags[0]);
}

// Work RAM is addressed by its low 16 bits, so rows can use full bus addresses: 0xFF2000 reads
// work[0x2000]. The vector must hold 64 KB for this to stay in bounds.
uint32_t Byte(const std::vector<uint8_t>& work, uint32_t at) { return work[at & 0xFFFF]; }
uint32_t Long(const std::vector<uint8_t>& work, uint32_t at) {
    // Big-endian, as the 68000 stores a long. Going through Byte masks each address on its own, so
    // a long at the end of work RAM wraps to its start instead of running past the vector.
    return Byte(work, at) << 24 | Byte(work, at + 1) << 16 | Byte(work, at + 2) << 8 | Byte(work, at + 3);
}
void PutByte(uint8_t* work, uint32_t at, uint8_t v) { work[at & 0xFFFF] = v; }

// Builds the table afresh on each call; both table tests walk it in order. A row's name becomes
// its trace label, so a failure can be told from its neighbours.
std::vector<EdgeCase> Cases() {
    std::vector<EdgeCase> t;
    auto none = [](M68KContext&, uint8_t*) {};
    // The four starting bytes all differ, so a write of the wrong width shows: only 0xDD may
    // become 0x12.
    t.push_back({"MOVE.B writes bits 0-7 only", sym::MoveByte, [](M68KContext& c, uint8_t*) { c.d[0] = 0xAABBCCDD; },
                 [](const Outcome& o) { EXPECT_EQ(o.state.d[0], 0xAABBCC12u); }, 8 + 16});
    t.push_back({"MOVE.W writes bits 0-15 only", sym::MoveWord, [](M68KContext& c, uint8_t*) { c.d[0] = 0xAABBCCDD; },
                 [](const Outcome& o) { EXPECT_EQ(o.state.d[0], 0xAABB0012u); }, 8 + 16});
    // N, Z, V and C start opposite to their expected values and X starts set, so the result 11000
    // proves four flags written and one left alone.
    t.push_back({"MOVEQ #-1 sets all 32 bits, N, and keeps X", sym::MoveqMinusOne,
                 [](M68KContext& c, uint8_t*) { SetFlags(c, 1, 0, 1, 1, 1); },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.d[0], 0xFFFFFFFFu);
                     EXPECT_EQ(Flags(o.state), "11000");
                 },
                 4 + 16});
    t.push_back({"MOVEA.W sign-extends and keeps every flag", sym::MoveaWord,
                 [](M68KContext& c, uint8_t*) { SetFlags(c, 1, 1, 1, 1, 1); },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.a[0], 0xFFFF8000u);
                     EXPECT_EQ(Flags(o.state), "11111");
                 },
                 8 + 16});
    // The carry out of bit 15 must reach bit 16: 0x0000FFFF becomes 0x00010000, where an add
    // confined to the low word would leave 0. The flags start as a mixed pattern, so setting or
    // clearing them all would show.
    t.push_back({"ADDQ.W to An works on 32 bits and keeps the flags", sym::AddqAddress,
                 [](M68KContext& c, uint8_t*) {
                     c.a[0] = 0x0000FFFF;
                     SetFlags(c, 0, 1, 0, 1, 0);
                 },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.a[0], 0x00010000u);
                     EXPECT_EQ(Flags(o.state), "01010");
                 },
                 8 + 16});
    // Z comes out set only if the word 0x8000 is widened to 0xFFFF8000 before the compare;
    // zero-extended, it would differ from A0.
    t.push_back({"CMPA.W compares the sign-extended source", sym::CmpaWord,
                 [](M68KContext& c, uint8_t*) { c.a[0] = 0xFFFF8000; },
                 [](const Outcome& o) { EXPECT_EQ(o.state.flags[2], 1); }, 10 + 16});
    // The words in memory are 0xFFFE and 0x0002, one negative and one positive, so D0 must gain a
    // high half of ones and D1 one of zeros. A1 moves on by two words, 4 bytes.
    t.push_back({"MOVEM.W (A1)+ sign-extends into data registers", sym::MovemWordPostincrement,
                 [](M68KContext& c, uint8_t* w) {
                     c.a[1] = 0xFF2000;
                     PutByte(w, 0xFF2000, 0xFF);
                     PutByte(w, 0xFF2001, 0xFE);
                     PutByte(w, 0xFF2002, 0x00);
                     PutByte(w, 0xFF2003, 0x02);
                 },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.d[0], 0xFFFFFFFEu);
                     EXPECT_EQ(o.state.d[1], 0x00000002u);
                     EXPECT_EQ(o.state.a[1], 0xFF2004u);
                 },
                 12 + 8 + 16});
    // Fifteen longs take 60 bytes. With the return address at 0xFFEFFC, A6 lands at 0xFFEFF8 and
    // D0 at 0xFFEFC0; the routine leaves the lowered A7 at 0xFF8000 for the check to read.
    t.push_back({"MOVEM.L D0-D7/A0-A6,-(A7): A6 highest, D0 lowest; (A7)+ restores", sym::MovemSaveRestore,
                 [](M68KContext& c, uint8_t*) {
                     // Every register gets a value of its own, so two registers saved in swapped
                     // order cannot pass unnoticed.
                     for (int i = 0; i < 8; ++i) c.d[i] = 0x11111111u * uint32_t(i + 1);
                     for (int i = 0; i < 7; ++i) c.a[i] = 0xFF3000u + 0x10u * uint32_t(i);
                 },
                 [](const Outcome& o) {
                     const uint32_t top = kStack - 4;  // below the return address
                     EXPECT_EQ(Long(o.work, 0xFF8000), top - 60);
                     EXPECT_EQ(Long(o.work, top - 4), 0xFF3060u);     // A6
                     EXPECT_EQ(Long(o.work, top - 60), 0x11111111u);  // D0
                     EXPECT_EQ(o.state.d[0], 0x11111111u);
                     EXPECT_EQ(o.state.a[6], 0xFF3060u);
                     EXPECT_EQ(o.state.a[7], kStack);
                 },
                 128 + 20 + 4 + 4 + 132 + 16});
    // SetUp flips the table's bytes in the opcode image only, so the same address gives 0x34 ^
    // 0xA5 = 0x91 through the PC and 0x34 through An. Reading the wrong image swaps the two.
    t.push_back({"a PC-relative byte comes from program space, through An from data space", sym::ProgramSpaceByte, none,
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.d[0] & 0xFF, 0x34u ^ 0xA5u);  // the opcode image differs there
                     EXPECT_EQ(o.state.d[1] & 0xFF, 0x34u);
                 }});
    // 33 modulo 32 is bit 1, the one clear bit of 0xFFFFFFFD, so Z is set only when the number is
    // reduced correctly.
    t.push_back({"BTST Dn,Dn takes the bit number modulo 32", sym::BtstRegister,
                 [](M68KContext& c, uint8_t*) {
                     c.d[1] = 33;
                     c.d[0] = 0xFFFFFFFD;
                 },
                 [](const Outcome& o) { EXPECT_EQ(o.state.flags[2], 1); }, 6 + 16});
    // Memory operands are one byte wide, so 9 selects bit 1, the one clear bit of 0xFD. Reduced
    // modulo 32, it would name a bit the byte does not have.
    t.push_back({"BTST Dn,(An) takes the bit number modulo 8", sym::BtstMemory,
                 [](M68KContext& c, uint8_t* w) {
                     c.d[1] = 9;
                     c.a[0] = 0xFF2000;
                     PutByte(w, 0xFF2000, 0xFD);
                 },
                 [](const Outcome& o) { EXPECT_EQ(o.state.flags[2], 1); }, 8 + 16});
    // 0x18 shifted right by 4 leaves 1, and the last bit out is bit 3, a one, so C and X are set.
    // N, Z and V start set and must be cleared. A shift takes 6 cycles plus 2 for each position:
    // 14.
    t.push_back({"LSR.B #4 of 0x18", sym::LsrByte,
                 [](M68KContext& c, uint8_t*) {
                     c.d[0] = 0x18;
                     SetFlags(c, 0, 1, 1, 1, 0);
                 },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.d[0], 0x01u);
                     EXPECT_EQ(Flags(o.state), "10001");
                 },
                 14 + 16});
    // 0x2001 shifted left by 3 is 0x10008, cut to 0x0008. The last bit out is the old bit 13, a
    // one, which C and X both take.
    t.push_back({"LSL.W #3 of 0x2001", sym::LslWord, [](M68KContext& c, uint8_t*) { c.d[0] = 0x2001; },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.d[0], 0x0008u);
                     EXPECT_EQ(Flags(o.state), "10001");
                 },
                 12 + 16});
    // MULS takes 38 cycles plus 2 for each change between neighbouring bits of the source with a 0
    // appended below. 0xFFFF has one change (40), 0x5555 has sixteen (70) and 0 has none (38).
    for (auto [source, time] : {std::pair<uint32_t, int>{0xFFFF, 40}, {0x5555, 70}, {0, 38}}) {
        t.push_back({"MULS time by its source", sym::Muls,
                     [source](M68KContext& c, uint8_t*) {
                         c.d[0] = 2;
                         c.d[1] = source;
                     },
                     [source](const Outcome& o) { EXPECT_EQ(o.state.d[0], uint32_t(2 * int32_t(int16_t(source)))); },
                     time + 16});
    }
    // Both pointers start one byte past their operand because of the predecrement. 0x00 minus 0x01
    // borrows and gives decimal 99. Z starts set because SBCD can only clear it, on a nonzero
    // result; X starts clear because it is subtracted as well.
    t.push_back({"SBCD -(A2),-(A3) of 0x01 from 0x00", sym::SbcdMemory,
                 [](M68KContext& c, uint8_t* w) {
                     c.a[2] = 0xFF2001;
                     c.a[3] = 0xFF2101;
                     PutByte(w, 0xFF2000, 0x01);
                     PutByte(w, 0xFF2100, 0x00);
                     SetFlags(c, 0, 0, 1, 0, 0);
                 },
                 [](const Outcome& o) {
                     EXPECT_EQ(Byte(o.work, 0xFF2100), 0x99u);
                     EXPECT_EQ(o.state.flags[0], 1);
                     EXPECT_EQ(o.state.flags[4], 1);
                     EXPECT_EQ(o.state.flags[2], 0);
                 },
                 18 + 16});
    // X is the one flag that neither MOVE nor CLR touches, so it must still carry the ADDQ's
    // result after both, while CLR decides the rest: Z set, N, V and C clear.
    t.push_back({"ADDQ's X survives MOVE and CLR; the flags are CLR's", sym::AddqMoveClr,
                 [](M68KContext& c, uint8_t* w) {
                     c.a[4] = 0xFF2200;
                     PutByte(w, 0xFF2200, 0xFF);
                 },
                 [](const Outcome& o) {
                     EXPECT_EQ(Flags(o.state), "10100");
                     EXPECT_EQ(Byte(o.work, 0xFF2200), 0u);
                     EXPECT_EQ(Byte(o.work, 0xFF2202), 0x84u);
                 }});
    // substr(1) drops X, which the moves do not write and this row does not prepare. N is set
    // because the second move's word, 0x8000, is negative.
    t.push_back({"the flags after two moves are the second's", sym::MoveThenIndexedMove,
                 [](M68KContext& c, uint8_t* w) {
                     c.a[5] = 0xFF2300;
                     PutByte(w, 0xFF2301, 0x00);
                 },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.d[0] & 0xFFFF, 0x8000u);
                     EXPECT_EQ(Flags(o.state).substr(1), "1000");
                 }});
    // A read of the I/O window would be logged too, so a single entry proves there was none.
    // ASSERT_EQ guards the indexing below; it returns from this lambda only, so the test carries
    // on to the next row.
    t.push_back({"CLR.B of an I/O address writes 0 once and reads nothing", sym::ClrIo, none, [](const Outcome& o) {
                     ASSERT_EQ(o.log.size(), 1u);
                     EXPECT_EQ(o.log[0].kind, 'w');
                     EXPECT_EQ(o.log[0].address, 0x800020u);
                     EXPECT_EQ(o.log[0].value, 0u);
                 }});
    // 0xFFFF + 1 gives a zero word and sets X and C. Comparing 5 with 5 then clears C but leaves
    // X, hence 10100; flags left over from the ADD would read 10101.
    t.push_back({"ADD's X, the compare's N Z V C after ADD, CMP, BEQ", sym::AddCmpBeq,
                 [](M68KContext& c, uint8_t*) {
                     c.d[0] = 0xFFFF;
                     c.d[1] = 1;
                     c.d[2] = 5;
                     c.d[3] = 5;
                 },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.d[0] & 0xFFFF, 0u);
                     EXPECT_EQ(Flags(o.state), "10100");
                 },
                 4 + 4 + 10 + 16});
    // Z is set beforehand so that the condition holds and the byte written is 0xFF rather than 0.
    t.push_back({"SEQ to an I/O address writes without reading", sym::SeqIo,
                 [](M68KContext& c, uint8_t*) { SetFlags(c, 0, 0, 1, 0, 0); },
                 [](const Outcome& o) {
                     ASSERT_EQ(o.log.size(), 1u);
                     EXPECT_EQ(o.log[0].kind, 'w');
                     EXPECT_EQ(o.log[0].value, 0xFFu);
                 }});
    // Only the low word is counted: 0x0000 goes to 0xFFFF, which ends the loop, and the high word
    // 0x1234 must survive. The 14 cycles are those of a count that has run out.
    t.push_back({"DBF with the low word 0 ends the loop", sym::DbfLowWordZero,
                 [](M68KContext& c, uint8_t*) { c.d[0] = 0x12340000; },
                 [](const Outcome& o) { EXPECT_EQ(o.state.d[0], 0x1234FFFFu); }, 14 + 4 + 16});
    // A register count is taken modulo 64, not 32: 40 pushes out all 32 bits, while 40 modulo 32
    // would leave 0xFFFFFF00. The time follows the count as well, 8 + 2 * 40.
    t.push_back({"LSL.L by a register count of 40", sym::LslLongByRegister,
                 [](M68KContext& c, uint8_t*) {
                     c.d[0] = 0xFFFFFFFF;
                     c.d[1] = 40;
                 },
                 [](const Outcome& o) { EXPECT_EQ(o.state.d[0], 0u); }, 8 + 80 + 16});
    // 65 modulo 64 is 1, so 0x4001 becomes 0x8002, and only one position is charged: 6 + 2 = 8
    // cycles.
    t.push_back({"a register count of 65 shifts once", sym::LslWordByRegister,
                 [](M68KContext& c, uint8_t*) {
                     c.d[0] = 0x4001;
                     c.d[1] = 65;
                 },
                 [](const Outcome& o) { EXPECT_EQ(o.state.d[0], 0x8002u); }, 8 + 16});
    t.push_back({"MOVEM.L D0-D3,-(A7): D0 lowest, D3 highest", sym::MovemLongFour,
                 [](M68KContext& c, uint8_t*) {
                     for (int i = 0; i < 4; ++i) c.d[i] = 0xD0u + uint32_t(i);
                 },
                 [](const Outcome& o) {
                     EXPECT_EQ(Long(o.work, 0xFF8000), 0xD0u);
                     EXPECT_EQ(Long(o.work, 0xFF8004), 0xD3u);
                 },
                 40 + 28 + 32 + 44 + 16});
    // Interrupt mask and supervisor state are checked too, since the CCR is only the low byte of
    // the status register and the rest of it must not change.
    t.push_back({"ANDI #$EF,CCR clears X only", sym::AndiCcr,
                 [](M68KContext& c, uint8_t*) { SetFlags(c, 1, 1, 1, 1, 1); },
                 [](const Outcome& o) {
                     EXPECT_EQ(Flags(o.state), "01111");
                     EXPECT_EQ(o.state.mask, 7);
                     EXPECT_EQ(o.state.supervisor, 1);
                 },
                 20 + 16});
    // The divisor is a word, so 0x10000 counts as zero although the register is not.
    t.push_back({"DIVU by zero raises vector 5 with N Z V C clear", sym::DivuByZero,
                 [](M68KContext& c, uint8_t*) {
                     c.d[0] = 1234;
                     c.d[1] = 0x10000;
                     SetFlags(c, 1, 1, 1, 1, 1);
                 },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.pc, sym::Fault);
                     EXPECT_EQ(Flags(o.state), "10000");
                     // The exception frame holds the status register at A7 and the return address
                     // 2 bytes above it. That address is the instruction after the one-word
                     // division.
                     EXPECT_EQ(Long(o.work, o.state.a[7] + 2), sym::DivuByZero + 2);
                 },
                 42});
    // CHK looks at the low word as signed, so 0xFFFF is -1 and fails the lower limit. N tells this
    // case from a value above the bound.
    t.push_back({"CHK of a negative value raises vector 6 with N set", sym::ChkBelowZero,
                 [](M68KContext& c, uint8_t*) {
                     c.d[0] = 0xFFFF;
                     c.d[1] = 100;
                 },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.pc, sym::Fault);
                     EXPECT_EQ(o.state.flags[3], 1);
                 },
                 40});
    // Faults the emitter alone could make: each row fails when its fault is planted.
    t.push_back({"a byte moves A7 by 2 both ways", sym::ByteStepA7, [](M68KContext& c, uint8_t*) { c.d[0] = 0x5A; },
                 [](const Outcome& o) {
                     // A7 enters the routine at kStack - 4, below the return address. A byte push
                     // must take it to kStack - 6, and the pop back to kStack - 4, because the
                     // stack pointer always stays even.
                     EXPECT_EQ(o.state.d[2], kStack - 6);
                     EXPECT_EQ(o.state.d[3], kStack - 4);
                     EXPECT_EQ(o.state.d[1] & 0xFF, 0x5Au);
                 }});
    // A0 holds the target less the A7 the routine starts with, so their sum is the target only
    // while A7 is still kStack - 4. Using A7 after the push would jump 4 bytes too low.
    t.push_back({"JSR takes its target from A7 before the push", sym::JsrIndexedByStack,
                 [](M68KContext& c, uint8_t*) { c.a[0] = sym::JsrTarget - (kStack - 4); },
                 [](const Outcome& o) { EXPECT_EQ(o.state.d[1], 1u); }});
    // The old A6 goes to kStack - 8, one long below the return address. The last check wants it
    // back in A6 by the time the routine has returned.
    t.push_back({"LINK A6 saves A6 and points it at the saved long", sym::LinkA6,
                 [](M68KContext& c, uint8_t*) { c.a[6] = 0x12345678; },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.d[0], 0x12345678u);
                     EXPECT_EQ(o.state.d[1], kStack - 16);
                     EXPECT_EQ(o.state.a[6], 0x12345678u);
                 }});
    t.push_back({"LINK A7 pushes A7 as it was", sym::LinkA7, none,
                 [](const Outcome& o) { EXPECT_EQ(o.state.d[1], kStack - 4); }});
    // Reading the stack back as one long puts the lower address in the high half, so 0x11112222
    // means D0's word lies below D1's.
    t.push_back({"MOVEM -(A7) leaves the lowest register lowest", sym::MovemWordOrder,
                 [](M68KContext& c, uint8_t*) {
                     c.d[0] = 0x1111;
                     c.d[1] = 0x2222;
                     c.a[0] = 0x3333;
                 },
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.d[2], 0x11112222u);
                     EXPECT_EQ(o.state.d[3] & 0xFFFF, 0x3333u);
                 }});
    // D0 proves that the code before the exception ran, the stacked address that it stopped two
    // words in. The sum 4 + 4 + 34 holds only if the translated part's time is added before the
    // interpreter takes over.
    t.push_back({"the block's time is charged before an interpreted instruction", sym::ChargedBeforeInterpreted, none,
                 [](const Outcome& o) {
                     EXPECT_EQ(o.state.pc, sym::Fault);
                     EXPECT_EQ(o.state.d[0], 1u);
                     EXPECT_EQ(Long(o.work, o.state.a[7] + 2), sym::ChargedBeforeInterpreted + 4);
                 },
                 4 + 4 + 34});
    t.push_back({"RTS to the word after it", sym::RtsToTheNextWord, none,
                 [](const Outcome& o) { EXPECT_EQ(o.state.pc, sym::Sentinel); }, 16 + 16 + 16});
    return t;
}

// gtest makes a new fixture for each test, so the images are loaded and patched again each time.
// The runs are handed pointers to both vectors, which must therefore stay alive and in place while
// a routine runs.
class EdgeCases : public ::testing::Test {
protected:
    void SetUp() override {
        // The active translation is program-wide, so it is set before anything runs.
        quillmar::SetActiveTranslation(FixtureTranslation());
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body, so no routine runs on an empty
        // image.
        ASSERT_TRUE(quillmar::ReadFile(EDGE_CASES_BIN, image_, &error)) << error;
        // The table of ProgramSpaceByte reads differently in program space.
        opcodes_ = image_;
        opcodes_[sym::Table] ^= 0xA5;
        opcodes_[sym::Table + 1] ^= 0xA5;
    }
    std::vector<uint8_t> image_, opcodes_;
};

// Confirms first that a translation is present exactly when the fixture says so; otherwise native
// runs could pass without executing any translated code.
TEST_F(EdgeCases, EachHoldsUnderTheInterpreterAndTranslatedCode) {
    EXPECT_EQ(quillmar::HasTranslatedM68K(), kFixtureTranslated);
    for (const EdgeCase& row : Cases()) {
        for (RunMode mode : {RunMode::Interp, RunMode::Native}) {
            SCOPED_TRACE(std::string(row.name) + (mode == RunMode::Native ? " (translated)" : " (interpreted)"));
            RoutineRun run;
            run.program = &image_;
            run.opcodes = &opcodes_;
            run.entry = row.entry;
            run.sentinel = sym::Sentinel;
            run.fault = sym::Fault;
            run.stack = kStack;
            const Outcome o = RunRoutine(run, 0, mode, [&](M68KContext& c) { row.prepare(c, c.workRam); });
            // A routine that never reached a stop address has no snapshot worth checking, so the
            // whole test ends here, later rows included.
            ASSERT_TRUE(o.finished);
            row.check(o);
            if (row.cycles >= 0) {
                // Counted from the run's own start, so the value does not depend on where the
                // cycle counter began.
                EXPECT_EQ(int64_t(o.state.cycles - run.startCycles), row.cycles);
            }
        }
    }
}

// Every case under the interpreter, the block-aware interpreter and translated
// code, at wait states 0 and 1: the same state, cycle count, work RAM and I/O.
TEST_F(EdgeCases, TranslatedEqualsInterpretedAndBlocks) {
    // The rows' own checks are not called here; only agreement between the modes counts. Mode 0,
    // the plain interpreter, is the reference for the other two.
    for (const EdgeCase& row : Cases()) {
        for (uint32_t waits : {0u, 1u}) {
            SCOPED_TRACE(std::string(row.name) + " at wait state " + std::to_string(waits));
            Outcome outcomes[3];
            const RunMode modes[3] = {RunMode::Interp, RunMode::Blocks, RunMode::Native};
            for (int m = 0; m < 3; ++m) {
                RoutineRun run;
                run.program = &image_;
                run.opcodes = &opcodes_;
                run.entry = row.entry;
                run.sentinel = sym::Sentinel;
                run.fault = sym::Fault;
                run.stack = kStack;
                outcomes[m] = RunRoutine(run, waits, modes[m], [&](M68KContext& c) { row.prepare(c, c.workRam); });
                ASSERT_TRUE(outcomes[m].finished);
            }
            for (int m = 1; m < 3; ++m) {
                // The comparison takes in every Snapshot field: registers, other stack pointer,
                // flags, mask, pc and cycles. Only pc and cycles are printed, so a mismatch
                // elsewhere shows two equal pairs.
                EXPECT_TRUE(outcomes[m].state == outcomes[0].state)
                    << (m == 1 ? "Blocks" : "Native") << ": pc " << std::hex << outcomes[m].state.pc << " / "
                    << outcomes[0].state.pc << std::dec << ", cycles " << outcomes[m].state.cycles << " / "
                    << outcomes[0].state.cycles;
                EXPECT_TRUE(outcomes[m].work == outcomes[0].work) << "work RAM";
                // Translated code charges program-fetch waits at its control points, so
                // under waits its I/O stamps may run early, by at most the words of one
                // block (differential.h's rule); everything else of an access is exact.
                const std::vector<IoAccess>& log = outcomes[m].log;
                const std::vector<IoAccess>& expected = outcomes[0].log;
                // Index 2 is the native mode. The block-aware interpreter must match every stamp
                // exactly, with or without waits.
                const bool stampsExact = m != 2 || waits == 0;
                // Fatal, because the loop below uses one index for both logs.
                ASSERT_EQ(log.size(), expected.size()) << "I/O";
                for (size_t i = 0; i < log.size(); ++i) {
                    const IoAccess& p = log[i];
                    const IoAccess& q = expected[i];
                    EXPECT_TRUE(p.kind == q.kind && p.size == q.size && p.address == q.address && p.value == q.value)
                        << "I/O access " << i;
                    // The tolerance is one-sided: against a reference stamp of 1000, 990 passes
                    // and 1001 fails. Testing p <= q first also keeps the unsigned subtraction
                    // from wrapping.
                    const bool stampOk =
                        stampsExact ? p.cycles == q.cycles : p.cycles <= q.cycles && q.cycles - p.cycles < 200;
                    EXPECT_TRUE(stampOk) << "I/O stamp " << i << ": " << p.cycles << " / " << q.cycles;
                }
            }
        }
    }
}

// A TRAP alone in its block at wait state 1, the stack in work RAM: its word,
// three frame writes, two vector reads, 38 cycles and the extra word. The
// interpreter counts the program-fetch waits in waitTotal too; translated
// code counts the data waits only.
TEST_F(EdgeCases, TrapAloneInItsBlockAtWaitStateOne) {
    for (RunMode mode : {RunMode::Interp, RunMode::Native}) {
        RoutineRun run;
        run.program = &image_;
        run.entry = sym::TrapAlone;
        run.sentinel = sym::Sentinel;
        run.fault = sym::Fault;
        run.stack = kStack;
        const Outcome o = RunRoutine(run, 1, mode, [](M68KContext&) {});
        ASSERT_TRUE(o.finished);
        EXPECT_EQ(o.state.pc, sym::Sentinel);
        // The sentinel's own opcode fetch is charged (a wait) before it is seen.
        EXPECT_EQ(o.state.cycles - run.startCycles, 45u + 1u);
        // Native mode without a fixture translation is expected to count like the interpreter.
        // Translated code counts 5 data waits, three frame writes and two vector reads; the
        // interpreter adds two program words for 7. The sentinel's fetch adds one to either.
        const bool translated = mode == RunMode::Native && kFixtureTranslated;
        EXPECT_EQ(o.waitTotal, (translated ? 5u : 7u) + 1u);
    }
}

}  // namespace
}  // namespace translate_test
