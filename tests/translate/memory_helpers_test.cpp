// The memory helpers of translated code: work RAM and the program images in
// place, the bus for the rest, each access's wait on its own address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/m68k/memory_helpers.h"

namespace {

using quillmar::M68KContext;

// Answers with the address's low bits and notes every call.
class NotingBus : public quillmar::M68KBus {
public:
    // One line for each bus call, in call order. A test compares the whole list, so an extra,
    // missing or reordered access fails it.
    std::vector<std::string> calls;
    uint8_t Read8(uint32_t a) override { return Note("r8", a, 0), uint8_t(a); }
    uint16_t Read16(uint32_t a) override { return Note("r16", a, 0), uint16_t(a); }
    void Write8(uint32_t a, uint8_t v) override { Note("w8", a, v); }
    void Write16(uint32_t a, uint16_t v) override { Note("w16", a, v); }
    // The complement of the address sets a fetch apart from a data read: at 000004 Read16 answers
    // 0x0004 and Fetch16 answers 0xFFFB.
    uint16_t Fetch16(uint32_t a) override { return Note("f16", a, 0), uint16_t(a ^ 0xFFFF); }
    void AcknowledgeInterrupt(uint8_t) override {}

private:
    // Formats a call as its kind, the address in six hex digits and the value in hex, such as "w8
    // 123457 66"; reads and fetches note 0. It returns an int only so that the callers can put it
    // before a comma in their return statement.
    int Note(const char* what, uint32_t a, uint32_t v) {
        char line[48];
        std::snprintf(line, sizeof line, "%s %06X %X", what, a, v);
        calls.push_back(line);
        return 0;
    }
};

// GoogleTest builds a new fixture for each test, so the RAM contents, the noted calls and the
// cycle counts of one test never reach the next. The two images hold different bytes, so a read
// taken from the wrong one gives a wrong value.
struct Helpers : ::testing::Test {
    NotingBus bus;
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x10000, 0);
    std::vector<uint8_t> rom{0x12, 0x34, 0x56, 0x78};
    std::vector<uint8_t> code{0xAB, 0xCD, 0xEF, 0x01};
    M68KContext c;
    void SetUp() override {
        c.bus = &bus;
        c.workRam = ram.data();
        c.programRom = rom.data();
        c.opcodes = code.data();
        // Both images are four bytes long and share this one bound, so address 4 is the first that
        // goes to the bus, for data and for fetches.
        c.programSize = 4;
        ram[0x10] = 0xBE;
        ram[0x11] = 0xEF;
    }
};

TEST_F(Helpers, ReadsTakeWorkRamAndTheImagesInPlace) {
    EXPECT_EQ(quillmar::ReadWord(&c, 0xFF0010), 0xBEEF);
    EXPECT_EQ(quillmar::ReadWord(&c, 0xFF0011), 0xBEEF);    // the even address below
    EXPECT_EQ(quillmar::ReadWord(&c, 0x12FF0010), 0xBEEF);  // bits above 23 ignored
    EXPECT_EQ(quillmar::ReadByte(&c, 0x000001), 0x34);      // the program ROM image
    EXPECT_EQ(quillmar::ReadWord(&c, 0x000000), 0x1234);
    EXPECT_EQ(quillmar::FetchWord(&c, 0x000000), 0xABCD);  // the deciphered image
    EXPECT_EQ(quillmar::FetchLong(&c, 0x000000), 0xABCDEF01u);
    // Must stay ahead of the two accesses below, which do reach the bus; it shows that everything
    // above was answered in place.
    EXPECT_TRUE(bus.calls.empty());
    EXPECT_EQ(quillmar::ReadWord(&c, 0x000004), 0x0004);  // at the image's size: the bus
    EXPECT_EQ(quillmar::FetchWord(&c, 0x000004), 0xFFFB);
    EXPECT_EQ(bus.calls, (std::vector<std::string>{"r16 000004 0", "f16 000004 0"}));
}

