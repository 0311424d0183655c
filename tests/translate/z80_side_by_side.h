#pragma once
// A Z80 on a test bus for translated sound routines: ROM below 0x8000 (writes
// ignored, as on the board), RAM above, every write and port access logged
// with the Z80's cycle count, and the deepest native call nesting seen at a
// write. Runs go in slices from a seeded schedule; two runs are compared
// register by register, with memory and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "sound/z80/z80_block_table.h"
#include "sound/z80/z80_context.h"

namespace translate_test {

class Z80LogBus : public quillmar::Z80Bus {
public:
    struct Access {
        uint16_t address;
        uint8_t value;
        uint8_t kind;  // 0 memory write, 1 port in, 2 port out
        uint64_t cycles;
        bool operator==(const Access&) const = default;
    };

    uint8_t memory[0x10000] = {};
    quillmar::Z80Context* z = nullptr;
    std::vector<Access> log;
    uint32_t maxDepth = 0;

    uint8_t Read(uint16_t address) override { return memory[address]; }
    void Write(uint16_t address, uint8_t value) override {
        if (address >= 0x8000) memory[address] = value;
        log.push_back({address, value, 0, z->cycles});
        maxDepth = std::max(maxDepth, z->depth);
    }
    uint8_t In(uint16_t port) override {
        const uint8_t value = uint8_t(port ^ 0x5A);
        log.push_back({port, value, 1, z->cycles});
        return value;
    }
    void Out(uint16_t port, uint8_t value) override { log.push_back({port, value, 2, z->cycles}); }
    bool IsBankSwitch(uint16_t) override { return false; }
    uint8_t Bank() override { return 0; }
    void SetBank(uint8_t) override {}
};

struct Z80Run {
    Z80LogBus bus;
    quillmar::Z80Context z;
    quillmar::RunMode mode = quillmar::RunMode::Interp;
    const quillmar::Z80BlockTable* table = nullptr;

    Z80Run(quillmar::RunMode m, const quillmar::Z80BlockTable& t, const std::vector<uint8_t>& image)
        : mode(m), table(&t) {
        std::memcpy(bus.memory, image.data(), std::min<size_t>(image.size(), 0x8000));
        bus.z = &z;
        z.bus = &bus;
        z.Reset();
    }
    void Run(uint64_t deadline) { quillmar::RunZ80(z, deadline, mode, *table); }
};

// Registers, flags, R, interrupt state, cycles; memory and the log too.
inline ::testing::AssertionResult SameZ80(const Z80Run& x, const Z80Run& y, bool withLog) {
    const quillmar::Z80Context& a = x.z;
    const quillmar::Z80Context& b = y.z;
    auto fail = [&](const char* what, uint64_t u, uint64_t v) {
        return ::testing::AssertionFailure()
               << what << ": " << std::hex << u << " against " << v << " (PC " << a.pc << " / " << b.pc << ", cycles "
               << std::dec << a.cycles << " / " << b.cycles << ")";
    };
    for (int k = 0; k < 8; ++k) {
        if (k == 6) continue;
        if (a.regs[k] != b.regs[k]) return fail("register", a.regs[k], b.regs[k]);
        if (a.altRegs[k] != b.altRegs[k]) return fail("alternate register", a.altRegs[k], b.altRegs[k]);
    }
    if (a.f != b.f) return fail("F", a.f, b.f);
    if (a.altF != b.altF) return fail("F'", a.altF, b.altF);
    if (a.ix != b.ix) return fail("IX", a.ix, b.ix);
    if (a.iy != b.iy) return fail("IY", a.iy, b.iy);
    if (a.sp != b.sp) return fail("SP", a.sp, b.sp);
    if (a.pc != b.pc) return fail("PC", a.pc, b.pc);
    if (a.r != b.r) return fail("R", a.r, b.r);
    if (a.i != b.i || a.im != b.im) return fail("I/IM", a.i << 8 | a.im, b.i << 8 | b.im);
    if (a.iff1 != b.iff1 || a.iff2 != b.iff2) return fail("IFF", a.iff1 << 1 | a.iff2, b.iff1 << 1 | b.iff2);
    if (a.halted != b.halted || a.eiDelay != b.eiDelay)
        return fail("halted/EI", a.halted << 1 | a.eiDelay, b.halted << 1 | b.eiDelay);
    if (a.cycles != b.cycles) return fail("cycles", a.cycles, b.cycles);
    if (std::memcmp(x.bus.memory + 0x8000, y.bus.memory + 0x8000, 0x8000) != 0) return fail("memory", 0, 1);
    if (withLog && x.bus.log != y.bus.log) {
        const size_t n = std::min(x.bus.log.size(), y.bus.log.size());
        size_t k = 0;
        while (k < n && x.bus.log[k] == y.bus.log[k]) ++k;
        return fail("access log, entry", k, n);
    }
    return ::testing::AssertionSuccess();
}

// Slices of 1 to maxSlice cycles until both halt (or the guard runs out);
// after every slice the two must agree (the access log too, unless one side
// reaches memory in place).
inline ::testing::AssertionResult SideBySide(Z80Run& x, Z80Run& y, uint32_t seed, uint32_t maxSlice,
                                             uint64_t limit = 2000000, bool withLog = true) {
    std::mt19937 random(seed);
    uint64_t deadline = x.z.cycles;
    while (!(x.z.halted && y.z.halted) && deadline < limit) {
        deadline += 1 + random() % maxSlice;
        x.Run(deadline);
        y.Run(deadline);
        ::testing::AssertionResult same = SameZ80(x, y, withLog);
        if (!same) return same << " after the slice ending at " << deadline;
    }
    if (deadline >= limit) return ::testing::AssertionFailure() << "no HALT within " << limit << " cycles";
    return ::testing::AssertionSuccess();
}

// Runs one executor to its HALT in slices of one cycle, so that the cycle
// count when it halts is the HALT's own end in every mode.
inline bool RunToHalt(Z80Run& run, uint64_t limit = 2000000, uint64_t slice = 1) {
    while (!run.z.halted && run.z.cycles < limit) run.Run(run.z.cycles + slice);
    return run.z.halted != 0;
}

}  // namespace translate_test
