// Words read and written as two bytes: in place when both lie in one
// published page, else byte by byte through the bus, low byte first. The
// context and the registers a translated routine holds share the rule; the
// held copy also shows the bus its cycle count at every call.
#include <gtest/gtest.h>

#include <vector>

#include "sound/z80/z80_flat_bus.h"
#include "sound/z80/z80_held.h"

namespace quillmar::testing {
namespace {

// Page 0x40 is published; through the calls a read gives the byte with its
// bits flipped, so a byte that went the wrong way shows.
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

    SplitBus() {
        readPages[0x40] = memory + 0x4000;
        writePages[0x40] = memory + 0x4000;
    }
    static bool Published(uint16_t address) { return address >> 8 == 0x40; }
    uint8_t Read(uint16_t address) override {
        calls.push_back({address, -1, z->cycles});
        return uint8_t(~memory[address]);
    }
    void Write(uint16_t address, uint8_t value) override {
        calls.push_back({address, value, z->cycles});
        memory[address] = value;
    }
};

// What a byte reads as by the rule above.
uint8_t Seen(const SplitBus& bus, uint16_t address) {
    return SplitBus::Published(address) ? bus.memory[address] : uint8_t(~bus.memory[address]);
}

struct WordCase {
    uint16_t address;
    const char* where;
};

constexpr WordCase kWordCases[] = {
    {0x4010, "inside the published page"}, {0x40FF, "the high byte past the published page"},
    {0x3FFF, "the low byte before it"},    {0x4110, "outside it"},
    {0xFFFF, "wrapping to 0x0000"},
};

// Holder is the context or a held copy over it (z): both have cycles and sp.
// The bus sees the held copy's count with the T-states it owes (ahead).
template <typename Holder>
void CheckWords(Holder& holder, SplitBus& bus, Z80Context& z, uint32_t ahead = 0) {
    for (const WordCase& c : kWordCases) {
        SCOPED_TRACE(c.where);
        const uint16_t next = uint16_t(c.address + 1);
        bus.memory[c.address] = 0x12;
        bus.memory[next] = 0x34;
        bus.calls.clear();
        z.cycles = 0;
        holder.cycles = 777 - ahead;  // what the bus must see at its calls: 777
        const uint16_t expected = uint16_t(Seen(bus, next) << 8 | Seen(bus, c.address));
        EXPECT_EQ(expected, holder.Read16(c.address));
        std::vector<SplitBus::Call> reads;
        for (uint16_t a : {c.address, next})
            if (!SplitBus::Published(a)) reads.push_back({a, -1, 777});
        EXPECT_EQ(reads, bus.calls);

        bus.calls.clear();
        holder.Write16(c.address, 0xBEEF);
        EXPECT_EQ(0xEF, bus.memory[c.address]);
        EXPECT_EQ(0xBE, bus.memory[next]);
        std::vector<SplitBus::Call> writes;
        if (!SplitBus::Published(c.address)) writes.push_back({c.address, 0xEF, 777});
        if (!SplitBus::Published(next)) writes.push_back({next, 0xBE, 777});
        EXPECT_EQ(writes, bus.calls);

        // The stack by the same rule: PUSH puts the word below SP, POP reads it back.
        holder.sp = uint16_t(c.address + 2);
        holder.Push(0xCAFE);
        EXPECT_EQ(c.address, holder.sp);
        EXPECT_EQ(0xFE, bus.memory[c.address]);
        EXPECT_EQ(0xCA, bus.memory[next]);
        EXPECT_EQ(uint16_t(Seen(bus, next) << 8 | Seen(bus, c.address)), holder.Pop());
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
