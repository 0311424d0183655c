/*
 * Each function trims its operands to the operation's width, sets the context's flag bytes and
 * returns the result, leaving the caller to store it. Addition and subtraction use the host's
 * overflow builtins unless X or a sticky Z takes part, when they compute in 64 bits. X is the
 * state that links calls: extended arithmetic, BCD and rotates through X take in what an earlier
 * operation left there, so the parts of a long number must run from lowest to highest.
 */
#pragma once
// Results and condition flags of the 68000's arithmetic, BCD and shifts: one
// implementation for the interpreter and translated code, which take turns on
// one program and must leave bit-identical flags for each other.
#include "core/m68k/m68k_context.h"

namespace quillmar {

// Bits above the operand size are ignored: 0x1200 tested as a byte sets Z.
inline void M68KContext::LogicFlags(uint32_t result, SizeIndex size) {
    flagN = (result & SizeSign[size]) != 0;
    flagZ = (result & SizeMask[size]) == 0;
    flagV = 0;
    flagC = 0;
}

// Without X: the host's add or subtract at the operation's width gives carry
// and overflow.
template <class U, class I>
QUILLMAR_M68K_INLINE uint32_t AddAtWidth(M68KContext& cpu, uint32_t dst, uint32_t src) {
    U r;
    const bool carry = __builtin_add_overflow(U(dst), U(src), &r);
    I ignored;
    // Signed overflow needs its own add: as bytes, 0x7F + 0x01 sets V but not C, while 0xFF + 0x01
    // sets C but not V.
    cpu.flagV = __builtin_add_overflow(I(dst), I(src), &ignored);
    cpu.flagC = carry;
    cpu.flagX = carry;
    cpu.flagN = I(r) < 0;
    cpu.flagZ = r == 0;
    return r;
}

template <class U, class I>
QUILLMAR_M68K_INLINE uint32_t SubAtWidth(M68KContext& cpu, uint32_t dst, uint32_t src, bool setX) {
    U r;
    const bool borrow = __builtin_sub_overflow(U(dst), U(src), &r);
    I ignored;
    cpu.flagV = __builtin_sub_overflow(I(dst), I(src), &ignored);
    cpu.flagC = borrow;
    // With setX false X survives, as a compare requires.
    if (setX) cpu.flagX = borrow;
    cpu.flagN = I(r) < 0;
    cpu.flagZ = r == 0;
    return r;
}

QUILLMAR_M68K_INLINE uint32_t M68KContext::AddFlags(uint32_t dst, uint32_t src, SizeIndex size, bool useX,
                                                    bool stickyZ) {
    if (!useX && !stickyZ) {
        if (size == SizeByte) return AddAtWidth<uint8_t, int8_t>(*this, dst, src);
        if (size == SizeWord) return AddAtWidth<uint16_t, int16_t>(*this, dst, src);
        return AddAtWidth<uint32_t, int32_t>(*this, dst, src);
    }
    const uint32_t m = SizeMask[size];
    const uint32_t s = SizeSign[size];
    const uint64_t x = (useX && flagX) ? 1 : 0;
    // 64 bits keep the carry out of a long. For bytes, 0xFF + 0x00 with X set gives 0x100: bit 8
    // becomes C and X, and the result is 0.
    const uint64_t t = uint64_t(dst & m) + uint64_t(src & m) + x;
    const uint32_t r = uint32_t(t) & m;
    flagC = flagX = uint8_t((t >> (8 * SizeBytes[size])) & 1);
    flagV = ((~(dst ^ src)) & s & (r ^ dst)) != 0;
    flagN = (r & s) != 0;
    // A sticky Z can only be cleared, so after a multi-part sum it tells whether all parts were
    // zero, provided it was set beforehand.
    flagZ = stickyZ ? uint8_t(flagZ && r == 0) : uint8_t(r == 0);
    return r;
}

QUILLMAR_M68K_INLINE uint32_t M68KContext::SubFlags(uint32_t dst, uint32_t src, SizeIndex size, bool useX, bool stickyZ,
                                                    bool setX) {
    if (!useX && !stickyZ) {
        if (size == SizeByte) return SubAtWidth<uint8_t, int8_t>(*this, dst, src, setX);
        if (size == SizeWord) return SubAtWidth<uint16_t, int16_t>(*this, dst, src, setX);
        return SubAtWidth<uint32_t, int32_t>(*this, dst, src, setX);
    }
    const uint32_t m = SizeMask[size];
    const uint32_t s = SizeSign[size];
    const uint64_t x = (useX && flagX) ? 1 : 0;
    // A borrow wraps and sets the upper bits, so the bit just above the operand reads 1.
    const uint64_t t = uint64_t(dst & m) - uint64_t(src & m) - x;
    const uint32_t r = uint32_t(t) & m;
    flagC = uint8_t((t >> (8 * SizeBytes[size])) & 1);
    if (setX) flagX = flagC;
    // Overflow needs operands of unlike sign and a result whose sign differs from dst: 0x80 - 0x01
    // = 0x7F.
    flagV = (s & (dst ^ r) & (dst ^ src)) != 0;
    flagN = (r & s) != 0;
    flagZ = stickyZ ? uint8_t(flagZ && r == 0) : uint8_t(r == 0);
    return r;
}

inline uint8_t M68KContext::BcdArith(bool add, uint8_t src, uint8_t dst) {
    const int x = flagX;
    int t;
    if (add) {
        t = src + dst + x;
        // 0x19 + 0x28 gives 0x41; the low digits exceed 9, so adding 6 makes 0x47.
        if ((src & 0xF) + (dst & 0xF) + x > 9) t += 6;
        flagC = flagX = t > 0x99;
        if (flagC) t += 0x60;
    } else {
        t = dst - src - x;
        if ((dst & 0xF) - (src & 0xF) - x < 0) t -= 6;
        flagC = flagX = t < 0;
        // 0x00 - 0x01 goes from -1 to -7, then to -0x67, whose low byte is 0x99 with C and X set.
        if (flagC) t -= 0x60;
    }
    const uint8_t r = uint8_t(t & 0xFF);
    flagZ = uint8_t(flagZ && r == 0);
    flagN = (r & 0x80) != 0;
    return r;
}

QUILLMAR_M68K_INLINE uint32_t M68KContext::ShiftFlags(ShiftKind kind, bool left, uint32_t value, uint32_t count,
                                                      SizeIndex size) {
    const uint32_t m = SizeMask[size];
    const uint32_t s = SizeSign[size];
    uint32_t v = value & m;
    flagV = 0;
    // A count of zero skips the loop, so this value of C stands and X is untouched.
    flagC = kind == ShiftRotateExtend ? flagX : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const bool out = left ? (v & s) != 0 : (v & 1) != 0;
        uint32_t in = 0;
        switch (kind) {
            case ShiftArithmetic: in = left ? 0 : (v & s); break;
            case ShiftLogical: in = 0; break;
            // X is read before this step's outgoing bit replaces it below, so it acts as one more
            // bit of the ring.
            case ShiftRotateExtend: in = flagX ? (left ? 1 : s) : 0; break;
            case ShiftRotate: in = out ? (left ? 1 : s) : 0; break;
        }
        const uint32_t n = left ? (((v << 1) & m) | in) : ((v >> 1) | in);
        flagC = out;
        if (kind != ShiftRotate) flagX = out;
        // V records a sign change at any step: byte 0x40 shifted left twice passes through 0x80
        // and ends at 0 with V set.
        if (kind == ShiftArithmetic && left && ((n ^ v) & s) != 0) flagV = 1;
        v = n;
    }
    flagN = (v & s) != 0;
    flagZ = v == 0;
    return v;
}

}  // namespace quillmar