TEST_F(Helpers, WritesGoToWorkRamOrTheBusNeverTheImages) {
    quillmar::WriteLong(&c, 0xFEFFFE, 0x11223344);  // high half on the bus, low half in work RAM at 0
    // The long's second word lies at 0xFEFFFE + 2 = 0xFF0000, which is offset 0 of work RAM.
    EXPECT_EQ(ram[0], 0x33);
    EXPECT_EQ(ram[1], 0x44);
    quillmar::WriteWord(&c, 0x000000, 0x5555);  // the program ROM is never written here
    quillmar::WriteByte(&c, 0x123457, 0x66);
    EXPECT_EQ(rom[0], 0x12);
    // The split long leaves only its high half here, 1122, and the write at address 0 appears as a
    // bus call although the image covers that address.
    EXPECT_EQ(bus.calls, (std::vector<std::string>{"w16 FEFFFE 1122", "w16 000000 5555", "w8 123457 66"}));
}

TEST_F(Helpers, EachAccessChargesItsOwnWait) {
    // With one cycle per wait, the growth of the cycle count equals the number of waited accesses.
    c.waitStates = 1;
    struct Case {
        const char* what;
        // A plain function pointer: the lambdas below can't capture, so the context comes in as
        // their argument.
        void (*access)(M68KContext*);
        uint64_t waits;
    };
    // A long counts as two word accesses, each judged by its own address, so a long in work RAM or
    // in the program image costs 2. The addresses 0x600000 and 0x619FFF cost nothing, while
    // 0x800000 costs 1.
    const Case cases[] = {
        {"long of work RAM", [](M68KContext* x) { quillmar::ReadLong(x, 0xFF0000); }, 2},
        {"word at 0x600000", [](M68KContext* x) { quillmar::ReadWord(x, 0x600000); }, 0},
        {"word at 0x800000", [](M68KContext* x) { quillmar::ReadWord(x, 0x800000); }, 1},
        {"byte at 0x619FFF", [](M68KContext* x) { quillmar::ReadByte(x, 0x619FFF); }, 0},
        {"long write across 0xFF0000", [](M68KContext* x) { quillmar::WriteLong(x, 0xFEFFFE, 0); }, 2},
        {"program long", [](M68KContext* x) { quillmar::FetchLong(x, 0); }, 2},
    };
    for (const Case& k : cases) {
        // All cases run on the same context and its counters keep growing, so each case is
        // measured as a difference from here.
        const uint64_t cycles = c.cycles, total = c.waitTotal;
        k.access(&c);
        EXPECT_EQ(c.cycles - cycles, k.waits) << k.what;
        EXPECT_EQ(c.waitTotal - total, k.waits) << k.what;
    }
}

}  // namespace

