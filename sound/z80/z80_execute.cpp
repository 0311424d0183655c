// The unprefixed opcodes and the DD/FD index prefixes. Each opcode is its own
// instance of one template, so register codes, conditions, ALU kinds and
// T-states are constants and the decoder is one dense switch; one decoder per
// index choice, so HL, H and L resolve at compile time. The run loop's
// interpreter path lives here too, so the plain decoder inlines into it.
#include "sound/z80/z80_interpreter.h"
#include "sound/z80/z80_opcode_cases.h"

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

template <int I, bool Direct = false>
bool Dispatch(Z80Context& z, uint8_t op);

// The prefix groups and their callees count into instructionCycles; on the
// run loop's own path (Direct) that count goes into cycles after them.
template <bool Direct, typename Body>
[[gnu::always_inline]] inline void CountedApart(Z80Context& z, Body body) {
    if constexpr (Direct) {
        z.instructionCycles = 0;
        body();
        z.cycles += z.instructionCycles;
    } else {
        body();
    }
}

// DD and FD: each prefix of a chain costs 4 and a fetch, and the last one
// wins. A loop, so a long chain takes no stack.
[[gnu::noinline]] void ExecutePrefixed(Z80Context& z, uint8_t op) {
    uint8_t prefix;
    do {
        prefix = op;
        z.instructionCycles += 4;
        z.r = uint8_t(z.r + 1);
        op = z.FetchOpcode();
    } while (op == 0xDD || op == 0xFD);
    if (prefix == 0xDD)
        Dispatch<kIndexIX>(z, op);
    else
        Dispatch<kIndexIY>(z, op);
}

inline int8_t FetchDisplacement(Z80Context& z) { return int8_t(z.FetchByte()); }

// (HL), or (IX+d) and (IY+d) with their displacement fetched and 8 T-states charged.
template <int I>
[[gnu::always_inline]] inline uint16_t IndexedAddress(Z80Context& z, uint32_t& t) {
    if constexpr (I == kIndexHL) {
        return z.HL();
    } else {
        t += 8;
        const int8_t d = FetchDisplacement(z);
        return uint16_t((I == kIndexIX ? z.ix : z.iy) + d);
    }
}

