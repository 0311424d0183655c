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
// clang-format on
