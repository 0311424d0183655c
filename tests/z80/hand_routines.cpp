/*
 * Pairs small Z80 programs, kept as bytes, with C++ routines that carry out the first two block by
 * block, and with tables that lead from an address to its routine. z.pc selects the block on entry
 * and names the next one on exit, so a routine stopped by the deadline resumes at the same block
 * when called again. The program at 0300 has bytes but no routine.
 */
#include "tests/z80/hand_routines.h"

namespace quillmar::testing {

// With 9000 starting at 0 the outer loop runs three times, each pass adding 4, 3, 2 and 1 to the
// bytes at 8000 to 8003, then jumps to 0300.
std::vector<uint8_t> HandProgramAt0100() {
    return {
        0x06, 0x04,        // 0100 LD B,4
        0x21, 0x00, 0x80,  // 0102 LD HL,8000
        0x7E,              // 0105 LD A,(HL)
        0x80,              // 0106 ADD A,B
        0x77,              // 0107 LD (HL),A
        0x23,              // 0108 INC HL
        0x10, 0xFA,        // 0109 DJNZ 0105
        0xCD, 0x00, 0x02,  // 010B CALL 0200
        0x3A, 0x00, 0x90,  // 010E LD A,(9000)
        0x3C,              // 0111 INC A
        0x32, 0x00, 0x90,  // 0112 LD (9000),A
        0xFE, 0x03,        // 0115 CP 3
        0xC2, 0x00, 0x01,  // 0117 JP NZ,0100
        0x21, 0x00, 0x03,  // 011A LD HL,0300
        0xE9,              // 011D JP (HL)
    };
}

std::vector<uint8_t> HandProgramAt0200() { return {0x0C, 0xC9}; }  // INC C; RET
std::vector<uint8_t> HandProgramAt0300() { return {0xF3, 0x76}; }  // DI; HALT

// The check stands before the block's first instruction, so stopping here leaves the whole block
// to be run later.
#define BLOCK_START(address)                   \
    b##address : if (z.cycles >= z.deadline) { \
        z.pc = 0x##address;                    \
        return;                                \
    }

void SoundRoutine0100(Z80Context& z) {
    switch (z.pc) {
        case 0x0100: goto b0100;
        case 0x0105: goto b0105;
        case 0x010B: goto b010B;
        case 0x010E: goto b010E;
        default: z.FailNoSoundBlock(0x0100);
    }
    BLOCK_START(0100)
    z.r += 1;
    z.regs[kRegB] = 4;
    z.r += 1;
    z.SetPair(2, 0, 0x8000);
    z.cycles += 7 + 10;
    BLOCK_START(0105)
    z.r += 1;
    z.regs[kRegA] = z.Read8(z.HL());
    z.cycles += 7;
    z.r += 1;
    z.Alu8(0, z.regs[kRegB]);
    z.cycles += 4;
    z.r += 1;
    z.Write8(z.HL(), z.regs[kRegA]);
    z.cycles += 7;
    z.r += 2;
    z.SetPair(2, 0, uint16_t(z.GetPair(2, 0) + 1));
    // DJNZ leaves the flags alone, so B is lowered directly and not through Alu8.
    z.regs[kRegB] -= 1;
    if (z.regs[kRegB] != 0) {
        z.cycles += 6 + 13;
        goto b0105;
    }
    z.cycles += 6 + 8;
    BLOCK_START(010B)
    z.r += 1;
    z.Push(0x010E);
    z.cycles += 17;
    z.pc = 0x0200;
    // With 32 calls already nested, this returns with pc at 0200 instead of going deeper on the
    // C++ stack.
    if (z.depth >= 32) return;
    z.depth += 1;
    SoundRoutine0200(z);
    z.depth -= 1;
    // The called routine may have stopped at the deadline with pc still 0200; going on would skip
    // its work.
    if (z.pc != 0x010E) return;
    BLOCK_START(010E)
    z.r += 1;
    z.regs[kRegA] = z.Read8(0x9000);
    z.cycles += 13;
    z.r += 1;
    z.regs[kRegA] = z.Inc8(z.regs[kRegA]);
    z.cycles += 4;
    z.r += 1;
    z.Write8(0x9000, z.regs[kRegA]);
    z.cycles += 13;
    z.r += 2;
    z.Alu8(7, 3);
    z.cycles += 7 + 10;
    if (!(z.f & 0x40)) goto b0100;
    z.r += 2;
    z.SetPair(2, 0, 0x0300);
    z.cycles += 10 + 4;
    z.pc = z.HL();
}

void SoundRoutine0200(Z80Context& z) {
    switch (z.pc) {
        case 0x0200: goto b0200;
        default: z.FailNoSoundBlock(0x0200);
    }
    BLOCK_START(0200)
    z.r += 1;
    z.regs[kRegC] = z.Inc8(z.regs[kRegC]);
    z.cycles += 4;
    z.r += 1;
    z.pc = z.Pop();
    z.cycles += 10;
}

namespace {

const Z80BlockEntry kEntries[] = {
    {0x0100, {}, SoundRoutine0100}, {0x0105, {}, SoundRoutine0100}, {0x010B, {}, SoundRoutine0100},
    {0x010E, {}, SoundRoutine0100}, {0x0200, {}, SoundRoutine0200},
};
// The end is exclusive: 011E is one past the JP (HL) at 011D.
const Z80BlockRange kRanges[] = {
    {0x0100, 0x0105}, {0x0105, 0x010B}, {0x010B, 0x010E}, {0x010E, 0x011E}, {0x0200, 0x0202},
};
const TranslationTables kTables{{}, {}, {}, {kEntries, 5}, {kRanges, 5}};

}  // namespace

const TranslationTables& HandTables() { return kTables; }

}  // namespace quillmar::testing
