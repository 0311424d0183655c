// The ED group: 16-bit carry arithmetic, port I/O by C, interrupt control,
// I and R, RRD/RLD and the block instructions. Undefined codes are 8-T NOPs.
#include "sound/z80/z80_context.h"

namespace quillmar {

namespace {

inline void BlockIoFlags(Z80Context& z) { z.f = uint8_t((z.f & kFlagC) | (z.regs[kRegB] == 0 ? kFlagZ : 0) | kFlagN); }

// One step of a block instruction; true when a repeating form must run again.
bool BlockStep(Z80Context& z, int kind, int step, bool repeat) {
    switch (kind) {
        case 0: return z.BlockTransfer(step, repeat);  // LDI LDD LDIR LDDR
        case 1: {                                      // CPI CPD CPIR CPDR
            uint16_t hl = z.HL();
            uint8_t v = z.Read8(hl);
            z.SetHL(uint16_t(hl + step));
            uint16_t bc = uint16_t(z.BC() - 1);
            z.SetBC(bc);
            uint8_t a = z.regs[kRegA];
            uint8_t d = uint8_t(a - v);
            uint8_t h = uint8_t((a ^ v ^ d) & kFlagH);
            uint8_t n = uint8_t(d - (h ? 1 : 0));
            z.f = uint8_t((z.f & kFlagC) | (d & kFlagS) | (d == 0 ? kFlagZ : 0) | h | (bc != 0 ? kFlagPV : 0) | kFlagN |
                          ((n & 0x02) << 4) | (n & kFlag3));
            return repeat && bc != 0 && v != a;
        }
        case 2: {  // INI IND INIR INDR: the port is read with B before the decrement
            uint8_t v = z.bus->In(z.BC());
            uint16_t hl = z.HL();
            z.Write8(hl, v);
            z.SetHL(uint16_t(hl + step));
            --z.regs[kRegB];
            BlockIoFlags(z);
            return repeat && z.regs[kRegB] != 0;
        }
        default: {  // OUTI OUTD OTIR OTDR: the port is written with B after it
            uint16_t hl = z.HL();
            uint8_t v = z.Read8(hl);
            --z.regs[kRegB];
            z.bus->Out(z.BC(), v);
            z.SetHL(uint16_t(hl + step));
            BlockIoFlags(z);
            return repeat && z.regs[kRegB] != 0;
        }
    }
}

}  // namespace

void Z80Context::ExecuteED() { ExecuteED(FetchOpcode()); }

void Z80Context::ExecuteED(uint8_t op) {
    r = uint8_t(r + 1);
    instructionCycles += 8;
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
    uint8_t& a = regs[kRegA];

    if (x == 2) {
        if (z > 3 || y < 4) return;
        instructionCycles += 8;
        const int step = (y & 1) ? -1 : 1;
        if (BlockStep(*this, z, step, y >= 6)) {
            // Each repetition is a new instruction: its own fetches and interrupt check.
            pc = uint16_t(pc - 2);
            instructionCycles += 5;
        }
        return;
    }
    if (x != 1) return;

    switch (z) {
        case 0: {  // IN r,(C); code 6 only sets the flags
            uint8_t v = bus->In(BC());
            if (y != 6) regs[y] = v;
            f = uint8_t((f & kFlagC) | SzpTable[v]);
            instructionCycles += 4;
            return;
        }
        case 1:  // OUT (C),r; code 6 writes 0
            bus->Out(BC(), y == 6 ? 0 : regs[y]);
            instructionCycles += 4;
            return;
        case 2:
            if (q)
                Adc16(GetPair(p, kIndexHL));
            else
                Sbc16(GetPair(p, kIndexHL));
            instructionCycles += 7;
            return;
        case 3: {
            uint16_t address = Fetch16();
            if (q)
                SetPair(p, kIndexHL, Read16(address));
            else
                Write16(address, GetPair(p, kIndexHL));
            instructionCycles += 12;
            return;
        }
        case 4: {  // NEG
            uint8_t v = a;
            a = 0;
            Alu8(2, v);
            return;
        }
        case 5:  // RETN, and RETI alike
            pc = Pop();
            iff1 = iff2;
            pcChanged = 1;
            instructionCycles += 6;
            return;
        case 6: im = Z80InterruptModeMap[y]; return;
        default: break;
    }
    switch (y) {
        case 0:
            i = a;
            instructionCycles += 1;
            return;
        case 1:
            r = a;
            instructionCycles += 1;
            return;
        case 2:
        case 3:
            a = y == 2 ? i : r;
            f = uint8_t((f & kFlagC) | (SzpTable[a] & (kFlagS | kFlagZ | 0x28)) | (iff2 ? kFlagPV : 0));
            instructionCycles += 1;
            return;
        case 4: {  // RRD
            uint16_t hl = HL();
            uint8_t v = Read8(hl);
            Write8(hl, uint8_t(a << 4 | v >> 4));
            a = uint8_t((a & 0xF0) | (v & 0x0F));
            f = uint8_t((f & kFlagC) | SzpTable[a]);
            instructionCycles += 10;
            return;
        }
        case 5: {  // RLD
            uint16_t hl = HL();
            uint8_t v = Read8(hl);
            Write8(hl, uint8_t(v << 4 | (a & 0x0F)));
            a = uint8_t((a & 0xF0) | v >> 4);
            f = uint8_t((f & kFlagC) | SzpTable[a]);
            instructionCycles += 10;
            return;
        }
        default: return;
    }
}

}  // namespace quillmar