namespace {

// The inline accessors: work RAM and the image below 0x500000 in place with no
// charge (the translator counts their waits); anything else on the bus, which
// sees the pending charges added, and after which the counted waits of the
// access itself are taken back so that the block's later charge is not paid
// twice.
class StampingBus : public quillmar::M68KBus {
public:
    // Must be set before the first access, because every bus call reads the cycle count through
    // it.
    M68KContext* cpu = nullptr;
    // The context's cycle count at the moment of each bus call, in call order; it stays empty when
    // an access is done wholly in place.
    std::vector<uint64_t> stamps;
    uint8_t Read8(uint32_t) override { return Stamp(), 0x5A; }
    uint16_t Read16(uint32_t) override { return Stamp(), 0x5A5A; }
    void Write8(uint32_t, uint8_t) override { Stamp(); }
    void Write16(uint32_t, uint16_t) override { Stamp(); }
    // Differs from the data reads' 0x5A5A, so the value alone tells whether a program read used
    // the fetch path.
    uint16_t Fetch16(uint32_t) override { return Stamp(), 0x6B6B; }
    void AcknowledgeInterrupt(uint8_t) override {}

private:
    int Stamp() {
        stamps.push_back(cpu->cycles);
        return 0;
    }
};

TEST(InlineAccessors, PendingChargesReachTheBusAndCountedWaitsAreNotPaidTwice) {
    struct Case {
        const char* what;
        uint32_t (*access)(M68KContext*, quillmar::PendingCharge);
        uint32_t value;                // what it reads (writes: 0)
        std::vector<uint64_t> stamps;  // cycles the bus saw, from 1000
        // Signed because it can fall below the start: the long at 0x600000 meets no wait, yet its
        // two counted waits of 2 cycles are taken back, giving -4. The block's later charge for
        // those waits then brings the sum to zero.
        int64_t after;                 // cycles after the access, from 1000
    };
    using quillmar::PendingCharge;
    // Waits of 2 cycles each; 10 base cycles and 3 counted waits pending.
    const Case cases[] = {
        {"work RAM long",
         [](M68KContext* x, PendingCharge p) { return quillmar::ReadLongAt(x, 0xFF0010, p); },
         0xBEEF0000u,
         {},
         0},
        {"image word",
         [](M68KContext* x, PendingCharge p) { return uint32_t(quillmar::ReadWordAt(x, 0x000002, p)); },
         0x5678u,
         {},
         0},
        {"image long past its end",
         [](M68KContext* x, PendingCharge p) { return quillmar::ReadLongAt(x, 0x000002, p); },
         0x56785A5Au,
         {1000 + 10 + 6 + 2 + 2},
         0},
        {"long at 0x600000, no wait there",
         [](M68KContext* x, PendingCharge p) { return quillmar::ReadLongAt(x, 0x600000, p); },
         0x5A5A5A5Au,
         {1000 + 10 + 6, 1000 + 10 + 6},
         -4},
        {"byte at 0x800001, waited",
         [](M68KContext* x, PendingCharge p) { return uint32_t(quillmar::ReadByteAt(x, 0x800001, p)); },
         0x5Au,
         {1000 + 10 + 6 + 2},
         0},
        {"word write at 0x900000",
         [](M68KContext* x, PendingCharge p) {
             quillmar::WriteWordAt(x, 0x900000, 1, p);
             return 0u;
         },
         0u,
         {1000 + 10 + 6 + 2},
         0},
        {"long write to work RAM",
         [](M68KContext* x, PendingCharge p) {
             quillmar::WriteLongAt(x, 0xFF0020, 7, p);
             return 0u;
         },
         0u,
         {},
         0},
        {"work RAM long in its last four bytes",
         [](M68KContext* x, PendingCharge p) { return quillmar::ReadLongAt(x, 0xFFFFFC, p); },
         0xC0DECAFEu,
         {},
         0},
        {"long at 0xFFFFFE: work RAM, then the image where the map wraps",
         [](M68KContext* x, PendingCharge p) { return quillmar::ReadLongAt(x, 0xFFFFFE, p); },
         0xCAFE1234u,
         {},
         0},
        {"word at an odd work RAM address: the even word below",
         [](M68KContext* x, PendingCharge p) { return uint32_t(quillmar::ReadWordAt(x, 0xFF0011, p)); },
         0xBEEFu,
         {},
         0},
        {"word with bits above 23 set",
         [](M68KContext* x, PendingCharge p) { return uint32_t(quillmar::ReadWordAt(x, 0xFFFF0010, p)); },
         0xBEEFu,
         {},
         0},
        {"byte at the last work RAM address",
         [](M68KContext* x, PendingCharge p) { return uint32_t(quillmar::ReadByteAt(x, 0x12FFFFFF, p)); },
         0xFEu,
         {},
         0},
        {"word just below work RAM",
         [](M68KContext* x, PendingCharge p) { return uint32_t(quillmar::ReadWordAt(x, 0xFEFFFE, p)); },
         0x5A5Au,
         {1000 + 10 + 6 + 2},
         0},
        {"long just below work RAM, its low word inside",
         [](M68KContext* x, PendingCharge p) { return quillmar::ReadLongAt(x, 0xFEFFFE, p); },
         0x5A5A0000u,
         {1000 + 10 + 6 + 2},
         0},
        {"byte write at an odd work RAM address",
         [](M68KContext* x, PendingCharge p) {
             quillmar::WriteByteAt(x, 0xFF0013, 0x77, p);
             // Returning the stored bytes lets the value column check a write. Here BE EF 00 77
             // shows that only offset 0x13 changed.
             return quillmar::big_endian::Load32(x->workRam + 0x10);
         },
         0xBEEF0077u,
         {},
         0},
        {"word write at an odd address with bits above 23 set",
         [](M68KContext* x, PendingCharge p) {
             // Dropping the bits above 23 and the odd bit turns 0xFFFFFFFF into 0xFFFFFE, so the
             // word lands at offset 0xFFFE and the C0DE before it stays.
             quillmar::WriteWordAt(x, 0xFFFFFFFF, 0x4321, p);
             return quillmar::big_endian::Load32(x->workRam + 0xFFFC);
         },
         0xC0DE4321u,
         {},
         0},
        {"long write in the last four bytes of work RAM",
         [](M68KContext* x, PendingCharge p) {
             quillmar::WriteLongAt(x, 0xFFFFFC, 0x01020304, p);
             return quillmar::big_endian::Load32(x->workRam + 0xFFFC);
         },
         0x01020304u,
         {},
         0},
        {"long write at 0xFFFFFE: work RAM, then the bus where the map wraps",
         [](M68KContext* x, PendingCharge p) {
             // The second word wraps to address 0. Unlike the read at the same address, it goes to
             // the bus, as writes don't touch the image. Its stamp is 1000 + 10 + 6 + 2 + 2 =
             // 1020: the wait of the first word, done in place, is already included.
             quillmar::WriteLongAt(x, 0xFFFFFE, 0xAABBCCDD, p);
             return quillmar::big_endian::Load32(x->workRam + 0xFFFC);
         },
         0xC0DEAABBu,
         {1000 + 10 + 6 + 2 + 2},
         0},
        {"word write just below work RAM",
         [](M68KContext* x, PendingCharge p) {
             quillmar::WriteWordAt(x, 0xFEFFFE, 0x1111, p);
             return quillmar::big_endian::Load32(x->workRam);
         },
         0u,
         {1000 + 10 + 6 + 2},
         0},
        {"program long past the image",
         [](M68KContext* x, PendingCharge p) { return quillmar::FetchLongAt(x, 0x000004, p); },
         0x6B6B6B6Bu,
         {1000 + 10 + 6 + 2, 1000 + 10 + 6 + 4},
         0},
    };
    // Each case gets its own bus, RAM and context, since some cases write and would otherwise
    // change what later ones read.
    for (const Case& k : cases) {
        StampingBus bus;
        std::vector<uint8_t> ram(0x10000, 0);
        ram[0x10] = 0xBE;
        ram[0x11] = 0xEF;
        // Puts C0 DE CA FE at offsets 0xFFFC to 0xFFFF, high byte first: index 0 shifts by 24 and
        // index 3 by 0. Inside this loop k is the byte index, not the case.
        for (int k = 0; k < 4; ++k) ram[0xFFFC + k] = uint8_t(0xC0DECAFEu >> (24 - 8 * k));
        std::vector<uint8_t> rom{0x12, 0x34, 0x56, 0x78};
        M68KContext c;
        bus.cpu = &c;
        c.bus = &bus;
        c.workRam = ram.data();
        c.programRom = rom.data();
        c.opcodes = rom.data();
        c.programSize = 4;
        c.waitStates = 2;
        c.cycles = 1000;
        // Starting above zero leaves room for the case that takes back 4, which ends at 96 here
        // and at 996 cycles.
        c.waitTotal = 100;
        // Passes 10 base cycles and 3 counted waits as pending. At 2 cycles a wait the bus should
        // see 1000 + 10 + 6, plus the waits of the access itself so far.
        EXPECT_EQ(k.access(&c, {10, 3}), k.value) << k.what;
        EXPECT_EQ(bus.stamps, k.stamps) << k.what;
        EXPECT_EQ(int64_t(c.cycles) - 1000, k.after) << k.what;
        // The wait total must move by the same net amount as the cycles, so the pending charges
        // shown to the bus may remain in neither counter.
        EXPECT_EQ(int64_t(c.waitTotal) - 100, k.after) << k.what;
    }
}

}  // namespace
