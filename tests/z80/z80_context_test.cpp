// Reset, the saved state section and counts that the single-step vectors
// cannot show (eight-bit R, this system's own cycle choices).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/z80/z80_fixture.h"

namespace quillmar::testing {
namespace {

// Checks the context's reset, its saved state, and the cycles, refresh counts, flags and bus order
// of chosen instructions. Most tests set registers and memory on the fixture's freshly reset
// processor, run one instruction through Step, and read the outcome back from the context or the
// RAM. Loops over cases call SetUp again, but a reset leaves cycles, IX and IY alone, so a case
// that depends on them must set them itself. The access-order test brings its own bus, which logs
// data accesses before passing them on.
TEST_F(Z80Test, ResetSetsTheRegistersAndKeepsIndexAlternatesAndTime) {
    for (uint8_t& reg : z.regs) reg = 0x12;
    for (uint8_t& reg : z.altRegs) reg = 0x34;
    z.altF = 0x56;
    z.ix = 0x1111;
    z.iy = 0x2222;
    z.pc = 0x4000;
    z.i = 9;
    z.r = 77;
    // Each of these starts at 1, so the single OR below proves that reset cleared them all.
    z.iff1 = z.iff2 = z.halted = z.irqLine = z.eiDelay = 1;
    z.im = 2;
    z.depth = 5;
    z.cycles = 123456;
    z.deadline = 654321;
    z.interpreted = 42;

    z.Reset();

    EXPECT_EQ(z.regs[kRegA] << 8 | z.f, 0xFFFF);
    EXPECT_EQ(z.BC(), 0xFFFF);
    EXPECT_EQ(z.DE(), 0xFFFF);
    EXPECT_EQ(z.HL(), 0xFFFF);
    EXPECT_EQ(z.sp, 0xFFFF);
    EXPECT_EQ(z.pc, 0);
    EXPECT_EQ(z.i, 0);
    EXPECT_EQ(z.r, 0);
    EXPECT_EQ(z.im, 0);
    EXPECT_EQ(z.iff1 | z.iff2 | z.halted | z.irqLine | z.eiDelay, 0);
    EXPECT_EQ(z.depth, 0u);
    EXPECT_EQ(z.ix, 0x1111);
    EXPECT_EQ(z.iy, 0x2222);
    for (uint8_t reg : z.altRegs) EXPECT_EQ(reg, 0x34);
    EXPECT_EQ(z.altF, 0x56);
    EXPECT_EQ(z.cycles, 123456u);
    EXPECT_EQ(z.deadline, 654321u);
    EXPECT_EQ(z.interpreted, 42u);
}

// The tag takes 4 bytes, then come the eight registers at 4 and F at 12; the alternates with their
// F fill 13 to 21, IX starts at 22, and the 8 bytes of cycles at 38 end the section at 46.
TEST_F(Z80Test, StateSectionIs46BytesAndRoundTrips) {
    for (int k = 0; k < 8; ++k) {
        z.regs[k] = uint8_t(k + 1);
        z.altRegs[k] = uint8_t(0x11 * (k + 1));
    }
    z.f = 0xA5;
    z.altF = 0x5A;
    z.ix = 0x1234;
    z.iy = 0x5678;
    z.sp = 0x9ABC;
    z.pc = 0xDEF0;
    z.i = 0x12;
    z.r = 0x83;
    // IFF1 and IFF2 differ so that swapping them would show.
    z.iff1 = 1;
    z.iff2 = 0;
    z.halted = 1;
    z.im = 2;
    z.irqLine = 1;
    z.eiDelay = 1;
    // Eight different bytes, so a wrong byte order or a truncated count cannot pass.
    z.cycles = 0x0102030405060708ull;

    std::vector<uint8_t> bytes;
    StateStream out = StateStream::ForWriting(bytes);
    z.Serialize(out);
    ASSERT_EQ(bytes.size(), 46u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), " 08Z");
    EXPECT_EQ(bytes[4], 1);      // B
    EXPECT_EQ(bytes[12], 0xA5);  // F
    EXPECT_EQ(bytes[22], 0x34);  // IX, low byte first
    EXPECT_EQ(bytes[35], 2);     // IM
    EXPECT_EQ(bytes[38], 0x08);  // cycles, low byte first