// One opcode under one index choice.
template <int I, int Op, bool Direct>
[[gnu::always_inline]] inline void Run(Z80Context& z) {
    // The T-states, charged when the instruction is done: the bus sees the
    // cycle count as it stood when the instruction began. On the run loop's
    // own path they go straight into cycles, which saves clearing and adding
    // a counter around every instruction.
    uint32_t t = Z80CycleTable[Op];
    constexpr int y = (Op >> 3) & 7;
    constexpr int src = Op & 7;
    constexpr int p = y >> 1;
    uint8_t& a = z.regs[kRegA];

    if constexpr (Op == 0x00) {  // NOP
    } else if constexpr (Op == 0x08) {
        z.ExAf();
    } else if constexpr (Op == 0x10) {  // DJNZ
        int8_t d = FetchDisplacement(z);
        if (--z.regs[kRegB] != 0) {
            z.pc = uint16_t(z.pc + d);
            t += 5;
        }
    } else if constexpr (Op == 0x18) {  // JR e
        int8_t d = FetchDisplacement(z);
        z.pc = uint16_t(z.pc + d);
    } else if constexpr ((Op & 0xE7) == 0x20) {  // JR cc,e
        int8_t d = FetchDisplacement(z);
        if (z.Condition(y - 4)) {
            z.pc = uint16_t(z.pc + d);
            t += 5;
        }
    } else if constexpr ((Op & 0xCF) == 0x01) {
        z.SetPair(p, I, z.Fetch16());
    } else if constexpr ((Op & 0xCF) == 0x09) {
        z.Add16(I, z.GetPair(p, I));
    } else if constexpr (Op == 0x02) {
        z.Write8(z.BC(), a);
    } else if constexpr (Op == 0x12) {
        z.Write8(z.DE(), a);
    } else if constexpr (Op == 0x22) {
        z.Write16(z.Fetch16(), z.GetPair(2, I));
    } else if constexpr (Op == 0x32) {
        z.Write8(z.Fetch16(), a);
    } else if constexpr (Op == 0x0A) {
        a = z.Read8(z.BC());
    } else if constexpr (Op == 0x1A) {
        a = z.Read8(z.DE());
    } else if constexpr (Op == 0x2A) {
        z.SetPair(2, I, z.Read16(z.Fetch16()));
    } else if constexpr (Op == 0x3A) {
        a = z.Read8(z.Fetch16());
    } else if constexpr ((Op & 0xCF) == 0x03) {
        z.SetPair(p, I, uint16_t(z.GetPair(p, I) + 1));
    } else if constexpr ((Op & 0xCF) == 0x0B) {
        z.SetPair(p, I, uint16_t(z.GetPair(p, I) - 1));
    } else if constexpr (Op == 0x34) {
        uint16_t address = IndexedAddress<I>(z, t);
        z.Write8(address, z.Inc8(z.Read8(address)));
    } else if constexpr (Op == 0x35) {
        uint16_t address = IndexedAddress<I>(z, t);
        z.Write8(address, z.Dec8(z.Read8(address)));
    } else if constexpr ((Op & 0xC7) == 0x04) {
        z.SetReg8(y, I, z.Inc8(z.GetReg8(y, I)));
    } else if constexpr ((Op & 0xC7) == 0x05) {
        z.SetReg8(y, I, z.Dec8(z.GetReg8(y, I)));
    } else if constexpr (Op == 0x36) {  // LD (HL),n; the indexed form costs 19, 3 less than its parts
        uint16_t address = IndexedAddress<I>(z, t);
        z.Write8(address, z.FetchByte());
        if constexpr (I != kIndexHL) t -= 3;
    } else if constexpr ((Op & 0xC7) == 0x06) {
        z.SetReg8(y, I, z.FetchByte());
    } else if constexpr ((Op & 0xE7) == 0x07) {
        z.RotateA(y);
    } else if constexpr (Op == 0x27) {
        Daa(z);
    } else if constexpr (Op == 0x2F) {  // CPL
        a = uint8_t(~a);
        z.f = uint8_t((z.f & (kFlagS | kFlagZ | kFlagPV | kFlagC)) | (a & 0x28) | kFlagH | kFlagN);
    } else if constexpr (Op == 0x37) {  // SCF
        z.f = uint8_t((z.f & (kFlagS | kFlagZ | kFlagPV)) | (a & 0x28) | kFlagC);
    } else if constexpr (Op == 0x3F) {  // CCF
        z.f = uint8_t((z.f & (kFlagS | kFlagZ | kFlagPV)) | (a & 0x28) | ((z.f & kFlagC) ? kFlagH : kFlagC));
    } else if constexpr (Op == 0x76) {  // HALT: PC already points past it
        z.halted = 1;
    } else if constexpr (Op >= 0x40 && Op < 0x80) {
        if constexpr (src == 6)
            z.regs[y] = z.Read8(IndexedAddress<I>(z, t));  // LD r,(IX+d): plain H and L
        else if constexpr (y == 6)
            z.Write8(IndexedAddress<I>(z, t), z.regs[src]);
        else
            z.SetReg8(y, I, z.GetReg8(src, I));
    } else if constexpr (Op >= 0x80 && Op < 0xC0) {
        if constexpr (src == 6)
            z.Alu8(y, z.Read8(IndexedAddress<I>(z, t)));
        else
            z.Alu8(y, z.GetReg8(src, I));
    } else if constexpr ((Op & 0xC7) == 0xC0) {  // RET cc
        if (z.Condition(y)) {
            z.pc = z.Pop();
            t += 6;
            z.pcChanged = 1;
        }
    } else if constexpr (Op == 0xF1) {  // POP AF
        uint16_t v = z.Pop();
        z.f = uint8_t(v);
        a = uint8_t(v >> 8);
    } else if constexpr ((Op & 0xCF) == 0xC1) {
        z.SetPair(p, I, z.Pop());
    } else if constexpr (Op == 0xC9) {  // RET
        z.pc = z.Pop();
        z.pcChanged = 1;
    } else if constexpr (Op == 0xD9) {
        z.Exx();
    } else if constexpr (Op == 0xE9) {  // JP (HL)
        z.pc = z.GetPair(2, I);
        z.pcChanged = 1;
    } else if constexpr (Op == 0xF9) {
        z.sp = z.GetPair(2, I);
    } else if constexpr ((Op & 0xC7) == 0xC2) {  // JP cc,nn
        uint16_t target = z.Fetch16();
        if (z.Condition(y)) z.pc = target;
    } else if constexpr (Op == 0xC3) {
        z.pc = z.Fetch16();
    } else if constexpr (Op == 0xCB) {
        CountedApart<Direct>(z, [&] { z.ExecuteCB(I); });
    } else if constexpr (Op == 0xD3) {  // OUT (n),A
        uint8_t n = z.FetchByte();
        z.bus->Out(uint16_t(a << 8 | n), a);
    } else if constexpr (Op == 0xDB) {  // IN A,(n): flags kept
        uint8_t n = z.FetchByte();
        a = z.bus->In(uint16_t(a << 8 | n));
    } else if constexpr (Op == 0xE3) {  // EX (SP),HL
        uint16_t v = z.Read16(z.sp);
        z.Write16(z.sp, z.GetPair(2, I));
        z.SetPair(2, I, v);
    } else if constexpr (Op == 0xEB) {  // EX DE,HL: never indexed
        uint16_t de = z.DE();
        z.SetDE(z.HL());
        z.SetHL(de);
    } else if constexpr (Op == 0xF3) {
        z.iff1 = z.iff2 = 0;
    } else if constexpr (Op == 0xFB) {
        z.iff1 = z.iff2 = 1;
        z.eiDelay = 1;
    } else if constexpr ((Op & 0xC7) == 0xC4) {  // CALL cc,nn
        uint16_t target = z.Fetch16();
        if (z.Condition(y)) {
            z.Push(z.pc);
            z.pc = target;
            t += 7;
        }
    } else if constexpr (Op == 0xF5) {
        z.Push(uint16_t(a << 8 | z.f));
    } else if constexpr ((Op & 0xCF) == 0xC5) {
        z.Push(z.GetPair(p, I));
    } else if constexpr (Op == 0xCD) {
        uint16_t target = z.Fetch16();
        z.Push(z.pc);
        z.pc = target;
    } else if constexpr (Op == 0xDD || Op == 0xFD) {
        if constexpr (Direct && I == kIndexHL) {
            // One prefix and the opcode it indexes run inline; a chain of
            // prefixes goes on the long way.
            t += 4;
            z.r = uint8_t(z.r + 1);
            const uint8_t next = z.FetchOpcode();
            if (next == 0xDD || next == 0xFD)
                CountedApart<true>(z, [&] { ExecutePrefixed(z, next); });
            else
                Dispatch<Op == 0xDD ? kIndexIX : kIndexIY, true>(z, next);
        } else {
            CountedApart<Direct>(z, [&] { ExecutePrefixed(z, uint8_t(Op)); });
        }
    } else if constexpr (Op == 0xED) {
        if constexpr (Direct) {
            // LDIR, compiled code's block move, runs here a byte at a time
            // as ExecuteED would; the rest of the group goes out of line.
            const uint8_t next = z.FetchOpcode();
            if (next == 0xB0) {
                z.r = uint8_t(z.r + 1);
                t += 16;
                if (z.BlockTransfer(1, true)) {
                    z.pc = uint16_t(z.pc - 2);
                    t += 5;
                }
            } else {
                CountedApart<true>(z, [&] { z.ExecuteED(next); });
            }
        } else {
            z.ExecuteED();
        }
    } else if constexpr ((Op & 0xC7) == 0xC6) {
        z.Alu8(y, z.FetchByte());
    } else {
        static_assert((Op & 0xC7) == 0xC7, "every opcode has a form");  // RST
        z.Push(z.pc);
        z.pc = uint16_t(y * 8);
    }
    if constexpr (Direct)
        z.cycles += t;
    else
        z.instructionCycles += t;
}

