// The flag arithmetic of translated code against the interpreter's own rules
// (m68k_flags.h): every size, every set of live flags, operands at the edges
// of each size and seeded random ones. A flag outside the live set must keep
// its byte; one inside must equal the interpreter's.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "core/m68k/m68k_interpreter.h"
#include "core/m68k/translated_flags.h"

namespace {

using quillmar::M68KContext;
using quillmar::SizeIndex;

std::vector<uint32_t> Operands() {
    std::vector<uint32_t> values = {0,          1,          2,          0x7F,       0x80,       0x81,
                                    0xFF,       0x100,      0x7FFF,     0x8000,     0x8001,     0xFFFF,
                                    0x10000,    0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFF, 0xFFFFFF80,
                                    0x12345678, 0xC0000000, 0x40000000, 0x00C0,     0x4000};
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) values.push_back(random());
    return values;
}

// A context with every flag byte at a given start (0 or 1 each, from a pattern).
M68KContext WithFlags(uint32_t pattern) {
    M68KContext c;
    c.flagC = pattern & 1;
    c.flagV = (pattern >> 1) & 1;
    c.flagZ = (pattern >> 2) & 1;
    c.flagN = (pattern >> 3) & 1;
    c.flagX = (pattern >> 4) & 1;
    return c;
}

::testing::AssertionResult SameFlags(const M68KContext& got, const M68KContext& start, const M68KContext& want,
                                     unsigned live) {
    const uint8_t M68KContext::*bytes[5] = {&M68KContext::flagC, &M68KContext::flagV, &M68KContext::flagZ,
                                            &M68KContext::flagN, &M68KContext::flagX};
    const char* names = "CVZNX";
    for (int f = 0; f < 5; ++f) {
        const uint8_t expected = (live >> f) & 1 ? want.*bytes[f] : start.*bytes[f];
        if (got.*bytes[f] != expected)
            return ::testing::AssertionFailure() << "flag " << names[f] << " is " << int(got.*bytes[f]) << ", not "
                                                 << int(expected) << " (live " << live << ")";
    }
    return ::testing::AssertionSuccess();
}

template <typename T>
constexpr SizeIndex SizeOfType() {
    return sizeof(T) == 1 ? quillmar::SizeByte : sizeof(T) == 2 ? quillmar::SizeWord : quillmar::SizeLong;
}

// The interpreter's operation whose flags the helper of the same kind takes;
// Cmp is Sub whose result nothing keeps (its borrow computed apart).
enum class Op { Add, Sub, Cmp, AddX, SubX, Logic };

template <typename T, Op K, unsigned Live>
uint32_t Helper(M68KContext& c, uint32_t d, uint32_t s) {
    if constexpr (K == Op::Add) return quillmar::AddWithFlags<T, Live>(c, d, s);
    if constexpr (K == Op::Sub) return quillmar::SubWithFlags<T, Live>(c, d, s);
    if constexpr (K == Op::Cmp) return quillmar::SubWithFlags<T, Live, false>(c, d, s);
    if constexpr (K == Op::AddX) return quillmar::AddExtendedWithFlags<T, Live>(c, d, s);
    if constexpr (K == Op::SubX) return quillmar::SubExtendedWithFlags<T, Live>(c, d, s);
    quillmar::LogicFlagsOf<T, Live>(c, d);
    return d & quillmar::SizeMask[SizeOfType<T>()];
}

uint32_t Reference(M68KContext& c, Op k, uint32_t d, uint32_t s, SizeIndex size) {
    switch (k) {
        case Op::Add: return c.AddFlags(d, s, size, false, false);
        case Op::Sub:
        case Op::Cmp: return c.SubFlags(d, s, size, false, false, true);
        case Op::AddX: return c.AddFlags(d, s, size, true, true);
        case Op::SubX: return c.SubFlags(d, s, size, true, true, true);
        default: c.LogicFlags(d, size); return d & quillmar::SizeMask[size];
    }
}

