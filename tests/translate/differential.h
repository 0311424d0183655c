#pragma once
// Runs one program under two executors side by side and compares them: the
// whole context and the cycle count after every slice, work RAM, and the I/O
// log. Slices end at deadlines from a seeded schedule; interrupts are raised
// between slices by the same schedule.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/run/run_m68k.h"
#include "tests/translate/log_bus.h"

namespace translate_test {

struct Executor {
    LogBus bus;
    quillmar::M68KContext cpu;
    quillmar::RunMode mode = quillmar::RunMode::Interp;
};

// Registers and memory a run starts from.
struct Start {
    uint32_t pc = 0;
    uint32_t d[8] = {};
    uint32_t a[8] = {};
    uint16_t sr = 0x2700;
    uint32_t otherSp = 0;
    uint32_t waitStates = 0;
    std::vector<std::pair<uint32_t, uint16_t>> fixedReads;
};

inline std::unique_ptr<Executor> MakeExecutor(quillmar::RunMode mode, const std::vector<uint8_t>& data,
                                              const std::vector<uint8_t>& code, const Start& start) {
    auto e = std::make_unique<Executor>();
    e->mode = mode;
    e->bus.Attach(e->cpu, data, code);
    for (const auto& [address, value] : start.fixedReads) e->bus.fixedReads[address] = value;
    quillmar::M68KContext& c = e->cpu;
    c.supervisor = 1;
    c.SetSR(start.sr);
    for (int i = 0; i < 8; ++i) {
        c.d[i] = start.d[i];
        c.a[i] = start.a[i];
    }
    c.otherSp = start.otherSp;
    c.pc = start.pc;
    c.waitStates = start.waitStates;
    return e;
}

// Compares what both executors must agree on; x is the translated one. With
// waitStates 0 the I/O stamps are equal; with waits, translated code has not
// yet charged the program-fetch waits since its last control point, so its
// stamp may be lower, by at most the words of one block (under 200).
inline ::testing::AssertionResult SameState(const Executor& x, const Executor& y, bool stampsExact) {
    const quillmar::M68KContext& a = x.cpu;
    const quillmar::M68KContext& b = y.cpu;
    auto fail = [&](const std::string& what) {
        char where[96];
        std::snprintf(where, sizeof where, " (pc %06X / %06X, cycles %llu / %llu)", a.pc, b.pc,
                      static_cast<unsigned long long>(a.cycles), static_cast<unsigned long long>(b.cycles));
        return ::testing::AssertionFailure() << what << where;
    };
    for (int i = 0; i < 8; ++i) {
        if (a.d[i] != b.d[i]) return fail("D" + std::to_string(i));
        if (a.a[i] != b.a[i]) return fail("A" + std::to_string(i));
    }
    if (a.pc != b.pc) return fail("pc");
    if (a.cycles != b.cycles) return fail("cycles");
    if (a.otherSp != b.otherSp) return fail("other stack pointer");
    if (a.StatusRegister() != b.StatusRegister()) return fail("status register");
    if (a.stopped != b.stopped || a.pendingLevel != b.pendingLevel) return fail("stopped or pending level");
    if (a.callDepth != b.callDepth) return fail("call depth");
    if (x.bus.work != y.bus.work) return fail("work RAM");
    if (x.bus.busRam != y.bus.busRam) return fail("bus RAM");
    if (x.bus.log.size() != y.bus.log.size()) return fail("I/O log length");
    for (size_t i = 0; i < x.bus.log.size(); ++i) {
        const Access& p = x.bus.log[i];
        const Access& q = y.bus.log[i];
        if (p.write != q.write || p.address != q.address || p.size != q.size || p.value != q.value)
            return fail("I/O access " + std::to_string(i));
        const bool stampOk = stampsExact ? p.cycle == q.cycle : p.cycle <= q.cycle && q.cycle - p.cycle < 200;
        if (!stampOk) return fail("I/O stamp " + std::to_string(i));
    }
    return ::testing::AssertionSuccess();
}

struct Schedule {
    uint32_t seed = 1;
    int slices = 2000;
    uint32_t maxSlice = 40;       // slice lengths 1..maxSlice cycles
    uint32_t interruptEvery = 0;  // raise a level every n slices on average (0: never)
    uint8_t level = 2;
};

// Runs both executors slice by slice, comparing after each; stops at the first
// difference. The first is normally Native, the second Blocks.
inline ::testing::AssertionResult RunSideBySide(Executor& x, Executor& y, const Schedule& schedule) {
    std::mt19937 random(schedule.seed);
    uint64_t deadline = x.cpu.cycles;
    const bool exact = x.cpu.waitStates == 0;
    for (int slice = 0; slice < schedule.slices; ++slice) {
        deadline += 1 + random() % schedule.maxSlice;
        if (schedule.interruptEvery != 0 && random() % schedule.interruptEvery == 0) {
            x.cpu.pendingLevel = y.cpu.pendingLevel = schedule.level;
        }
        quillmar::RunM68K(x.cpu, deadline, x.mode);
        quillmar::RunM68K(y.cpu, deadline, y.mode);
        ::testing::AssertionResult same = SameState(x, y, exact);
        if (!same) return same << " after slice " << slice << " (deadline " << deadline << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace translate_test