// True after the opcodes that may halt, delay interrupts after EI or enable
// them (RETN): only then need the run loop's tests look again.
constexpr bool MayStop(int op) { return op == 0x76 || op == 0xFB || op == 0xED || op == 0xDD || op == 0xFD; }

#define Z80_RUN_CASE(n) \
    case n: Run<I, n, Direct>(z); return MayStop(n);

template <int I, bool Direct>
[[gnu::always_inline]] inline bool Dispatch(Z80Context& z, uint8_t op) {
    switch (op) { Z80_OPCODE_CASES(Z80_RUN_CASE) }
    __builtin_unreachable();
}

#undef Z80_RUN_CASE

}  // namespace

void Z80Context::Execute(uint8_t opcode, int index) {
    switch (index) {
        case kIndexHL: Dispatch<kIndexHL>(*this, opcode); break;
        case kIndexIX: Dispatch<kIndexIX>(*this, opcode); break;
        default: Dispatch<kIndexIY>(*this, opcode); break;
    }
}

void InterpretOne(Z80Context& z) {
    z.instructionCycles = 0;
    z.pcChanged = 0;
    Dispatch<kIndexHL>(z, z.FetchOpcode());
    z.cycles += z.instructionCycles;
}

namespace {

template <RunMode Mode, bool Record>
void InterpretRunAs(Z80Context& z, uint64_t deadline, const Z80BlockTable& table) {
    // Only HALT, EI and the ED and prefixed groups change what the run loop
    // tests (the interrupt line moves only between calls), so the tests wait
    // for one of them.
    // The count of instructions is kept here and added to the context's
    // once, when the run returns.
    struct Count {
        Z80Context& z;
        uint64_t n = 0;
        ~Count() { z.interpreted += n; }
    } count{z};
    bool look = false;
    for (;;) {
        z.r = uint8_t(z.r + 1);
        if constexpr (Record) z.pcChanged = 0;  // read only to record
        look |= Dispatch<kIndexHL, true>(z, z.FetchOpcode());
        ++count.n;
        if constexpr (Record) {
            if (z.pcChanged) RecordEntryIn(z, table, z.pc);
        }
        if (look && z.halted) return;
        if constexpr (Mode != RunMode::Interp) {
            if (table.routines[z.pc]) {
                if constexpr (Mode == RunMode::Native) return;
            } else if (table.inside[z.pc]) {
                continue;  // inside a translated block: on to its next block start, untested
            }
        }
        if (look) {
            if (z.eiDelay || (z.irqLine & z.iff1)) return;
            look = false;
        }
        if (z.cycles >= deadline) return;
    }
}

template <RunMode Mode>
void InterpretRunIn(Z80Context& z, uint64_t deadline, const Z80BlockTable& table) {
    if (z.recordEntries)
        InterpretRunAs<Mode, true>(z, deadline, table);
    else
        InterpretRunAs<Mode, false>(z, deadline, table);
}

}  // namespace

void InterpretRun(Z80Context& z, uint64_t deadline, RunMode mode, const Z80BlockTable& table) {
    switch (mode) {
        case RunMode::Interp: InterpretRunIn<RunMode::Interp>(z, deadline, table); break;
        case RunMode::Blocks: InterpretRunIn<RunMode::Blocks>(z, deadline, table); break;
        default: InterpretRunIn<RunMode::Native>(z, deadline, table); break;
    }
}

}  // namespace quillmar