// X is never set by the logic flags: the live sets tried for them leave it out.
template <typename T, Op K, unsigned... Live>
void CheckArithmetic(std::integer_sequence<unsigned, Live...>) {
    const std::vector<uint32_t> values = Operands();
    for (uint32_t pattern : {0u, 31u, 4u, 16u, 20u}) {
        for (uint32_t d : values) {
            for (uint32_t s : values) {
                M68KContext want = WithFlags(pattern);
                const uint32_t expected = Reference(want, K, d, s, SizeOfType<T>());
                (
                    [&] {
                        constexpr unsigned live = K == Op::Logic ? Live & 15 : Live;
                        const M68KContext start = WithFlags(pattern);
                        M68KContext got = start;
                        const uint32_t r = Helper<T, K, live>(got, d, s);
                        ASSERT_EQ(r, expected) << "size " << sizeof(T) << " op " << int(K) << " " << d << ", " << s;
                        ASSERT_TRUE(SameFlags(got, start, want, live))
                            << "size " << sizeof(T) << " op " << int(K) << " " << d << ", " << s;
                    }(),
                    ...);
            }
        }
    }
}

// Live sets: none, each flag alone, the common pairs, all; with overflow or
// two flags or more the x86-64 build reads the host's own flags.
using LiveSets = std::integer_sequence<unsigned, 0, 1, 2, 4, 8, 16, 5, 12, 15, 17, 31, 3, 6, 18, 24, 28>;

template <typename T>
void CheckAllArithmetic() {
    CheckArithmetic<T, Op::Add>(LiveSets{});
    CheckArithmetic<T, Op::Sub>(LiveSets{});
    CheckArithmetic<T, Op::Cmp>(LiveSets{});
    CheckArithmetic<T, Op::AddX>(LiveSets{});
    CheckArithmetic<T, Op::SubX>(LiveSets{});
    CheckArithmetic<T, Op::Logic>(LiveSets{});
}

TEST(TranslatedFlags, ArithmeticAndLogicEqualTheInterpretersAtEverySize) {
    CheckAllArithmetic<uint8_t>();
    CheckAllArithmetic<uint16_t>();
    CheckAllArithmetic<uint32_t>();
}

template <typename T, quillmar::ShiftKind Kind, bool Left, unsigned Count>
void CheckShift() {
    for (uint32_t pattern : {0u, 31u, 16u}) {
        for (uint32_t v : Operands()) {
            M68KContext want = WithFlags(pattern);
            const uint32_t expected = want.ShiftFlags(Kind, Left, v, Count, SizeOfType<T>());
            const M68KContext start = WithFlags(pattern);
            M68KContext got = start;
            const uint32_t r = quillmar::ShiftWithFlags<T, Kind, Left, Count, 31>(got, v);
            ASSERT_EQ(r, expected) << "size " << sizeof(T) << " kind " << int(Kind) << " left " << Left << " count "
                                   << Count << " value " << v;
            ASSERT_TRUE(SameFlags(got, start, want, 31)) << "size " << sizeof(T) << " kind " << int(Kind) << " left "
                                                         << Left << " count " << Count << " value " << v;
            M68KContext none = start;
            ASSERT_EQ((quillmar::ShiftWithFlags<T, Kind, Left, Count, 0>(none, v)), expected);
            ASSERT_TRUE(SameFlags(none, start, want, 0));
        }
    }
}

template <typename T, quillmar::ShiftKind Kind, bool Left, unsigned... Count>
void CheckCounts(std::integer_sequence<unsigned, Count...>) {
    (CheckShift<T, Kind, Left, Count + 1>(), ...);
}

template <typename T>
void CheckAllShifts() {
    using Counts = std::make_integer_sequence<unsigned, 8>;
    CheckCounts<T, quillmar::ShiftArithmetic, true>(Counts{});
    CheckCounts<T, quillmar::ShiftArithmetic, false>(Counts{});
    CheckCounts<T, quillmar::ShiftLogical, true>(Counts{});
    CheckCounts<T, quillmar::ShiftLogical, false>(Counts{});
    CheckCounts<T, quillmar::ShiftRotate, true>(Counts{});
    CheckCounts<T, quillmar::ShiftRotate, false>(Counts{});
}

// The interpreter's loop, bit by bit, against one host shift for every count
// an immediate can give (1 to 8; 8 shifts a byte right out).
TEST(TranslatedFlags, ConstantShiftsEqualTheInterpretersLoop) {
    CheckAllShifts<uint8_t>();
    CheckAllShifts<uint16_t>();
    CheckAllShifts<uint32_t>();
}

}  // namespace