    Z80Context back;
    StateStream in = StateStream::ForReading(bytes);
    back.Serialize(in);
    EXPECT_TRUE(in.ok);
    EXPECT_EQ(in.position, 46u);
    std::vector<uint8_t> again;
    StateStream out2 = StateStream::ForWriting(again);
    back.Serialize(out2);
    // Writing the restored context again compares every saved field at once, without naming each.
    EXPECT_EQ(again, bytes);
}

TEST_F(Z80Test, BadStateSectionsClearTheStreamsOkFlag) {
    std::vector<uint8_t> good;
    StateStream out = StateStream::ForWriting(good);
    // A reset context has 0 in all the flag bytes spoiled below, so each case fails for its own
    // fault alone.
    z.Serialize(out);

    struct Case {
        const char* what;
        size_t offset;  // byte to spoil, or the length to cut to when cut is set
        bool cut;
    };
    // The spoiling value 7 is neither 0 nor 1 and differs from the tag's first byte, a space. The
    // cut to 45 loses only the last byte of cycles; the cut to 2 ends inside the tag.
    const Case cases[] = {
        {"wrong tag", 0, false},
        {"IFF1 neither 0 nor 1", 32, false},
        {"IFF2 neither 0 nor 1", 33, false},
        {"halted neither 0 nor 1", 34, false},
        {"interrupt line neither 0 nor 1", 36, false},
        {"EI delay neither 0 nor 1", 37, false},
        {"short section", 45, true},
        {"no tag at all", 2, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (c.cut)
            bytes.resize(c.offset);
        else
            bytes[c.offset] = 7;
        Z80Context back;
        StateStream in = StateStream::ForReading(bytes);
        back.Serialize(in);
        EXPECT_FALSE(in.ok) << c.what;
    }
}

// Counts of this system's own choosing, one instruction each.
TEST_F(Z80Test, CyclesAndRefreshCountsOfSingleInstructions) {
    struct Case {
        const char* what;
        std::vector<uint8_t> code;
        uint64_t cycles;
        uint8_t refreshes;
    };
    const Case cases[] = {
        {"RLC (IX+5)", {0xDD, 0xCB, 0x05, 0x06}, 23, 3},
        {"BIT 0,(IY+1)", {0xFD, 0xCB, 0x01, 0x46}, 20, 3},
        {"LD (IX+1),7", {0xDD, 0x36, 0x01, 0x07}, 19, 2},
        {"LD A,(IX+1)", {0xDD, 0x7E, 0x01}, 19, 2},
        {"INC (IX+1)", {0xDD, 0x34, 0x01}, 23, 2},
        {"DD DD FD NOP: each prefix 4", {0xDD, 0xDD, 0xFD, 0x00}, 16, 4},
        {"undefined ED 00", {0xED, 0x00}, 8, 2},
        {"JR NZ not taken (Z set after reset)", {0x20, 0x05}, 7, 1},
        {"RET Z taken", {0xC8}, 11, 1},
        {"CALL Z taken", {0xCC, 0x00, 0x10}, 17, 1},
    };
    for (const Case& c : cases) {
        // Reset puts R at 0, so R afterwards is the refresh count itself. It also sets all of F,
        // which is why the Z conditions are taken and NZ is not.
        SetUp();
        z.cycles = 0;
        z.ix = z.iy = 0x8000;
        z.sp = 0x9000;
        Load(0, c.code);
        Step();
        EXPECT_EQ(z.cycles, c.cycles) << c.what;
        EXPECT_EQ(z.r, c.refreshes) << c.what;
    }
}

// A chain of prefixes is one instruction however long, taken without a stack
// frame per prefix; the last prefix chooses the index register.
TEST_F(Z80Test, LongPrefixChainIsOneInstruction) {
    std::vector<uint8_t> code;
    // The last index, 8191, is odd, so the chain ends in DD and the load goes to IX.
    for (int k = 0; k < 8192; ++k) code.push_back(k % 2 ? 0xDD : 0xFD);
    code.push_back(0x21);  // ... DD LD IX,0x1234
    code.push_back(0x34);
    code.push_back(0x12);
    z.cycles = 0;
    Load(0, code);
    Step();
    EXPECT_EQ(z.ix, 0x1234);
    EXPECT_EQ(z.pc, 8195);
    EXPECT_EQ(z.cycles, 8192u * 4 + 10);
    // R counts one per prefix and one for the opcode: 8193 modulo 256 is 1.
    EXPECT_EQ(z.r, uint8_t(8193));
}

// 0x81 rotated left is 0x03. The copy goes to H itself, not to the high half of IX, which must
// stay 0x8000.
TEST_F(Z80Test, IndexedRotateAlsoCopiesIntoThePlainRegister) {
    z.ix = 0x8000;
    bus.memory[0x8005] = 0x81;
    Load(0, {0xDD, 0xCB, 0x05, 0x04});  // RLC (IX+5),H
    Step();
    EXPECT_EQ(bus.memory[0x8005], 0x03);
    EXPECT_EQ(z.regs[kRegH], 0x03);
    EXPECT_EQ(z.ix, 0x8000);
}

// The high address byte 0x08 has bit 3 set and bit 5 clear. Taken from the operand 0xFF, both
// would be set.
TEST_F(Z80Test, BitOfMemoryTakesBits5And3FromTheAddress) {
    z.SetHL(0x0800);
    bus.memory[0x0800] = 0xFF;
    Load(0, {0xCB, 0x5E});  // BIT 3,(HL)
    Step();
    EXPECT_EQ(z.f & 0x28, 0x08);
    EXPECT_EQ(z.f & kFlagZ, 0);
}

// 0 - 0x28 leaves 0xD8, whose bit 5 is clear, so finding both bits set shows they came from the
// operand.
TEST_F(Z80Test, CompareTakesBits5And3FromTheOperand) {
    z.regs[kRegA] = 0;
    Load(0, {0xFE, 0x28});  // CP 0x28
    Step();
    EXPECT_EQ(z.f & 0x28, 0x28);
    EXPECT_EQ(z.regs[kRegA], 0);
}

TEST_F(Z80Test, RefreshCountsThroughBit7) {
    std::vector<uint8_t> code(200, 0x00);  // 200 NOPs
    code.push_back(0xED);
    code.push_back(0x5F);  // LD A,R
    Load(0, code);
    // The NOPs end at cycle 800 and LD A,R adds 9. R is then 200 + 2 = 202, which sets S; a count
    // kept to seven bits would give 74 and clear it.
    RunZ80(z, 200 * 4 + 9, RunMode::Interp);
    EXPECT_EQ(z.pc, 202);
    EXPECT_EQ(z.regs[kRegA], 202);
    EXPECT_EQ(z.f & kFlagS, kFlagS);
}

}  // namespace
}  // namespace quillmar::testing

