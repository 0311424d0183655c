// The ED group: 16-bit carry arithmetic, port I/O by C, interrupt control,
// I and R, RRD/RLD and the block instructions. Undefined codes are 8-T NOPs.
#include "sound/z80/z80_context.h"
#include "sound/z80/z80_prefixed_ops.h"

namespace quillmar {

namespace {

// Must run after B has been decremented, since Z is taken from the new B. Carry is kept, N is set
// every time, and the remaining flags are cleared.
inline void BlockIoFlags(Z80Context& z) { z.f = uint8_t((z.f & kFlagC) | (z.regs[kRegB] == 0 ? kFlagZ : 0) | kFlagN); }

// One step of a block instruction; true when a repeating form must run again.
bool BlockStep(Z80Context& z, Z80EdKind kind, int step, bool repeat) {
    switch (kind) {
        case Z80EdKind::BlockCompare: {
            uint16_t hl = z.HL();
            uint8_t v = z.Read8(hl);
            z.SetHL(uint16_t(hl + step));
            // A BC of 0 wraps to 0xFFFF here, so a repeating compare that starts at 0 can cover
            // 65536 bytes.
            uint16_t bc = uint16_t(z.BC() - 1);
            z.SetBC(bc);
            uint8_t a = z.regs[kRegA];
            uint8_t d = uint8_t(a - v);
            uint8_t h = uint8_t((a ^ v ^ d) & kFlagH);
            // Flag bits 5 and 3 come from the difference less the half borrow, and bit 1 of that
            // value moves up to bit 5. With A 0x10 and v 0x01, d is 0x0F, h is set and n is 0x0E,
            // so both flags end up set.
            uint8_t n = uint8_t(d - (h ? 1 : 0));
            z.f = uint8_t((z.f & kFlagC) | (d & kFlagS) | (d == 0 ? kFlagZ : 0) | h | (bc != 0 ? kFlagPV : 0) | kFlagN |
                          ((n & 0x02) << 4) | (n & kFlag3));
            return repeat && bc != 0 && v != a;
        }
        case Z80EdKind::BlockIn: {  // the port is read with B before the decrement
            uint8_t v = z.bus->In(z.BC());
            uint16_t hl = z.HL();
            z.Write8(hl, v);
            z.SetHL(uint16_t(hl + step));
            // B wraps from 0 to 255, so a repeating form entered with B at 0 makes 256 passes.
            --z.regs[kRegB];
            BlockIoFlags(z);
            return repeat && z.regs[kRegB] != 0;
        }
        default: {  // BlockOut: the port is written with B after it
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
    using K = Z80EdKind;
    // R moves before the switch, so LD R,A leaves exactly A in R and LD A,R sees the incremented
    // value.
    r = uint8_t(r + 1);
    // The base cost of every ED instruction; each case below adds only what it takes beyond these
    // 8, such as 7 more for a total of 15 in ADC HL,rr.
    instructionCycles += 8;
    const Z80EdOp form = Z80EdOps[op];
    const int y = form.y, p = form.p;
    uint8_t& a = regs[kRegA];

    switch (form.kind) {
        case K::Nop: return;
        case K::InPort: {  // code 6 only sets the flags
            uint8_t v = bus->In(BC());
            if (y != 6) regs[y] = v;
            f = uint8_t((f & kFlagC) | SzpTable[v]);
            instructionCycles += 4;
            return;
        }
        case K::OutPort:  // code 6 writes 0
            bus->Out(BC(), y == 6 ? 0 : regs[y]);
            instructionCycles += 4;
            return;
        case K::AdcPair:
            Adc16(GetPair(p, kIndexHL));
            instructionCycles += 7;
            return;
        case K::SbcPair:
            Sbc16(GetPair(p, kIndexHL));
            instructionCycles += 7;
            return;
        case K::LoadPairAbsolute:
            SetPair(p, kIndexHL, Read16(Fetch16()));
            instructionCycles += 12;
            return;
        case K::StorePairAbsolute:
            Write16(Fetch16(), GetPair(p, kIndexHL));
            instructionCycles += 12;
            return;
        case K::Neg: {
            // The local a is a reference to the register itself, so the old value has to be saved
            // before A is zeroed; the subtraction then works out 0 - v, turning 0x01 into 0xFF.
            uint8_t v = a;
            a = 0;
            Alu8(2, v);
            return;
        }
        case K::Return:
            pc = Pop();
            // Brings back the interrupt enable state held in iff2, which itself stays as it was.
            iff1 = iff2;
            pcChanged = 1;
            instructionCycles += 6;
            return;
        case K::InterruptMode: im = form.mode; return;
        case K::LoadIA:
            i = a;
            instructionCycles += 1;
            return;
        case K::LoadRA:
            r = a;
            instructionCycles += 1;
            return;
        case K::LoadAI:
        case K::LoadAR:
            a = form.kind == K::LoadAI ? i : r;
            // P/V reports iff2 here instead of parity, which lets a program read the interrupt
            // state; carry is kept.
            f = uint8_t((f & kFlagC) | (SzpTable[a] & (kFlagS | kFlagZ | 0x28)) | (iff2 ? kFlagPV : 0));
            instructionCycles += 1;
            return;
        case K::Rrd: {
            uint16_t hl = HL();
            uint8_t v = Read8(hl);
            // With A 0x12 and memory 0x34, memory becomes 0x23 and A 0x14. Memory is written first
            // because it needs A's old low digit, while v still holds the old byte for A.
            Write8(hl, uint8_t(a << 4 | v >> 4));
            a = uint8_t((a & 0xF0) | (v & 0x0F));
            f = uint8_t((f & kFlagC) | SzpTable[a]);
            instructionCycles += 10;
            return;
        }
        case K::Rld: {
            uint16_t hl = HL();
            uint8_t v = Read8(hl);
            // The opposite rotation: A 0x12 and memory 0x34 give memory 0x42 and A 0x13.
            Write8(hl, uint8_t(v << 4 | (a & 0x0F)));
            a = uint8_t((a & 0xF0) | v >> 4);
            f = uint8_t((f & kFlagC) | SzpTable[a]);
            instructionCycles += 10;
            return;
        }
        case K::BlockTransfer: {  // one pass: the caller counts one instruction
            const Z80Passes run = BlockTransferPasses(form.step, form.repeat, cycles, 0);
            // run.cycles covers the whole instruction, so the 8 already added above are taken off
            // again.
            instructionCycles += run.cycles - 8;
            if (run.again) pc = uint16_t(pc - 2);
            return;
        }
        default:  // the rest of the block group
            // A pass that ends the instruction costs 16 and one that repeats costs 21, so a
            // repeating port transfer with B at 3 takes 21 + 21 + 16 = 58.
            instructionCycles += 8;
            if (BlockStep(*this, form.kind, form.step, form.repeat)) {
                // Each repetition is a new instruction: its own fetches and interrupt check.
                pc = uint16_t(pc - 2);
                instructionCycles += 5;
            }
            return;
    }
}

}  // namespace quillmar
