// The instruction descriptions against the processor's list of encodings and
// against what the interpreter does with every opcode: its time for the
// outcome met, the flags it is said to set (written whatever they held) and
// the flags it is said not to read (changing them changes nothing else).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "core/m68k/instruction_set.h"
#include "test_bus.h"
#include "tests/m68k/processor_opcodes.h"

namespace {

using m68ktest::TestBus;
using m68ktest::TestCpu;
using quillmar::M68KFamily;
using quillmar::M68KInstruction;
using quillmar::M68KTiming;

constexpr uint32_t kCode = 0x2000;
constexpr uint16_t kExtension = TestCpu::kAnyExtension;

struct Outcome {
    std::array<uint32_t, 8> d{}, a{};
    uint32_t pc = 0, cycles = 0, writes = 0;
    uint8_t flags = 0;
    uint8_t writtenByte = 0;  // the last byte written (Scc's)
    bool raised = false;
    bool operator==(const Outcome&) const = default;
};

uint8_t Flags(const quillmar::M68KContext& c) {
    return uint8_t(c.flagC | c.flagV << 1 | c.flagZ << 2 | c.flagN << 3 | c.flagX << 4);
}

// Runs the opcode once from a fixed state with the given flags (C V Z N X from bit 0).
Outcome RunOpcode(TestCpu& t, uint16_t op, uint8_t flags) {
    t.AnyOpcodeAt(kCode, op, uint16_t(0x2700 | flags));
    t.bus.NoteWrites();
    Outcome o;
    o.cycles = t.Run(kCode);
    for (int i = 0; i < 8; ++i) {
        o.d[i] = t.cpu.d[i];
        o.a[i] = t.cpu.a[i];
    }
    o.pc = t.cpu.pc;
    o.flags = Flags(t.cpu);
    o.raised = o.pc >= TestCpu::Handler(0) && o.pc < TestCpu::Handler(256);
    bool vectorsHit = false;
    for (uint32_t address : t.bus.written) {
        o.writes = o.writes * 31 + address * 257 + t.bus.data[address];
        o.writtenByte = t.bus.data[address];
        vectorsHit = vectorsHit || address < 0x400;
    }
    t.bus.Clear();
    if (vectorsHit) {
        for (uint32_t v = 0; v < 256; ++v) TestBus::PutLong(t.bus.data, v * 4, TestCpu::Handler(v));
    }
    return o;
}

std::string Hex(uint32_t op) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", op);
    return text;
}

TEST(M68KDescription, LegalExactlyWhereTheProcessorDefinesAnInstruction) {
    int mismatches = 0;
    for (uint32_t op = 0; op < 65536; ++op) {
        const bool legal = quillmar::Describe(uint16_t(op)).Legal();
        const bool listed = m68ktest::ProcessorEncoding(uint16_t(op)) != nullptr;
        if (legal != listed && ++mismatches <= 10) {
            ADD_FAILURE() << Hex(op) << (legal ? " described legal" : " described illegal");
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The time the description gives for the outcome the run met.
uint32_t ExpectedTime(const M68KInstruction& d, uint16_t op, const Outcome& o, const TestCpu& t) {
    const uint32_t next = kCode + 2 * uint32_t(t.cpu.wordsFetched);
    switch (d.timing) {
        case M68KTiming::Fixed: return d.time;
        case M68KTiming::Branch: return o.pc != next ? d.otherTime : d.time;
        case M68KTiming::Dbcc:
            if (o.pc != next) return d.otherTime;
            return (o.d[op & 7] & 0xFFFF) == 0xFFFF ? quillmar::times::kDbccExpired : d.time;
        case M68KTiming::SccRegister: return (o.d[op & 7] & 0xFF) == 0xFF ? d.otherTime : d.time;
        case M68KTiming::PerShift: return d.time + quillmar::times::kShiftStep * 0;  // the count register holds 0
        case M68KTiming::PerBit: {
            // Every source is 0 here but an immediate and d8(PC,Xn), which reads the extension word itself.
            const uint32_t source = d.eaClass == 11 || d.eaClass == 10 ? kExtension : 0;
            const uint32_t counted = (op & 0x100) ? (source ^ (source << 1)) & 0xFFFF : source;
            return d.time + 2 * uint32_t(__builtin_popcount(counted));
        }
        case M68KTiming::PerRegister:
            return d.time + quillmar::times::MovemPerRegister(d.size) * uint32_t(__builtin_popcount(kExtension));
        case M68KTiming::MayRaise: return o.raised ? d.otherTime : d.time;
    }
    return 0;
}

TEST(M68KDescription, TimesAreTheInterpretersForEveryOpcode) {
    TestCpu t;
    testing::internal::CaptureStderr();
    int mismatches = 0;
    for (uint32_t op = 0; op < 65536; ++op) {
        const M68KInstruction& d = quillmar::Describe(uint16_t(op));
        const Outcome o = RunOpcode(t, uint16_t(op), 0);
        const uint32_t expected = ExpectedTime(d, uint16_t(op), o, t);
        if (o.cycles != expected && ++mismatches <= 10) {
            ADD_FAILURE() << Hex(op) << " took " << o.cycles << ", described " << expected;
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mismatches, 0);
}

// A flag the instruction sets and does not read ends the same whatever it held;
// one it neither sets nor reads is left as it was; and one it does not read
// changes nothing else.
TEST(M68KDescription, FlagsSetAndReadAreWhatTheInterpreterDoes) {
    TestCpu t;
    testing::internal::CaptureStderr();
    int mismatches = 0;
    const auto fail = [&](uint32_t op, const char* what, uint8_t flag) {
        if (++mismatches <= 10) ADD_FAILURE() << Hex(op) << ": " << what << " (flag bit " << int(flag) << ")";
    };
    for (uint32_t op = 0; op < 65536; ++op) {
        const M68KInstruction& d = quillmar::Describe(uint16_t(op));
        if (!d.Legal()) continue;
        for (const uint8_t base : {uint8_t(0), quillmar::kAllFlags}) {
            const Outcome before = RunOpcode(t, uint16_t(op), base);
            if (before.raised) continue;
            for (uint8_t f = 1; f <= quillmar::kFlagX; f = uint8_t(f << 1)) {
                const Outcome toggled = RunOpcode(t, uint16_t(op), uint8_t(base ^ f));
                if (toggled.raised || (d.flagsRead & f)) continue;
                if ((d.flagsSet & f) && (before.flags & f) != (toggled.flags & f))
                    fail(op, "a set flag kept its value", f);
                if (!(d.flagsSet & f) && (toggled.flags & f) != ((base ^ f) & f))
                    fail(op, "an untouched flag changed", f);
                Outcome a = before, b = toggled;
                a.flags &= uint8_t(~f);
                b.flags &= uint8_t(~f);
                if (!(a == b)) fail(op, "a flag it does not read changed the outcome", f);
            }
        }
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mismatches, 0);
}

// An instruction that may raise an exception reads every flag: its frame holds SR.
TEST(M68KDescription, AnExceptionReadsEveryFlag) {
    for (uint32_t op = 0; op < 65536; ++op) {
        const M68KInstruction& d = quillmar::Describe(uint16_t(op));
        if (d.mayRaise) {
            EXPECT_EQ(d.flagsRead, quillmar::kAllFlags) << Hex(op);
        }
    }
}

}  // namespace
