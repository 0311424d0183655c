#include "core/m68k/memory_helpers.h"

namespace quillmar {

namespace {

// Adds the pending charges for the bus access, and takes them back after it
// with the waits the translator counted for the access itself: the access's
// own helper charges its real waits, and the block adds what it counted later.
class Settled {
public:
    Settled(M68KContext* c, PendingCharge pending, uint32_t counted) : c_(c), pending_(pending), counted_(counted) {
        const uint64_t waits = uint64_t(c->waitStates) * pending.waits;
        c->cycles += pending.cycles + waits;
        c->waitTotal += waits;
    }
    ~Settled() {
        const uint64_t waits = uint64_t(c_->waitStates) * (pending_.waits + counted_);
        c_->cycles -= pending_.cycles + waits;
        c_->waitTotal -= waits;
    }
    Settled(const Settled&) = delete;
    Settled& operator=(const Settled&) = delete;

private:
    M68KContext* c_;
    PendingCharge pending_;
    uint32_t counted_;
};

}  // namespace

uint8_t BusReadByte(M68KContext* c, uint32_t address, PendingCharge pending) {
    Settled settled(c, pending, 1);
    return ReadByte(c, address);
}

uint16_t BusReadWord(M68KContext* c, uint32_t address, PendingCharge pending) {
    Settled settled(c, pending, 1);
    return ReadWord(c, address);
}

uint32_t BusReadLong(M68KContext* c, uint32_t address, PendingCharge pending) {
    Settled settled(c, pending, 2);
    return ReadLong(c, address);
}

uint16_t BusFetchWord(M68KContext* c, uint32_t address, PendingCharge pending) {
    Settled settled(c, pending, 1);
    return FetchWord(c, address);
}

uint32_t BusFetchLong(M68KContext* c, uint32_t address, PendingCharge pending) {
    Settled settled(c, pending, 2);
    return FetchLong(c, address);
}

void BusWriteByte(M68KContext* c, uint32_t address, uint8_t value, PendingCharge pending) {
    Settled settled(c, pending, 1);
    WriteByte(c, address, value);
}

void BusWriteWord(M68KContext* c, uint32_t address, uint16_t value, PendingCharge pending) {
    Settled settled(c, pending, 1);
    WriteWord(c, address, value);
}

void BusWriteLong(M68KContext* c, uint32_t address, uint32_t value, PendingCharge pending) {
    Settled settled(c, pending, 2);
    WriteLong(c, address, value);
}

}  // namespace quillmar
