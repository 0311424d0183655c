#pragma once
// The case labels of a switch over every value of an opcode byte, for the
// decoders that give each opcode its own template instance:
// Z80_OPCODE_CASES(CASE) expands to CASE(0x00) CASE(0x01) ... CASE(0xFF).
// clang-format does not settle on one layout of these lines.
// clang-format off
#define Z80_OPCODE_CASES8(CASE, n) \
    CASE(n) CASE(n + 1) CASE(n + 2) CASE(n + 3) CASE(n + 4) CASE(n + 5) CASE(n + 6) CASE(n + 7)
#define Z80_OPCODE_CASES64(CASE, n) \
    Z80_OPCODE_CASES8(CASE, n) Z80_OPCODE_CASES8(CASE, n + 8) Z80_OPCODE_CASES8(CASE, n + 16) \
    Z80_OPCODE_CASES8(CASE, n + 24) Z80_OPCODE_CASES8(CASE, n + 32) Z80_OPCODE_CASES8(CASE, n + 40) \
    Z80_OPCODE_CASES8(CASE, n + 48) Z80_OPCODE_CASES8(CASE, n + 56)
#define Z80_OPCODE_CASES(CASE) \
    Z80_OPCODE_CASES64(CASE, 0x00) Z80_OPCODE_CASES64(CASE, 0x40) Z80_OPCODE_CASES64(CASE, 0x80) \
    Z80_OPCODE_CASES64(CASE, 0xC0)
// The same 256 values as two hex digits, for names made by pasting:
// Z80_OPCODE_DIGITS(X) expands to X(0, 0) X(0, 1) ... X(F, F), so X can form
// both 0x##h##l and a label run_##h##l.
#define Z80_OPCODE_DIGITS16(X, h) \
    X(h, 0) X(h, 1) X(h, 2) X(h, 3) X(h, 4) X(h, 5) X(h, 6) X(h, 7) \
    X(h, 8) X(h, 9) X(h, A) X(h, B) X(h, C) X(h, D) X(h, E) X(h, F)
#define Z80_OPCODE_DIGITS(X) \
    Z80_OPCODE_DIGITS16(X, 0) Z80_OPCODE_DIGITS16(X, 1) Z80_OPCODE_DIGITS16(X, 2) Z80_OPCODE_DIGITS16(X, 3) \
    Z80_OPCODE_DIGITS16(X, 4) Z80_OPCODE_DIGITS16(X, 5) Z80_OPCODE_DIGITS16(X, 6) Z80_OPCODE_DIGITS16(X, 7) \
    Z80_OPCODE_DIGITS16(X, 8) Z80_OPCODE_DIGITS16(X, 9) Z80_OPCODE_DIGITS16(X, A) Z80_OPCODE_DIGITS16(X, B) \
    Z80_OPCODE_DIGITS16(X, C) Z80_OPCODE_DIGITS16(X, D) Z80_OPCODE_DIGITS16(X, E) Z80_OPCODE_DIGITS16(X, F)
// clang-format on
