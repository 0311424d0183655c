#pragma once
// Flag arithmetic of translated code: the results and flags of m68k_flags.h,
// taken with the host's own arithmetic at the operation's width (T is uint8_t,
// uint16_t or uint32_t), computing only the flags in Live (C V Z N X from bit
// 0, as the context's flag bytes lie). The translator knows at each
// instruction which flags a later reader needs; the rest keep their bytes.
// Context is the processor's context or a routine's working copy of it
// (routine_state.h): both have the flag bytes by these names.
#include <type_traits>

#include "core/m68k/m68k_context.h"

namespace quillmar {

namespace flag_bits {
inline constexpr unsigned C = 1, V = 2, Z = 4, N = 8, X = 16;
}

// On x86-64 the host's own flags of one add or subtract are read from the
// instruction that made them (a set-on-condition each): the portable
// expressions below make the compiler repeat the operation for every flag.
// For a single carry or zero test the portable form lets the compiler branch
// on its own compare, so the host's flags are taken where two or more flags
// are live, or overflow, or the extend bit comes in.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUILLMAR_HOST_FLAGS 1
#else
#define QUILLMAR_HOST_FLAGS 0
#endif

template <unsigned Live>
inline constexpr bool kTakeHostFlags = QUILLMAR_HOST_FLAGS &&
                                       ((Live & flag_bits::V) != 0 ||
                                        (((Live & (flag_bits::C | flag_bits::X)) != 0) + ((Live & flag_bits::Z) != 0) +
                                         ((Live & flag_bits::N) != 0)) >= 2);

#if QUILLMAR_HOST_FLAGS
// d + s (+ X when Extended) or d - s (- X) at T's width, the live flags
// from the host's (each in a local: kept in registers, never packed); C and
// X are the carry or borrow out, Z only clears for the extended forms.
template <typename T, bool Subtract, bool Extended, unsigned Live, typename Context>
QUILLMAR_M68K_INLINE T HostArith(Context& c, T d, T s) {
    T r = d;
    bool carry, overflow, zero, negative;
    if constexpr (!Extended && !Subtract) {
        asm("add %[s], %[r]"
            : [r] "+q"(r), "=@ccc"(carry), "=@cco"(overflow), "=@ccz"(zero), "=@ccs"(negative)
            : [s] "iq"(s));
    } else if constexpr (!Extended) {
        asm("sub %[s], %[r]"
            : [r] "+q"(r), "=@ccc"(carry), "=@cco"(overflow), "=@ccz"(zero), "=@ccs"(negative)
            : [s] "iq"(s));
    } else if constexpr (!Subtract) {
        asm("bt $0, %k[x]\n\tadc %[s], %[r]"
            : [r] "+q"(r), "=@ccc"(carry), "=@cco"(overflow), "=@ccz"(zero), "=@ccs"(negative)
            : [s] "q"(s), [x] "r"(uint32_t(c.flagX)));
    } else {
        asm("bt $0, %k[x]\n\tsbb %[s], %[r]"
            : [r] "+q"(r), "=@ccc"(carry), "=@cco"(overflow), "=@ccz"(zero), "=@ccs"(negative)
            : [s] "q"(s), [x] "r"(uint32_t(c.flagX)));
    }
    if constexpr ((Live & flag_bits::C) != 0) c.flagC = carry;
    if constexpr ((Live & flag_bits::X) != 0) c.flagX = carry;
    if constexpr ((Live & flag_bits::V) != 0) c.flagV = overflow;
    if constexpr ((Live & flag_bits::Z) != 0) c.flagZ = Extended ? uint8_t(c.flagZ & zero) : uint8_t(zero);
    if constexpr ((Live & flag_bits::N) != 0) c.flagN = negative;
    return r;
}
#endif

// ADD.L then ADDX.L where the ADDX is the ADD's only reader: the low and high
// halves of one 64-bit add, the carry between them never made a flag. Z is of
// both halves (the ADD sets it, the ADDX only clears it); C, X, V and N are
// the ADDX's. A pair that doubles (each adds a register to itself) overflows
// where the carry out differs from the new sign: V is taken from those, not
// from the host's overflow flag, so the compiler can leave it to the paths
// that read it.
struct AddPair {
    uint32_t lo, hi;
};

template <unsigned Live, bool Doubles = false, typename Context>
QUILLMAR_M68K_INLINE AddPair AddPairWithFlags(Context& c, uint32_t dlo, uint32_t slo, uint32_t dhi, uint32_t shi) {
#if QUILLMAR_HOST_FLAGS
    uint32_t lo = dlo, hi = dhi;
    [[maybe_unused]] bool carry, overflow, negative;
    if constexpr (Doubles) {
        asm("add %[lo], %[lo]\n\tadc %[hi], %[hi]" : [lo] "+r"(lo), [hi] "+r"(hi), "=@ccc"(carry));
        negative = int32_t(hi) < 0;
        overflow = carry != negative;
    } else {
        asm("add %[slo], %[lo]\n\tadc %[shi], %[hi]"
            : [lo] "+r"(lo), [hi] "+r"(hi), "=@ccc"(carry), "=@cco"(overflow), "=@ccs"(negative)
            : [slo] "r"(slo), [shi] "r"(shi));
    }
#else
    const uint32_t lo = dlo + slo;
    const uint32_t in = lo < dlo;
    const uint32_t hi = dhi + shi + in;
    [[maybe_unused]] const bool carry = ((uint64_t(dhi) + shi + in) >> 32) != 0;
    [[maybe_unused]] const bool overflow = int32_t(~(dhi ^ shi) & (hi ^ dhi)) < 0;
    [[maybe_unused]] const bool negative = int32_t(hi) < 0;
#endif
    if constexpr ((Live & flag_bits::C) != 0) c.flagC = carry;
    if constexpr ((Live & flag_bits::X) != 0) c.flagX = carry;
    if constexpr ((Live & flag_bits::V) != 0) c.flagV = overflow;
    if constexpr ((Live & flag_bits::Z) != 0) c.flagZ = (lo | hi) == 0;
    if constexpr ((Live & flag_bits::N) != 0) c.flagN = negative;
    return {lo, hi};
}

// dst + src at the width; C and X are the carry out.
template <typename T, unsigned Live, typename Context>
QUILLMAR_M68K_INLINE uint32_t AddWithFlags(Context& c, uint32_t dst, uint32_t src) {
    using S = std::make_signed_t<T>;
    const T d = T(dst), s = T(src);
#if QUILLMAR_HOST_FLAGS
    if constexpr (kTakeHostFlags<Live>) {
        return HostArith<T, false, false, Live>(c, d, s);
    }
#endif
    const T r = T(d + s);
    if constexpr ((Live & (flag_bits::C | flag_bits::X)) != 0) {
        const uint8_t carry = r < d;
        if constexpr ((Live & flag_bits::C) != 0) c.flagC = carry;
        if constexpr ((Live & flag_bits::X) != 0) c.flagX = carry;
    }
    if constexpr ((Live & flag_bits::V) != 0) {
        S ignored;
        c.flagV = __builtin_add_overflow(S(d), S(s), &ignored);
    }
    if constexpr ((Live & flag_bits::Z) != 0) c.flagZ = r == 0;
    if constexpr ((Live & flag_bits::N) != 0) c.flagN = S(r) < 0;
    return r;
}

// dst - src at the width; C (and X, where Live asks for it) is the borrow.
// Kept: the result is used, so the borrow is best taken from the subtract
// that makes it.
template <typename T, unsigned Live, bool Kept = true, typename Context>
QUILLMAR_M68K_INLINE uint32_t SubWithFlags(Context& c, uint32_t dst, uint32_t src) {
    using S = std::make_signed_t<T>;
    const T d = T(dst), s = T(src);
#if QUILLMAR_HOST_FLAGS
    if constexpr (kTakeHostFlags<Live> || (Kept && (Live & (flag_bits::C | flag_bits::X)) != 0)) {
        return HostArith<T, true, false, Live>(c, d, s);
    }
#endif
    const T r = T(d - s);
    if constexpr ((Live & (flag_bits::C | flag_bits::X)) != 0) {
        const uint8_t borrow = d < s;
        if constexpr ((Live & flag_bits::C) != 0) c.flagC = borrow;
        if constexpr ((Live & flag_bits::X) != 0) c.flagX = borrow;
    }
    if constexpr ((Live & flag_bits::V) != 0) {
        S ignored;
        c.flagV = __builtin_sub_overflow(S(d), S(s), &ignored);
    }
    if constexpr ((Live & flag_bits::Z) != 0) c.flagZ = r == 0;
    if constexpr ((Live & flag_bits::N) != 0) c.flagN = S(r) < 0;
    return r;
}

// ADDX and SUBX (NEGX is 0 - src): X comes in, Z only ever clears, and C and
// X are the carry or borrow out.
template <typename T, unsigned Live, typename Context>
QUILLMAR_M68K_INLINE uint32_t AddExtendedWithFlags(Context& c, uint32_t dst, uint32_t src) {
    using S = std::make_signed_t<T>;
    const T d = T(dst), s = T(src);
#if QUILLMAR_HOST_FLAGS
    if constexpr (Live != 0) {
        return HostArith<T, false, true, Live>(c, d, s);
    }
#endif
    const T r = T(d + s + c.flagX);
    if constexpr ((Live & (flag_bits::C | flag_bits::X)) != 0) {
        const uint8_t carry = (uint64_t(d) + s + c.flagX) >> (8 * sizeof(T)) & 1;
        if constexpr ((Live & flag_bits::C) != 0) c.flagC = carry;
        if constexpr ((Live & flag_bits::X) != 0) c.flagX = carry;
    }
    if constexpr ((Live & flag_bits::V) != 0) c.flagV = S(T(~(d ^ s) & (r ^ d))) < 0;
    if constexpr ((Live & flag_bits::Z) != 0) c.flagZ = c.flagZ & (r == 0);
    if constexpr ((Live & flag_bits::N) != 0) c.flagN = S(r) < 0;
    return r;
}

template <typename T, unsigned Live, typename Context>
QUILLMAR_M68K_INLINE uint32_t SubExtendedWithFlags(Context& c, uint32_t dst, uint32_t src) {
    using S = std::make_signed_t<T>;
    const T d = T(dst), s = T(src);
#if QUILLMAR_HOST_FLAGS
    if constexpr (Live != 0) {
        return HostArith<T, true, true, Live>(c, d, s);
    }
#endif
    const T r = T(d - s - c.flagX);
    if constexpr ((Live & (flag_bits::C | flag_bits::X)) != 0) {
        const uint8_t borrow = (uint64_t(d) - s - c.flagX) >> (8 * sizeof(T)) & 1;
        if constexpr ((Live & flag_bits::C) != 0) c.flagC = borrow;
        if constexpr ((Live & flag_bits::X) != 0) c.flagX = borrow;
    }
    if constexpr ((Live & flag_bits::V) != 0) c.flagV = S(T((d ^ s) & (d ^ r))) < 0;
    if constexpr ((Live & flag_bits::Z) != 0) c.flagZ = c.flagZ & (r == 0);
    if constexpr ((Live & flag_bits::N) != 0) c.flagN = S(r) < 0;
    return r;
}

// N and Z of the value at the width, V = C = 0; X kept.
template <typename T, unsigned Live, typename Context>
QUILLMAR_M68K_INLINE void LogicFlagsOf(Context& c, uint32_t value) {
    using S = std::make_signed_t<T>;
    if constexpr ((Live & flag_bits::C) != 0) c.flagC = 0;
    if constexpr ((Live & flag_bits::V) != 0) c.flagV = 0;
    if constexpr ((Live & flag_bits::Z) != 0) c.flagZ = T(value) == 0;
    if constexpr ((Live & flag_bits::N) != 0) c.flagN = S(T(value)) < 0;
}

// A shift or plain rotate by a constant count of 1 to 8, as ShiftFlags takes
// it bit by bit: C (and X, but for a rotate) is the last bit out; V, for an
// arithmetic left shift, whether the sign changed on the way.
template <typename T, ShiftKind Kind, bool Left, unsigned Count, unsigned Live, typename Context>
QUILLMAR_M68K_INLINE uint32_t ShiftWithFlags(Context& c, uint32_t value) {
    static_assert(Count >= 1 && Count <= 8 && Kind != ShiftRotateExtend);
    using S = std::make_signed_t<T>;
    constexpr unsigned W = 8 * sizeof(T);
    const uint32_t v = T(value);
    uint32_t r;
    uint32_t out;
    if constexpr (Kind == ShiftRotate) {
        constexpr unsigned n = Count % W;
        r = n == 0 ? v : T(Left ? (v << n) | (v >> (W - n)) : (v >> n) | (v << (W - n)));
        out = Left ? (r & 1) : (r >> (W - 1)) & 1;
    } else if constexpr (Left) {
        r = T(uint64_t(v) << Count);
        out = (uint64_t(v) << Count >> W) & 1;
    } else if constexpr (Kind == ShiftArithmetic) {
        const int32_t sv = S(T(v));
        r = T(uint32_t(sv >> Count));
        out = uint32_t(sv >> (Count - 1)) & 1;
    } else {
        r = v >> Count;
        out = (v >> (Count - 1)) & 1;
    }
    if constexpr ((Live & flag_bits::C) != 0) c.flagC = uint8_t(out);
    if constexpr (Kind != ShiftRotate && (Live & flag_bits::X) != 0) c.flagX = uint8_t(out);
    if constexpr ((Live & flag_bits::V) != 0) {
        if constexpr (Kind == ShiftArithmetic && Left) {
            // The sign after each step is the next bit down: all Count + 1 top
            // bits (zeros below the value) must agree.
            const int64_t top = (int64_t(S(T(v))) * 256) >> (W - 1 - Count + 8);
            c.flagV = top != 0 && top != -1;
        } else {
            c.flagV = 0;
        }
    }
    if constexpr ((Live & flag_bits::Z) != 0) c.flagZ = r == 0;
    if constexpr ((Live & flag_bits::N) != 0) c.flagN = (r >> (W - 1)) & 1;
    return r;
}

}  // namespace quillmar
