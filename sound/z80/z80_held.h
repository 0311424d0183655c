#pragma once
// The registers, R and the cycle count a translated sound routine holds in
// its own locals while it runs, so the host compiler keeps them in host
// registers and drops flags nothing reads. They go back into the context
// wherever anything outside can look: before the routine leaves or calls
// another, and the cycle count before every bus call (the bus sees the count
// as the instruction began; it reads nothing else of the processor's).
#include <utility>

#include "sound/z80/z80_context.h"

namespace quillmar {

struct Z80Held : Z80RegisterOps<Z80Held> {
    Z80Context& z;
    Z80Bus* const bus;
    const uint64_t deadline;         // the run loop sets it before a routine runs
    uint8_t b, c, d, e, h, l, a, f;  // apart, not an array: each its own host register
    uint16_t ix = 0, iy = 0, sp;
    uint8_t r;
    uint64_t cycles;
    // A routine with no instruction on IX, or on IY, leaves it in the context.
    const bool holdsIx, holdsIy;

    [[gnu::always_inline]] explicit Z80Held(Z80Context& context, bool ix = true, bool iy = true)
        : z(context), bus(context.bus), deadline(context.deadline), holdsIx(ix), holdsIy(iy) {
        Load();
    }

    [[gnu::always_inline]] uint8_t& Reg(int code) {
        switch (code) {
            case kRegB: return b;
            case kRegC: return c;
            case kRegD: return d;
            case kRegE: return e;
            case kRegH: return h;
            case kRegL: return l;
            default: return a;
        }
    }
    [[gnu::always_inline]] uint8_t Reg(int code) const { return const_cast<Z80Held*>(this)->Reg(code); }

    [[gnu::always_inline]] void Load() {
        b = z.regs[kRegB];
        c = z.regs[kRegC];
        d = z.regs[kRegD];
        e = z.regs[kRegE];
        h = z.regs[kRegH];
        l = z.regs[kRegL];
        a = z.regs[kRegA];
        f = z.f;
        if (holdsIx) ix = z.ix;
        if (holdsIy) iy = z.iy;
        sp = z.sp;
        r = z.r;
        cycles = z.cycles;
    }
    [[gnu::always_inline]] void Store() const {
        z.regs[kRegB] = b;
        z.regs[kRegC] = c;
        z.regs[kRegD] = d;
        z.regs[kRegE] = e;
        z.regs[kRegH] = h;
        z.regs[kRegL] = l;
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
        z.cycles = cycles;
        return bus->Read(address);
    }
    [[gnu::always_inline]] void Write8(uint16_t address, uint8_t value) {
        if (uint8_t* page = bus->writePages[address >> 8]) [[likely]] {
            page[address & 0xFF] = value;
        } else {
            z.cycles = cycles;
            bus->Write(address, value);
        }
    }

    // The alternate set stays in the context.
    [[gnu::always_inline]] void ExAf() {
        std::swap(a, z.altRegs[kRegA]);
        std::swap(f, z.altF);
    }
    [[gnu::always_inline]] void Exx() {
        for (int k = kRegB; k <= kRegL; ++k) std::swap(Reg(k), z.altRegs[k]);
    }
};

}  // namespace quillmar
