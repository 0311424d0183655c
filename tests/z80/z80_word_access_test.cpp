// Words read and written as two bytes: in place when both lie in one
// published page, else byte by byte through the pages or the bus, low byte
// first. The context and the registers a translated routine holds share the
// rule; the held copy also shows the bus its cycle count at every call.
#include <gtest/gtest.h>

#include <vector>

#include "sound/z80/z80_flat_bus.h"
#include "sound/z80/z80_held.h"

namespace quillmar::testing {
namespace {

// Published for reads and writes alike: page 0x40 alone; 0x50 and 0x51, one
// after the other in memory; 0x60 and 0x61, the second elsewhere (other);
// 0xFF and 0x00, the last page and the first. 0x70 and 0x71 are published for
// reads, only 0x70 for writes. Through the calls a read gives the byte with
// its bits flipped, so a byte that went the wrong way shows.
class SplitBus : public Z80FlatBus {
public:
    struct Call {
        uint16_t address;
        int value;  // -1 for a read
        uint64_t cycles;
        bool operator==(const Call&) const = default;
    };
    Z80Context* z = nullptr;
    std::vector<Call> calls;
    uint8_t other[0x100] = {};

    SplitBus() {
        for (int page : {0x40, 0x50, 0x51, 0x60, 0x70, 0xFF, 0x00}) Publish(page, memory + page * 0x100);
        Publish(0x61, other);
        readPages[0x71] = memory + 0x7100;
    }
    void Publish(int page, uint8_t* at) {
        readPages[page] = at;
        writePages[page] = at;
    }
    uint8_t Read(uint16_t address) override {
        calls.push_back({address, -1, z->cycles});
        return uint8_t(~memory[address]);
    }
    void Write(uint16_t address, uint8_t value) override {
        calls.push_back({address, value, z->cycles});
        memory[address] = value;
    }
    bool ReadInPlace(uint16_t address) const { return readPages[address >> 8] != nullptr; }
    bool WrittenInPlace(uint16_t address) const { return writePages[address >> 8] != nullptr; }
    // Where a byte is kept: its page, else the memory behind the calls.
    uint8_t& Place(uint16_t address) {
        return WrittenInPlace(address) ? writePages[address >> 8][address & 0xFF] : memory[address];
    }
    // What a byte reads as by the rule above.
    uint8_t Seen(uint16_t address) {
        return ReadInPlace(address) ? readPages[address >> 8][address & 0xFF] : uint8_t(~memory[address]);
    }
};

struct WordCase {
    uint16_t address;
    const char* where;
};

constexpr WordCase kWordCases[] = {
    {0x4010, "inside a published page"},
    {0x40FF, "the high byte past the published page"},
    {0x3FFF, "the low byte before it"},
    {0x4110, "outside it"},
    {0x50FF, "across two pages one after the other"},
    {0x60FF, "across two published pages apart in memory"},
    {0x6180, "inside a page kept apart"},
    {0xFFFF, "wrapping to 0x0000, both published"},
    {0x70FF, "across two pages published for reads, one for writes"},
};

// Holder is the context or a held copy over it (z): both have cycles and sp.
// The bus sees the held copy's count with the T-states it owes (ahead).
template <typename Holder>
void CheckWords(Holder& holder, SplitBus& bus, Z80Context& z, uint32_t ahead = 0) {
    for (const WordCase& c : kWordCases) {
        SCOPED_TRACE(c.where);
        const uint16_t next = uint16_t(c.address + 1);
        bus.Place(c.address) = 0x12;
        bus.Place(next) = 0x34;
        bus.calls.clear();
        z.cycles = 0;
        holder.cycles = 777 - ahead;  // what the bus must see at its calls: 777
        const uint16_t expected = uint16_t(bus.Seen(next) << 8 | bus.Seen(c.address));
        EXPECT_EQ(expected, holder.Read16(c.address));
        std::vector<SplitBus::Call> reads;
        for (uint16_t a : {c.address, next})
            if (!bus.ReadInPlace(a)) reads.push_back({a, -1, 777});
        EXPECT_EQ(reads, bus.calls);

        bus.calls.clear();
        holder.Write16(c.address, 0xBEEF);
        EXPECT_EQ(0xEF, bus.Place(c.address));
        EXPECT_EQ(0xBE, bus.Place(next));
        std::vector<SplitBus::Call> writes;
        if (!bus.WrittenInPlace(c.address)) writes.push_back({c.address, 0xEF, 777});
        if (!bus.WrittenInPlace(next)) writes.push_back({next, 0xBE, 777});
        EXPECT_EQ(writes, bus.calls);

        // The stack by the same rule: PUSH puts the word below SP, POP reads it back.
        holder.sp = uint16_t(c.address + 2);
        holder.Push(0xCAFE);
        EXPECT_EQ(c.address, holder.sp);
        EXPECT_EQ(0xFE, bus.Place(c.address));
        EXPECT_EQ(0xCA, bus.Place(next));
        EXPECT_EQ(uint16_t(bus.Seen(next) << 8 | bus.Seen(c.address)), holder.Pop());
        EXPECT_EQ(uint16_t(c.address + 2), holder.sp);
    }
}

TEST(Z80WordAccess, ContextReadsAndWritesEachByteWhereItsPageSays) {
    SplitBus bus;
    Z80Context z;
    z.bus = &bus;
    bus.z = &z;
    z.Reset();
    CheckWords(z, bus, z);
}

TEST(Z80WordAccess, HeldRegistersReadAndWriteEachByteWhereItsPageSaysAndShowTheirCycles) {
    SplitBus bus;
    Z80Context z;
    z.bus = &bus;
    bus.z = &z;
    z.Reset();
    Z80Held held(z);
    CheckWords(held, bus, z);
    held.ahead = 23;
    CheckWords(held, bus, z, 23);
}

}  // namespace
}  // namespace quillmar::testing
