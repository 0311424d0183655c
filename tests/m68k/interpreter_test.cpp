// The interpreter: times of the forms the board charges its own way, wait
// states per instruction word and data access, exceptions the vectors do not
// reach, and which opcodes are not run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_bus.h"
#include "tests/m68k/processor_opcodes.h"

namespace {

using namespace quillmar;
using m68ktest::TestBus;
using m68ktest::TestCpu;

constexpr uint32_t kCode = 0x2000;  // program ROM area: waited under arcade timing
constexpr uint32_t kRam = 0xFF1000;

// Registers that point into work RAM, so memory forms have somewhere to go.
void Prepare(TestCpu& t) {
    t.cpu.a[0] = kRam;
    t.cpu.a[1] = kRam + 0x1000;
    t.cpu.a[7] = 0xFF8000;
    // D1 = 1 serves as a divisor and shift count. Values a case chooses for itself, such as its A0
    // or D1, must be stored after this function has run, or they are overwritten.
    for (int i = 0; i < 8; ++i) t.cpu.d[i] = uint32_t(i);
}

// The instruction's words at kCode, in program space; returns the address after them.
uint32_t PutCode(TestCpu& t, const std::vector<uint16_t>& words) {
    uint32_t at = kCode;
    for (uint16_t w : words) {
        // Instructions are fetched from program space, so words put into the data array would not
        // be run.
        TestBus::PutWord(t.bus.program, at, w);
        at += 2;
    }
    return at;
}

struct TimingCase {
    const char* name;
    std::vector<uint16_t> words;
    uint32_t cycles;
    // Only a case that depends on D1, such as the shift by 40, needs to give it; the others divide
    // or combine with 1.
    uint32_t d1 = 1;
};

TEST(M68KInterpreter, BoardTimesOfListedForms) {
    // Near twins have their own times: ADDQ.W on (A0) takes 16 cycles but SUBQ.W takes 12, so one
    // must not be derived from the other. MOVEM's mask is reversed for the predecrement form,
    // where 0xF000 names D0-D3 as 0x000F does elsewhere. The LSL.L by 40 shows the full count
    // being charged: 8 + 2 * 40 = 88.
    const TimingCase cases[] = {
        {"MOVE.L D0,-(A1)", {0x2300}, 14},
        {"MOVE.L D0,(A1)", {0x2280}, 12},
        {"MOVE.W (A0),(A1)", {0x3290}, 12},
        {"MOVE.L #imm,D0", {0x203C, 0x1234, 0x5678}, 12},
        {"MOVEM.L (A0),D0-D3", {0x4CD0, 0x000F}, 48},
        {"MOVEM.L (A7)+,D0-D3", {0x4CDF, 0x000F}, 44},
        {"MOVEM.L D0-D3,-(A7)", {0x48E7, 0xF000}, 40},
        {"ADDQ.W #1,(A0)", {0x5250}, 16},
        {"SUBQ.W #1,(A0)", {0x5350}, 12},
        {"ADDQ.L #1,(A0)", {0x5290}, 20},
        {"SUBX.W D1,D0", {0x9141}, 6},
        {"ADDX.W D1,D0", {0xD141}, 4},
        {"SUBX.L -(A1),-(A0)", {0x9189}, 30},
        {"EOR.W D0,D1", {0xB141}, 8},
        {"EOR.L D0,D1", {0xB181}, 12},
        {"AND.L D0,D1", {0xC280}, 6},
        {"ADD.L #imm,D0", {0xD0BC, 0x1234, 0x5678}, 14},
        {"ADDA.L D0,A1", {0xD3C0}, 6},
        {"ANDI.L #imm,D0", {0x0280, 0x1234, 0x5678}, 16},
        {"DIVU (A0) by zero", {0x80D0}, 42},
        {"DIVU D1,D0", {0x80C1}, 140},
        {"DIVS D1,D0", {0x81C1}, 158},
        {"NOP", {0x4E71}, 4},
        {"TRAP #3", {0x4E43}, 38},
        {"LSL.L D1,D0 by 40", {0xE3A8}, 88, 40},
        {"BSR.S", {0x611E}, 18},
        {"BEQ.W not taken", {0x6700, 0x00FE}, 12},
        {"BEQ.S not taken", {0x670E}, 8},
        {"BTST #3,D0", {0x0800, 0x0003}, 10},
        {"BCLR D1,D0", {0x0380}, 10},
        {"RESET", {0x4E70}, 132},
    };
    for (const TimingCase& k : cases) {
        TestCpu t;
        Prepare(t);
        t.cpu.d[1] = k.d1;
        // The two BEQ cases are the untaken ones, which needs Z clear.
        t.cpu.flagZ = 0;
        PutCode(t, k.words);
        EXPECT_EQ(t.Run(kCode), k.cycles) << k.name;
    }
}

// Instruction time and waits are kept apart because Run returns only the first, while the
// context's cycle counter takes in both.
struct WaitCase {
    const char* name;
    std::vector<uint16_t> words;
    uint32_t a0;
    uint32_t cycles;  // instruction time
    uint32_t waits;
};

// One wait per instruction word and per data word or byte in the waited
// ranges, plus one for a one-word instruction that leaves the sequential path.
TEST(M68KInterpreter, WaitStatesUnderArcadeTiming) {
    // TRAP's sum is one opcode word, three words of frame, two of vector and one for leaving the
    // path. JSR (A0) has one fetch, two pushed words and one for leaving. JMP (A0) is charged the
    // extra wait even when its target is the next word, so comparing the PC with the next address
    // cannot decide it. A long at 0x7FFFFE pays only for its second word, at 0x800000.
    const WaitCase cases[] = {
        {"NOP", {0x4E71}, kRam, 4, 1},
        {"BRA.S taken", {0x6004}, kRam, 10, 2},
        {"BRA.W taken", {0x6000, 0x00FE}, kRam, 10, 2},
        {"JMP (A0) to the next word", {0x4ED0}, kCode + 2, 8, 2},
        {"JMP (A0) elsewhere", {0x4ED0}, kCode + 0x100, 8, 2},
        {"JMP abs.L", {0x4EF9, 0x0000, 0x3000}, kRam, 12, 3},
        {"MOVE.L (A0),D0 work RAM", {0x2010}, kRam, 12, 3},
        {"MOVE.L (A0),D0 shared RAM", {0x2010}, 0x618000, 12, 1},
        {"MOVE.W D0,(A0) at 0x800000", {0x3080}, 0x800000, 8, 2},
        {"MOVE.L (A0),D0 across 0x800000", {0x2010}, 0x7FFFFE, 12, 2},
        {"MOVE.W abs.W,D0", {0x3038, 0x4000}, kRam, 12, 3},
        {"MOVE.W d16(PC),D0", {0x303A, 0x0100}, kRam, 12, 3},
        {"JSR (A0)", {0x4E90}, kCode + 0x100, 16, 4},
        {"TRAP #0", {0x4E40}, kRam, 38, 1 + 3 + 2 + 1},
    };
    for (const WaitCase& k : cases) {
        TestCpu t;
        Prepare(t);
        // This replaces the A0 that Prepare has just set, so the order matters.
        t.cpu.a[0] = k.a0;
        t.cpu.waitStates = 1;
        PutCode(t, k.words);
        EXPECT_EQ(t.Run(kCode), k.cycles) << k.name;
        EXPECT_EQ(t.cpu.waitTotal, k.waits) << k.name;
        EXPECT_EQ(t.cpu.cycles, k.cycles + k.waits) << k.name;
    }
    TestCpu fast;  // code outside the waited ranges fetches for free
    fast.cpu.waitStates = 1;
    fast.Code(0x600000, {0x4E71});
    fast.Run(0x600000);
    EXPECT_EQ(fast.cpu.waitTotal, 0u);
}

TEST(M68KInterpreter, OperandsComeFromTheirOwnSpace) {
    TestCpu t;
    // PC-relative operands are read from program space and absolute ones from data space. Each
    // address holds a different word in each space, so the value loaded tells which space was
    // read.
    t.Code(kCode, {0x303A, 0x0100, 0x3238, 0x4000});  // MOVE.W d16(PC),D0; MOVE.W abs.W,D1
    // The displacement counts from the extension word at kCode + 2, not from the opcode.
    TestBus::PutWord(t.bus.program, kCode + 2 + 0x100, 0x1111);
    TestBus::PutWord(t.bus.data, kCode + 2 + 0x100, 0x2222);
    TestBus::PutWord(t.bus.program, 0x4000, 0x3333);
    TestBus::PutWord(t.bus.data, 0x4000, 0x4444);
    t.Run(kCode);
    t.Run(t.cpu.pc);
    EXPECT_EQ(t.cpu.d[0] & 0xFFFF, 0x1111u);
    EXPECT_EQ(t.cpu.d[1] & 0xFFFF, 0x4444u);
}

TEST(M68KInterpreter, TrapReturnsItsTimeAndEntersHandler) {
    TestCpu t;
    t.Code(kCode, {0x4E43});
    EXPECT_EQ(t.Run(kCode), 38u);
    // TRAP #n uses vector 32 + n, here 35.
    EXPECT_EQ(t.cpu.pc, TestCpu::Handler(35));
    EXPECT_EQ(t.cpu.instructionPc, kCode);
    // The exception frame has SR at A7 and the return address just above it, at A7 + 2. For TRAP
    // that is the instruction after it, whereas instructionPc still names the TRAP.
    EXPECT_EQ(t.bus.DataLong(t.cpu.a[7] + 2), kCode + 2);
    EXPECT_EQ(t.cpu.cycles, 38u);
}

TEST(M68KInterpreter, AddressRegisterSteps) {
    TestCpu t;
    Prepare(t);
    TestBus::PutWord(t.bus.data, kRam, 0xBEEF);
    // The source is read and A0 stepped to kRam + 2 before the destination steps it back, so the
    // word is written onto itself. Computing the destination first would write at kRam - 2, which
    // must still be 0.
    t.Code(kCode, {0x3118});  // MOVE.W (A0)+,-(A0)
    t.Run(kCode);
    EXPECT_EQ(t.cpu.a[0], kRam);
    EXPECT_EQ(t.bus.DataWord(kRam), 0xBEEF);
    EXPECT_EQ(t.bus.DataWord(kRam - 2), 0);

    // A byte push on A7 moves it by 2, because the stack pointer has to stay even; another address
    // register moves by 1.
    t.Code(kCode, {0x1F00, 0x1D00});  // MOVE.B D0,-(A7); MOVE.B D0,-(A6)
    t.cpu.a[6] = kRam;
    t.Run(kCode);
    EXPECT_EQ(t.cpu.a[7], 0xFF8000u - 2);
    t.Run(kCode + 2);
    EXPECT_EQ(t.cpu.a[6], kRam - 1);
}

TEST(M68KInterpreter, IndexUsesWordOrWholeRegister) {
    TestCpu t;
    t.cpu.a[0] = 0x100000;
    // As a word index, 0x8000 is sign-extended and subtracts 0x8000. Bit 11 of the extension word,
    // the difference between 0x1000 and 0x1800, selects the whole register instead.
    t.cpu.d[1] = 0x12348000;
    t.Code(kCode, {0x45F0, 0x1000, 0x45F0, 0x1800});  // LEA (0,A0,D1.W),A2; LEA (0,A0,D1.L),A2
    t.Run(kCode);
    EXPECT_EQ(t.cpu.a[2], 0x100000u - 0x8000u);
    t.Run(t.cpu.pc);
    EXPECT_EQ(t.cpu.a[2], 0x100000u + 0x12348000u);
}

TEST(M68KInterpreter, ByteImmediateIsLowByteOfItsWord) {
    TestCpu t;
    t.Code(kCode, {0x0000, 0x12FF});  // ORI.B #$FF,D0 with a high byte in the word
    t.Run(kCode);
    EXPECT_EQ(t.cpu.d[0], 0xFFu);
}

struct DivideCase {
    const char* name;
    std::vector<uint16_t> words;
    // The postincrement and predecrement forms keep their word step of 2 although the division
    // traps.
    uint32_t a0After;
};

// Division by zero through every operand class: vector 5, the return address
// after the extension words, 42 cycles whatever the class, flags cleared but X.
TEST(M68KInterpreter, DivideByZeroForEveryOperandClass) {
    const DivideCase cases[] = {
        {"Dn", {0x80C1}, kRam},
        {"(An)", {0x80D0}, kRam},
        {"(An)+", {0x80D8}, kRam + 2},
        {"-(An)", {0x80E0}, kRam - 2},
        {"d16(An)", {0x80E8, 0x0010}, kRam},
        {"d8(An,Xn)", {0x80F0, 0x2004}, kRam},
        {"abs.W", {0x80F8, 0x4000}, kRam},
        {"abs.L", {0x80F9, 0x00FF, 0x2000}, kRam},
        {"d16(PC)", {0x80FA, 0x0100}, kRam},
        {"d8(PC,Xn)", {0x80FB, 0x2040}, kRam},
        {"#imm", {0x80FC, 0x0000}, kRam},
        {"DIVS Dn", {0x81C1}, kRam},
    };
    for (const DivideCase& k : cases) {
        TestCpu t;
        Prepare(t);
        t.cpu.d[0] = 0x12345678;
        t.cpu.d[1] = 0;
        // The indexed forms use D2, which Prepare set to 2; zero puts their operands at exactly
        // kRam + 4 and kCode + 2 + 0x40.
        t.cpu.d[2] = 0;
        // All five flags start set, so the 0x10 checked below shows that C, V, Z and N were
        // cleared and X was kept.
        t.cpu.SetSR(0x271F);
        // The address after the last extension word is what the frame must return to; a handler
        // returning to kCode + 2 would run an operand as code.
        const uint32_t at = PutCode(t, k.words);
        EXPECT_EQ(t.Run(kCode), 42u) << k.name;
        EXPECT_EQ(t.cpu.pc, TestCpu::Handler(5)) << k.name;
        EXPECT_EQ(t.bus.DataLong(t.cpu.a[7] + 2), at) << k.name;
        EXPECT_EQ(t.cpu.StatusRegister() & 0x1F, 0x10) << k.name;
        EXPECT_EQ(t.cpu.a[0], k.a0After) << k.name;
        // A division that traps leaves the dividend as it was.
        EXPECT_EQ(t.cpu.d[0], 0x12345678u) << k.name;
    }
}

// The result holds the remainder in its high word and the quotient in its low word; on overflow it
// is the unchanged dividend.
struct DivideResultCase {
    const char* name;
    uint16_t opcode;
    uint32_t dividend, divisor, result;
    int n, z, v;
};

TEST(M68KInterpreter, DivideResultsAndOverflow) {
    // -7 / 2 gives quotient -3 and remainder -1, as the remainder takes the dividend's sign:
    // 0xFFFF and 0xFFFD. 100 / 7 gives 14 remainder 2, so 0x0002000E. 0x80000000 / -1 does not fit
    // even 32 signed bits, and C++ leaves that division undefined, so the overflow has to be
    // caught before dividing. A quotient of -32768 is the lowest that still fits.
    const DivideResultCase cases[] = {
        {"DIVU 0x10000 / 1 overflows", 0x80C1, 0x00010000, 1, 0x00010000, 1, 0, 1},
        {"DIVS -7 / 2", 0x81C1, 0xFFFFFFF9, 2, 0xFFFFFFFD, 1, 0, 0},
        {"DIVS 0x80000000 / -1 overflows", 0x81C1, 0x80000000, 0xFFFF, 0x80000000, 1, 0, 1},
        {"DIVS -32768 * 1", 0x81C1, 0xFFFF8000, 1, 0x0000'8000, 1, 0, 0},
        {"DIVU 100 / 7", 0x80C1, 100, 7, 0x0002'000E, 0, 0, 0},
        {"DIVU 0 / 3", 0x80C1, 0, 3, 0, 0, 1, 0},
    };
    for (const DivideResultCase& k : cases) {
        TestCpu t;
        t.cpu.d[0] = k.dividend;
        t.cpu.d[1] = k.divisor;
        // C starts set so that its clearing can be seen, on overflow too.
        t.cpu.flagC = 1;
        t.Code(kCode, {k.opcode});
        t.Run(kCode);
        EXPECT_EQ(t.cpu.d[0], k.result) << k.name;
        EXPECT_EQ(t.cpu.flagN, k.n) << k.name;
        EXPECT_EQ(t.cpu.flagZ, k.z) << k.name;
        EXPECT_EQ(t.cpu.flagV, k.v) << k.name;
        EXPECT_EQ(t.cpu.flagC, 0) << k.name;
    }
}

// The multiplies run with their board times: MULU 38 + 2 per set bit of the
// source, MULS 38 + 2 per change between neighbouring bits of the source with
// a 0 below bit 0; a register source adds no address time.
TEST(M68KInterpreter, MultiplyTimesFollowTheSourceBits) {
    auto bits = [](uint32_t v) {
        uint32_t n = 0;
        for (int bit = 0; bit < 16; ++bit) n += (v >> bit) & 1;
        return n;
    };
    // 0x00FF changes at bit 0 and again at bit 8, so MULS takes 38 + 2 * 2 = 42 cycles. 0x5555
    // changes at all 16 positions and takes 70, while 0xFFFF changes only at bit 0 and takes 40.
    // Nothing is counted above bit 15.
    auto changes = [](uint16_t s) {
        uint32_t n = 0, below = 0;
        for (int bit = 0; bit < 16; ++bit) {
            const uint32_t b = (s >> bit) & 1;
            n += b != below;
            below = b;
        }
        return n;
    };
    const uint16_t sources[] = {0x0000, 0xFFFF, 0x5555, 0xAAAA, 0x0001, 0x8000, 0x7FFF,
                                0x8001, 0x00FF, 0xFF00, 0x1234, 0xF0F0, 0x0F0F, 0xC3A5};
    for (uint16_t s : sources) {
        for (bool isSigned : {false, true}) {
            TestCpu t;
            t.Code(kCode, {uint16_t(isSigned ? 0xC1C1 : 0xC0C1)});  // MULS/MULU D1,D0
            // Both registers have junk in their high words: the multiplies read only the low
            // words, and the 32-bit product must replace all of D0.
            t.cpu.d[0] = 0xABCD0003;
            t.cpu.d[1] = 0x55550000u | s;
            const uint32_t expectedTime = 38 + 2 * (isSigned ? changes(s) : bits(s));
            EXPECT_EQ(t.Run(kCode), expectedTime) << (isSigned ? "MULS " : "MULU ") << std::hex << s;
            const uint32_t product = isSigned ? uint32_t(int32_t(int16_t(s)) * 3) : uint32_t(s) * 3;
            EXPECT_EQ(t.cpu.d[0], product) << (isSigned ? "MULS " : "MULU ") << std::hex << s;
        }
    }
}

TEST(M68KInterpreter, DbccOutcomes) {
    // Only the low word counts: 0xABCD0000 becomes 0xABCDFFFF, with no borrow into the high word,
    // and the word 0xFFFF ends the loop. If the condition holds, the counter is not touched. The
    // displacement 0xFFEE is -0x12, taken from kCode + 2.
    struct Case {
        const char* name;
        uint16_t opcode;
        uint32_t d0;
        int z;
        uint32_t cycles, d0After, pcAfter;
    } cases[] = {
        {"DBRA expires", 0x51C8, 0xABCD0000, 0, 14, 0xABCDFFFF, kCode + 4},
        {"DBRA loops", 0x51C8, 0xABCD0005, 0, 10, 0xABCD0004, kCode + 2 - 0x12},
        {"DBEQ condition holds", 0x57C8, 0x00000005, 1, 12, 0x00000005, kCode + 4},
    };
    for (const auto& k : cases) {
        TestCpu t;
        t.cpu.d[0] = k.d0;
        t.cpu.flagZ = uint8_t(k.z);
        t.Code(kCode, {k.opcode, 0xFFEE});
        EXPECT_EQ(t.Run(kCode), k.cycles) << k.name;
        EXPECT_EQ(t.cpu.d[0], k.d0After) << k.name;
        EXPECT_EQ(t.cpu.pc, k.pcAfter) << k.name;
    }
}

TEST(M68KInterpreter, ChkBounds) {
    // The bounds are inclusive, so 0 and 10 pass. 0xFFFF is -1 and traps with N set; 11 is above
    // the bound and traps with N clear. The n of -1 marks cases whose N is not looked up.
    struct Case {
        uint16_t value;
        bool traps;
        int n;
    } cases[] = {{0xFFFF, true, 1}, {11, true, 0}, {10, false, -1}, {0, false, -1}};
    for (const auto& k : cases) {
        TestCpu t;
        // The high word is filled with ones because CHK.W must compare only the low word; a long
        // comparison would find every value negative.
        t.cpu.d[0] = 0xFFFF0000u | k.value;
        t.cpu.d[1] = 10;
        // N starts at 1, which shows both that the trap at 11 clears it and that a value within
        // bounds leaves it alone.
        t.cpu.flagN = 1;
        t.Code(kCode, {0x4181});  // CHK D1,D0
        const uint32_t cycles = t.Run(kCode);
        if (k.traps) {
            EXPECT_EQ(t.cpu.pc, TestCpu::Handler(6));
            EXPECT_EQ(t.cpu.flagN, k.n);
            EXPECT_EQ(cycles, 40u);
        } else {
            EXPECT_EQ(t.cpu.pc, kCode + 2);
            EXPECT_EQ(t.cpu.flagN, 1) << "no trap, no flag change";
            EXPECT_EQ(cycles, 10u);
        }
    }
}

TEST(M68KInterpreter, MiscellaneousEdgeCases) {
    {
        TestCpu t;  // BSR.S pushes the next address
        t.Code(kCode, {0x611E});
        t.Run(kCode);
        // The byte displacement 0x1E counts from the address after the opcode: kCode + 2 + 0x1E.
        EXPECT_EQ(t.cpu.pc, kCode + 0x20);
        EXPECT_EQ(t.bus.DataLong(t.cpu.a[7]), kCode + 2);
    }
    {
        TestCpu t;  // TAS D0 of zero
        t.cpu.d[0] = 0x12345600;
        t.Code(kCode, {0x4AC0});
        t.Run(kCode);
        // TAS tests the byte before setting bit 7, so Z is 1 although the byte ends as 0x80. The
        // rest of the register is kept.
        EXPECT_EQ(t.cpu.flagZ, 1);
        EXPECT_EQ(t.cpu.d[0], 0x12345680u);
    }
    {
        TestCpu t;  // MOVE USP,A0 in user mode gives the supervisor stack pointer
        // Leaving supervisor mode exchanges the stack pointers, so the one held aside is now the
        // supervisor's.
        t.cpu.SetSR(0x0000);
        t.Code(kCode, {0x4E68});
        t.Run(kCode);
        EXPECT_EQ(t.cpu.a[0], 0xFF8000u);
    }
    {
        TestCpu t;  // ASL.W (A0) sets V when bit 15 changes
        Prepare(t);
        TestBus::PutWord(t.bus.data, kRam, 0x4000);
        t.Code(kCode, {0xE1D0});
        t.Run(kCode);
        EXPECT_EQ(t.bus.DataWord(kRam), 0x8000);
        EXPECT_EQ(t.cpu.flagV, 1);
    }
    {
        TestCpu t;  // LSL.L D1,D0 by 40 clears D0
        t.cpu.d[0] = 0xFFFFFFFF;
        t.cpu.d[1] = 40;
        // The count exceeds the register's width, where a plain C++ shift is undefined, so the
        // result 0 must come from handling large counts.
        t.Code(kCode, {0xE3A8});
        t.Run(kCode);
        EXPECT_EQ(t.cpu.d[0], 0u);
    }
    {
        TestCpu t;  // 0x4AFC is ILLEGAL: no word after it is fetched, vector 4 at once
        t.Code(kCode, {0x4AFC, 0x0080});
        testing::internal::CaptureStderr();
        EXPECT_EQ(t.Run(kCode), 34u);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(t.cpu.pc, TestCpu::Handler(4));
        // 0x4AFC has the bit pattern of a TAS with an immediate operand; decoding it that way
        // would fetch 0x0080 and count two words.
        EXPECT_EQ(t.cpu.wordsFetched, 1);
    }
}

// The PC holds 24 bits: whatever a jump, return or vector supplies, and however
// the PC steps past the top of the address space, only the low 24 remain.
TEST(M68KInterpreter, EveryLoadOfThePcKeepsTwentyFourBits) {
    struct Case {
        const char* name;
        uint32_t at;
        std::vector<uint16_t> words;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*prepare)(TestCpu&);
        uint32_t pc;
    };
    // The branches count from the word after the opcode: 0xFFFFF0 + 2 + 0x20 = 0x1000012, which
    // leaves 0x000012, and 0x10 + 2 - 0x100 falls below zero and leaves 0xFFFF12.
    const Case cases[] = {
        {"JMP (A0)", kCode, {0x4ED0}, [](TestCpu& t) { t.cpu.a[0] = 0xAB001000; }, 0x001000},
        {"JSR (A0)", kCode, {0x4E90}, [](TestCpu& t) { t.cpu.a[0] = 0x7F00F000; }, 0x00F000},
        {"RTS", kCode, {0x4E75}, [](TestCpu& t) { TestBus::PutLong(t.bus.data, t.cpu.a[7], 0xFF001234); }, 0x001234},
        {"RTR",
         kCode,
         {0x4E77},
         [](TestCpu& t) {
             TestBus::PutWord(t.bus.data, t.cpu.a[7], 0);
             TestBus::PutLong(t.bus.data, t.cpu.a[7] + 2, 0x12003456);
         },
         0x003456},
        {"RTE",
         kCode,
         {0x4E73},
         [](TestCpu& t) {
             // RTE pops SR before the address; 0x2700 stays in supervisor mode, so the stack in
             // use does not change.
             TestBus::PutWord(t.bus.data, t.cpu.a[7], 0x2700);
             TestBus::PutLong(t.bus.data, t.cpu.a[7] + 2, 0x01020304);
         },
         0x020304},
        {"TRAP #0 through a vector with high bits",
         kCode,
         {0x4E40},
         [](TestCpu& t) { TestBus::PutLong(t.bus.data, 32 * 4, 0x80100200); },
         0x100200},
        {"NOP at the top wraps to 0", 0xFFFFFE, {0x4E71}, [](TestCpu&) {}, 0x000000},
        {"BRA.W past the top", 0xFFFFF0, {0x6000, 0x0020}, [](TestCpu&) {}, 0x000012},
        {"BSR.W below 0", 0x000010, {0x6100, 0xFF00}, [](TestCpu&) {}, 0xFFFF12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestCpu t;
        c.prepare(t);
        // The words are stored here by hand because PutCode writes only at kCode, and some cases
        // sit at either end of the address space.
        for (size_t k = 0; k < c.words.size(); ++k) TestBus::PutWord(t.bus.program, c.at + 2 * uint32_t(k), c.words[k]);
        t.Run(c.at);
        EXPECT_EQ(t.cpu.pc, c.pc);
    }
}

TEST(M68KInterpreter, PcChangedMarksComputedTargets) {
    // The mark is expected where the target comes from a register or from the stack through RTS
    // and RTR. Targets encoded in the instruction leave it 0, and so does RTE, although it pops
    // its address.
    struct Case {
        const char* name;
        std::vector<uint16_t> words;
        uint8_t changed;
    } cases[] = {
        {"JMP (A0)", {0x4ED0}, 1},
        {"JMP abs.L", {0x4EF9, 0x0000, 0x3000}, 0},
        {"JMP d16(PC)", {0x4EFA, 0x0010}, 0},
        {"RTS", {0x4E75}, 1},
        {"RTR", {0x4E77}, 1},
        {"RTE", {0x4E73}, 0},
        {"BRA.S", {0x6004}, 0},
    };
    for (const auto& k : cases) {
        TestCpu t;
        Prepare(t);
        t.cpu.a[0] = 0x3000;
        // One layout serves all the returns: RTE and RTR take 0x2000 as the status word and
        // 0x00003000 as the address, while RTS takes the first long, whose low 24 bits are 0.
        TestBus::PutLong(t.bus.data, 0xFF8000, 0x20000000);  // an SR word and a return address for the pops
        TestBus::PutLong(t.bus.data, 0xFF8004, 0x30000000);
        PutCode(t, k.words);
        t.Run(kCode);
        EXPECT_EQ(t.cpu.pcChanged, k.changed) << k.name;
    }
}

TEST(M68KInterpreter, StopLoadsStatusAndWaitsForInterrupt) {
    TestCpu t;
    // The operand 0x2000 keeps supervisor mode and lowers the interrupt mask to 0, so the level 2
    // request below is accepted.
    t.Code(kCode, {0x4E72, 0x2000});
    EXPECT_EQ(t.Run(kCode), 4u);
    EXPECT_EQ(t.cpu.stopped, 1);
    EXPECT_EQ(t.cpu.StatusRegister(), 0x2000);
    EXPECT_EQ(t.cpu.pc, kCode + 4);
    t.cpu.pendingLevel = 2;
    // The checks that follow read the frame this call pushes, so the test stops if no interrupt is
    // taken.
    ASSERT_TRUE(t.cpu.TakeInterrupt());
    EXPECT_EQ(t.cpu.stopped, 0);
    EXPECT_EQ(t.bus.DataLong(t.cpu.a[7] + 2), kCode + 4) << "returns after the STOP";

    TestCpu u;  // STOP into user mode exchanges the stacks
    u.Code(kCode, {0x4E72, 0x0000});
    u.Run(kCode);
    EXPECT_EQ(u.cpu.supervisor, 0);
    // With the S bit cleared, A7 becomes the user stack pointer, 0xFF4000 in this set-up.
    EXPECT_EQ(u.cpu.a[7], 0xFF4000u);
}

TEST(M68KInterpreter, NotRunOpcodeReportsAndRaises) {
    M68KReportBudgets() = {};  // the budget lasts a run: this test's run starts here
    TestCpu t;
    t.Code(0x1000, {0xA123});
    testing::internal::CaptureStderr();
    EXPECT_EQ(t.Run(0x1000), 34u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "68000: instruction A123 at 001000 is not one this interpreter runs\n");
    // Opcodes beginning with A raise vector 10 rather than the illegal instruction's vector 4.
    EXPECT_EQ(t.cpu.pc, TestCpu::Handler(10));
    // A refused opcode stacks its own address, unlike TRAP, which stacks the next one.
    EXPECT_EQ(t.bus.DataLong(t.cpu.a[7] + 2), 0x1000u);

    testing::internal::CaptureStderr();
    // The run above has used one of the eight report lines, so eight more runs print only seven.
    for (int i = 0; i < 8; ++i) t.Run(0x1000);
    const std::string more = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(more.begin(), more.end(), '\n'), 7) << "eight lines in a run, then silence";
    EXPECT_EQ(t.cpu.pc, TestCpu::Handler(10)) << "the ninth still raises";
}

TEST(M68KInterpreter, RefusedImmediateOperationFetchesItsOperandFirst) {
    TestCpu t;
    Prepare(t);
    t.Code(kCode, {0x0E18, 0x0012});  // immediate operation 111, byte, (A0)+
    testing::internal::CaptureStderr();
    t.Run(kCode);
    testing::internal::GetCapturedStderr();
    // The refusal comes after the operand work: the immediate word has been fetched and (A0)+ has
    // stepped by one byte. The frame still holds the opcode's address.
    EXPECT_EQ(t.cpu.a[0], kRam + 1);
    EXPECT_EQ(t.cpu.wordsFetched, 2);
    EXPECT_EQ(t.cpu.pc, TestCpu::Handler(4));
    EXPECT_EQ(t.bus.DataLong(t.cpu.a[7] + 2), kCode);
}

// The opcodes the interpreter refuses: every one the processor does not define.
bool RefusedByList(uint32_t op) { return m68ktest::ProcessorEncoding(uint16_t(op)) == nullptr; }

TEST(M68KInterpreter, EveryOpcodeAgainstTheRefusedList) {
    TestCpu t;
    testing::internal::CaptureStderr();
    int mismatches = 0;
    for (uint32_t op = 0; op < 65536; ++op) {
        t.AnyOpcodeAt(kCode, uint16_t(op), 0x2700);
        // An opcode run earlier may have written over the low addresses, so the three vectors used
        // for refusals are restored each time.
        for (uint32_t v : {4u, 10u, 11u}) TestBus::PutLong(t.bus.data, v * 4, TestCpu::Handler(v));
        t.Run(kCode);
        const uint32_t vector = (op >> 12) == 0xA ? 10 : (op >> 12) == 0xF ? 11 : 4;
        // The opcode may have changed A7, and only 24 bits of it address memory.
        const uint32_t frame = t.cpu.a[7] & 0xFFFFFF;
        // Reaching the handler alone is no proof, since an opcode could jump there; the frame must
        // also hold the opcode's address and the time must be 34 cycles. The limit on frame is
        // tested before DataLong reads from it.
        const bool refused = t.cpu.pc == TestCpu::Handler(vector) && frame <= 0xFFFFF0 &&
                             t.bus.DataLong(frame + 2) == kCode && t.cpu.instructionCycles == 34;
        // The stacked address is erased so that a later opcode cannot pass for refused on a stale
        // frame.
        TestBus::PutLong(t.bus.data, frame + 2, 0);
        // Each mismatch is counted, but only the first ten are printed; the total is checked after
        // the loop.
        if (refused != RefusedByList(op) && ++mismatches <= 10) {
            ADD_FAILURE() << std::hex << "opcode " << op << (refused ? " refused" : " ran");
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