namespace quillmar::testing {
namespace {

// Records the data accesses above 0x8000 (the program sits below) in order.
class OrderBus : public Z80FlatBus {
public:
    std::vector<std::pair<char, uint16_t>> log;
    uint8_t Read(uint16_t address) override {
        // The address test keeps instruction fetches out of the log, so it can be compared whole.
        if (address >= 0x8000) log.push_back({'r', address});
        return Z80FlatBus::Read(address);
    }
    void Write(uint16_t address, uint8_t value) override {
        if (address >= 0x8000) log.push_back({'w', address});
        Z80FlatBus::Write(address, value);
    }
};

// The two bytes of a word go out low address first: on the board the second
// write to the QSound ports is the one that commits, so the order is visible.
TEST(Z80AccessOrder, WordAccessesTakeTheLowAddressFirst) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        std::vector<std::pair<char, uint16_t>> accesses;
    };
    const Case cases[] = {
        {"PUSH BC", {0xC5}, {{'w', 0x8FFE}, {'w', 0x8FFF}}},
        {"CALL", {0xCD, 0x00, 0x02}, {{'w', 0x8FFE}, {'w', 0x8FFF}}},
        {"LD (nn),HL", {0x22, 0x00, 0x81}, {{'w', 0x8100}, {'w', 0x8101}}},
        {"LD (nn),BC", {0xED, 0x43, 0x00, 0x81}, {{'w', 0x8100}, {'w', 0x8101}}},
        {"LD HL,(nn)", {0x2A, 0x00, 0x82}, {{'r', 0x8200}, {'r', 0x8201}}},
        {"LD DE,(nn)", {0xED, 0x5B, 0x00, 0x82}, {{'r', 0x8200}, {'r', 0x8201}}},
        {"POP BC", {0xC1}, {{'r', 0x9000}, {'r', 0x9001}}},
    };
    for (const Case& k : cases) {
        // A new bus for each case starts with an empty log; a missing, extra or reordered access
        // then fails the comparison.
        OrderBus bus;
        Z80Context z;
        z.bus = &bus;
        z.Reset();
        z.sp = 0x9000;
        bus.Load(0, k.code);
        // The deadline is absolute, so one cycle past the present count lets exactly one
        // instruction start.
        RunZ80(z, z.cycles + 1, RunMode::Interp);
        EXPECT_EQ(bus.log, k.accesses) << k.name;
    }
}

}  // namespace
}  // namespace quillmar::testing
