// The unprefixed opcodes and the DD/FD index prefixes. One decoder per index
// choice (a template): the context's inline accessors get a constant index, so
// HL, H and L resolve at compile time.
#include "sound/z80/z80_context.h"

namespace quillmar {

namespace {

inline void Daa(Z80Context& z) {
    uint8_t a = z.regs[kRegA];
    uint8_t correction = 0, carry = 0;
    if ((z.f & kFlagH) || (a & 0x0F) > 9) correction |= 0x06;
    if ((z.f & kFlagC) || a > 0x99) {
        correction |= 0x60;
        carry = kFlagC;
    }
    uint8_t result = (z.f & kFlagN) ? uint8_t(a - correction) : uint8_t(a + correction);
    z.regs[kRegA] = result;
    z.f = uint8_t(SzpTable[result] | ((a ^ result) & kFlagH) | (z.f & kFlagN) | carry);
}

template <int I>
void ExecuteWith(Z80Context& z, uint8_t op) {
    z.instructionCycles += Z80CycleTable[op];
    const int y = (op >> 3) & 7;
    const int p = y >> 1;
    uint8_t& a = z.regs[kRegA];
    switch (op) {
        case 0x00: return;  // NOP
        case 0x08: z.ExAf(); return;
        case 0x10: {  // DJNZ
            int8_t d = int8_t(z.Read8(z.pc++));
            if (--z.regs[kRegB] != 0) {
                z.pc = uint16_t(z.pc + d);
                z.instructionCycles += 5;
            }
            return;
        }
        case 0x18: {  // JR e
            int8_t d = int8_t(z.Read8(z.pc++));
            z.pc = uint16_t(z.pc + d);
            return;
        }
        case 0x20: case 0x28: case 0x30: case 0x38: {  // JR cc,e
            int8_t d = int8_t(z.Read8(z.pc++));
            if (z.Condition(y - 4)) {
                z.pc = uint16_t(z.pc + d);
                z.instructionCycles += 5;
            }
            return;
        }
        case 0x01: case 0x11: case 0x21: case 0x31: z.SetPair(p, I, z.Fetch16()); return;
        case 0x09: case 0x19: case 0x29: case 0x39: z.Add16(I, z.GetPair(p, I)); return;
        case 0x02: z.Write8(z.BC(), a); return;
        case 0x12: z.Write8(z.DE(), a); return;
        case 0x22: z.Write16(z.Fetch16(), z.GetPair(2, I)); return;
        case 0x32: z.Write8(z.Fetch16(), a); return;
        case 0x0A: a = z.Read8(z.BC()); return;
        case 0x1A: a = z.Read8(z.DE()); return;
        case 0x2A: z.SetPair(2, I, z.Read16(z.Fetch16())); return;
        case 0x3A: a = z.Read8(z.Fetch16()); return;
        case 0x03: case 0x13: case 0x23: case 0x33: z.SetPair(p, I, uint16_t(z.GetPair(p, I) + 1)); return;
        case 0x0B: case 0x1B: case 0x2B: case 0x3B: z.SetPair(p, I, uint16_t(z.GetPair(p, I) - 1)); return;
        case 0x04: case 0x0C: case 0x14: case 0x1C: case 0x24: case 0x2C: case 0x3C:
            z.SetReg8(y, I, z.Inc8(z.GetReg8(y, I)));
            return;
        case 0x34: {
            uint16_t address = z.IndexAddress(I);
            z.Write8(address, z.Inc8(z.Read8(address)));
            return;
        }
        case 0x05: case 0x0D: case 0x15: case 0x1D: case 0x25: case 0x2D: case 0x3D:
            z.SetReg8(y, I, z.Dec8(z.GetReg8(y, I)));
            return;
        case 0x35: {
            uint16_t address = z.IndexAddress(I);
            z.Write8(address, z.Dec8(z.Read8(address)));
            return;
        }
        case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x3E:
            z.SetReg8(y, I, z.Read8(z.pc++));
            return;
        case 0x36: {  // LD (HL),n; the indexed form costs 19, 3 less than its parts
            uint16_t address = z.IndexAddress(I);
            z.Write8(address, z.Read8(z.pc++));
            if constexpr (I != kIndexHL) z.instructionCycles -= 3;
            return;
        }
        case 0x07: case 0x0F: case 0x17: case 0x1F: z.RotateA(y); return;
        case 0x27: Daa(z); return;
        case 0x2F:  // CPL
            a = uint8_t(~a);
            z.f = uint8_t((z.f & (kFlagS | kFlagZ | kFlagPV | kFlagC)) | (a & 0x28) | kFlagH | kFlagN);
            return;
        case 0x37:  // SCF
            z.f = uint8_t((z.f & (kFlagS | kFlagZ | kFlagPV)) | (a & 0x28) | kFlagC);
            return;
        case 0x3F:  // CCF
            z.f = uint8_t((z.f & (kFlagS | kFlagZ | kFlagPV)) | (a & 0x28) | ((z.f & kFlagC) ? kFlagH : kFlagC));
            return;

        case 0x76: z.halted = 1; return;  // HALT: PC already points past it
        case 0x40 ... 0x75:
        case 0x77 ... 0x7F: {
            const int src = op & 7;
            if (src == 6) z.regs[y] = z.Read8(z.IndexAddress(I));  // LD r,(IX+d): plain H and L
            else if (y == 6) z.Write8(z.IndexAddress(I), z.regs[src]);
            else z.SetReg8(y, I, z.GetReg8(src, I));
            return;
        }
        case 0x80 ... 0xBF: {
            const int src = op & 7;
            z.Alu8(y, src == 6 ? z.Read8(z.IndexAddress(I)) : z.GetReg8(src, I));
            return;
        }

        case 0xC0: case 0xC8: case 0xD0: case 0xD8: case 0xE0: case 0xE8: case 0xF0: case 0xF8:  // RET cc
            if (z.Condition(y)) {
                z.pc = z.Pop();
                z.instructionCycles += 6;
                z.pcChanged = 1;
            }
            return;
        case 0xC1: case 0xD1: case 0xE1: z.SetPair(p, I, z.Pop()); return;
        case 0xF1: {  // POP AF
            uint16_t v = z.Pop();
            z.f = uint8_t(v);
            a = uint8_t(v >> 8);
            return;
        }
        case 0xC9:  // RET
            z.pc = z.Pop();
            z.pcChanged = 1;
            return;
        case 0xD9: z.Exx(); return;
        case 0xE9:  // JP (HL)
            z.pc = z.GetPair(2, I);
            z.pcChanged = 1;
            return;
        case 0xF9: z.sp = z.GetPair(2, I); return;
        case 0xC2: case 0xCA: case 0xD2: case 0xDA: case 0xE2: case 0xEA: case 0xF2: case 0xFA: {  // JP cc,nn
            uint16_t target = z.Fetch16();
            if (z.Condition(y)) z.pc = target;
            return;
        }
        case 0xC3: z.pc = z.Fetch16(); return;
        case 0xCB: z.ExecuteCB(I); return;
        case 0xD3: {  // OUT (n),A
            uint8_t n = z.Read8(z.pc++);
            z.bus->Out(uint16_t(a << 8 | n), a);
            return;
        }
        case 0xDB: {  // IN A,(n): flags kept
            uint8_t n = z.Read8(z.pc++);
            a = z.bus->In(uint16_t(a << 8 | n));
            return;
        }
        case 0xE3: {  // EX (SP),HL
            uint16_t v = z.Read16(z.sp);
            z.Write16(z.sp, z.GetPair(2, I));
            z.SetPair(2, I, v);
            return;
        }
        case 0xEB: {  // EX DE,HL: never indexed
            uint16_t de = z.DE();
            z.SetDE(z.HL());
            z.SetHL(de);
            return;
        }
        case 0xF3: z.iff1 = z.iff2 = 0; return;
        case 0xFB:
            z.iff1 = z.iff2 = 1;
            z.eiDelay = 1;
            return;
        case 0xC4: case 0xCC: case 0xD4: case 0xDC: case 0xE4: case 0xEC: case 0xF4: case 0xFC: {  // CALL cc,nn
            uint16_t target = z.Fetch16();
            if (z.Condition(y)) {
                z.Push(z.pc);
                z.pc = target;
                z.instructionCycles += 7;
            }
            return;
        }
        case 0xC5: case 0xD5: case 0xE5: z.Push(z.GetPair(p, I)); return;
        case 0xF5: z.Push(uint16_t(a << 8 | z.f)); return;
        case 0xCD: {
            uint16_t target = z.Fetch16();
            z.Push(z.pc);
            z.pc = target;
            return;
        }
        case 0xDD:
        case 0xFD:
            // A prefix costs 4 and a fetch; the last of a chain wins.
            z.instructionCycles += 4;
            z.r = uint8_t(z.r + 1);
            if (op == 0xDD) ExecuteWith<kIndexIX>(z, z.FetchOpcode());
            else ExecuteWith<kIndexIY>(z, z.FetchOpcode());
            return;
        case 0xED: z.ExecuteED(); return;
        case 0xC6: case 0xCE: case 0xD6: case 0xDE: case 0xE6: case 0xEE: case 0xF6: case 0xFE:
            z.Alu8(y, z.Read8(z.pc++));
            return;
        default:  // RST
            z.Push(z.pc);
            z.pc = uint16_t(y * 8);
            return;
    }
}

}  // namespace

void Z80Context::Execute(uint8_t opcode, int index) {
    switch (index) {
        case kIndexHL: ExecuteWith<kIndexHL>(*this, opcode); break;
        case kIndexIX: ExecuteWith<kIndexIX>(*this, opcode); break;
        default: ExecuteWith<kIndexIY>(*this, opcode); break;
    }
}

}  // namespace quillmar
