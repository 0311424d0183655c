#pragma once
// The registers, R and the cycle count a translated sound routine holds in
// its own locals while it runs, so the host compiler keeps them in host
// registers and drops flags nothing reads. They go back into the context
// wherever anything outside can look: before the routine leaves or calls
// another, and the cycle count at every bus call (the bus sees the count as
// the instruction began; it reads nothing else of the processor's).
#include <cstring>
#include <utility>

#include "sound/z80/z80_context.h"

namespace quillmar {

// One 8-bit register of a held pair, or A, read and written in place.
struct Z80HeldByte {
    uint16_t* pair;  // null for A
    uint8_t* byte;
    bool high;

    [[gnu::always_inline]] operator uint8_t() const { return pair ? uint8_t(high ? *pair >> 8 : *pair) : *byte; }
    [[gnu::always_inline]] Z80HeldByte& operator=(uint8_t v) {
        if (!pair)
            *byte = v;
        else if (high)
            *pair = uint16_t((*pair & 0x00FF) | v << 8);
        else
            *pair = uint16_t((*pair & 0xFF00) | v);
        return *this;
    }
    // The value, not the place: h.Reg(3) = h.Reg(7) copies a register.
    [[gnu::always_inline]] Z80HeldByte& operator=(const Z80HeldByte& other) { return *this = uint8_t(other); }
    [[gnu::always_inline]] uint8_t operator--() {
        *this = uint8_t(uint8_t(*this) - 1);
        return uint8_t(*this);
    }
};

struct Z80Held : Z80RegisterOps<Z80Held> {
    Z80Context& z;
    Z80Bus* const bus;
    const uint64_t deadline;  // the run loop sets it before a routine runs
    // Pairs whole, as most of what compiled code does to them is 16-bit
    // (addresses, sums, the stack); A and F apart. Each its own host register.
    uint16_t bc, de, hl;
    uint8_t a, f;
    uint16_t ix = 0, iy = 0, sp;
    uint8_t r;
    uint64_t cycles;
    // T-states of the instructions before this one not yet in cycles: a bus
    // call sees them added, so the count is paid once at the block's end and
    // not before each access that stays in a published page.
    uint32_t ahead = 0;
    // A routine with no instruction on IX, or on IY, leaves it in the context.
    const bool holdsIx, holdsIy;

    [[gnu::always_inline]] explicit Z80Held(Z80Context& context, bool ix = true, bool iy = true)
        : z(context), bus(context.bus), deadline(context.deadline), holdsIx(ix), holdsIy(iy) {
        Load();
    }

    [[gnu::always_inline]] Z80HeldByte Reg(int code) {
        switch (code) {
            case kRegB: return {&bc, nullptr, true};
            case kRegC: return {&bc, nullptr, false};
            case kRegD: return {&de, nullptr, true};
            case kRegE: return {&de, nullptr, false};
            case kRegH: return {&hl, nullptr, true};
            case kRegL: return {&hl, nullptr, false};
            default: return {nullptr, &a, false};
        }
    }
    [[gnu::always_inline]] uint8_t Reg(int code) const { return const_cast<Z80Held*>(this)->Reg(code); }

    [[gnu::always_inline]] uint16_t BC() const { return bc; }
    [[gnu::always_inline]] uint16_t DE() const { return de; }
    [[gnu::always_inline]] uint16_t HL() const { return hl; }
    [[gnu::always_inline]] void SetBC(uint16_t v) { bc = v; }
    [[gnu::always_inline]] void SetDE(uint16_t v) { de = v; }
    [[gnu::always_inline]] void SetHL(uint16_t v) { hl = v; }

    // A pair as the context keeps it: the high register first, one word.
    [[gnu::always_inline]] static uint16_t PairAt(const uint8_t* at) {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return __builtin_bswap16(v);
    }
    [[gnu::always_inline]] static void PutPair(uint8_t* at, uint16_t pair) {
        const uint16_t v = __builtin_bswap16(pair);
        std::memcpy(at, &v, 2);
    }
    // DJNZ's step: B less one, the pair's low byte untouched.
    [[gnu::always_inline]] uint8_t DecrementB() {
        bc = uint16_t(bc - 0x100);
        return uint8_t(bc >> 8);
    }

    [[gnu::always_inline]] void Load() {
        bc = PairAt(z.regs + kRegB);
        de = PairAt(z.regs + kRegD);
        hl = PairAt(z.regs + kRegH);
        a = z.regs[kRegA];
        f = z.f;
        if (holdsIx) ix = z.ix;
        if (holdsIy) iy = z.iy;
        sp = z.sp;
        r = z.r;
        cycles = z.cycles;
    }
    [[gnu::always_inline]] void Store() const {
        PutPair(z.regs + kRegB, bc);
        PutPair(z.regs + kRegD, de);
        PutPair(z.regs + kRegH, hl);
        z.regs[kRegA] = a;
        z.f = f;
        if (holdsIx) z.ix = ix;
        if (holdsIy) z.iy = iy;
        z.sp = sp;
        z.r = r;
        z.cycles = cycles;
    }

    [[gnu::always_inline]] uint8_t Read8(uint16_t address) {
        if (const uint8_t* page = bus->readPages[address >> 8]) [[likely]]
            return page[address & 0xFF];
        z.cycles = cycles + ahead;
        return bus->Read(address);
    }
    [[gnu::always_inline]] void Write8(uint16_t address, uint8_t value) {
        if (uint8_t* page = bus->writePages[address >> 8]) [[likely]] {
            page[address & 0xFF] = value;
        } else {
            z.cycles = cycles + ahead;
            bus->Write(address, value);
        }
    }

    // The alternate set stays in the context.
    [[gnu::always_inline]] void ExAf() {
        std::swap(a, z.altRegs[kRegA]);
        std::swap(f, z.altF);
    }
    [[gnu::always_inline]] void Exx() {
        const uint16_t b = bc, d = de, h = hl;
        bc = PairAt(z.altRegs + kRegB);
        de = PairAt(z.altRegs + kRegD);
        hl = PairAt(z.altRegs + kRegH);
        PutPair(z.altRegs + kRegB, b);
        PutPair(z.altRegs + kRegD, d);
        PutPair(z.altRegs + kRegH, h);
    }
};

}  // namespace quillmar
