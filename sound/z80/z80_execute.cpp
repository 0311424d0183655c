// The unprefixed opcodes and the DD/FD index prefixes. Each opcode is its own
// instance of one template, so register codes, conditions, ALU kinds and
// T-states are constants and the decoder is one dense switch; one decoder per
// index choice, so HL, H and L resolve at compile time. The run loop's
// interpreter path lives here too, so the plain decoder inlines into it.
#include "sound/z80/z80_interpreter.h"
#include "sound/z80/z80_main_ops.h"
#include "sound/z80/z80_opcode_cases.h"
#include "sound/z80/z80_prefixed_ops.h"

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

// The instructions that the run loop's own path runs in a row: how many, and
// how many of them have added their opcode fetch to R (R is owed the rest).
struct RunCount {
    uint64_t n = 0;
    uint64_t inR = 0;
    // A block move's passes go on in place while they begin before this: the
    // run loop's deadline. (No interrupt can become due inside a run: only EI
    // and RETN allow one, and the run stops after them.)
    uint64_t until = 0;
    // Pays what R is owed, with the opcode fetch of an instruction under way
    // (not counted yet) when there is one.
    void PayR(Z80Context& z, uint64_t underWay = 0) {
        z.r = uint8_t(z.r + (n + underWay - inR));
        inR = n + underWay;
    }
};

// Where an instruction's operand bytes come from. On the run loop's own path
// (Direct) they are read in place from the fixed program and PC is set past
// the whole instruction once; else through the context's fetches, PC moving
// with them.
template <bool Direct>
struct Operands {
    Z80Context& z;
    const uint8_t* at = nullptr;  // Direct: the next operand byte
    RunCount* count = nullptr;    // Direct: R owed before anything that reads it
    uint16_t pc = 0;              // Direct: the address of *at

    uint8_t Byte() {
        if constexpr (Direct)
            return *at++;
        else
            return z.FetchByte();
    }
    uint16_t Word() {
        if constexpr (Direct) {
            const uint16_t value = uint16_t(at[0] | at[1] << 8);
            at += 2;
            return value;
        } else {
            return z.Fetch16();
        }
    }
    void PayR() {
        if constexpr (Direct) count->PayR(z, 1);
    }
};

template <int I, bool Direct = false>
bool Dispatch(Z80Context& z, uint8_t op, Operands<Direct> in);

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

// LDIR and LDDR out of line: their loop inline would take host registers
// from every other instruction of the run loop.
[[gnu::noinline]] Z80Passes BlockTransferApart(Z80Context& z, int step, uint64_t until) {
    return z.BlockTransferPasses(step, true, z.cycles, until);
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
        Dispatch<kIndexIX>(z, op, Operands<false>{z});
    else
        Dispatch<kIndexIY>(z, op, Operands<false>{z});
}

// (HL), or (IX+d) and (IY+d) with their displacement fetched and 8 T-states charged.
template <int I, bool Direct>
[[gnu::always_inline]] inline uint16_t IndexedAddress(Z80Context& z, uint32_t& t, Operands<Direct>& in) {
    if constexpr (I == kIndexHL) {
        return z.HL();
    } else {
        t += 8;
        const int8_t d = int8_t(in.Byte());
        return uint16_t((I == kIndexIX ? z.ix : z.iy) + d);
    }
}

// True after the opcodes that may halt, delay interrupts after EI or enable
// them (RETN): only then need the run loop's tests look again.
constexpr bool MayStop(int op) {
    const Z80MainKind kind = Z80MainOps[op].kind;
    return kind == Z80MainKind::Halt || kind == Z80MainKind::Ei || kind == Z80MainKind::PrefixED ||
           kind == Z80MainKind::PrefixIndex;
}

// One opcode under one index choice; true when the run loop must look again
// (MayStop).
template <int I, int Op, bool Direct>
[[gnu::always_inline]] inline bool Run(Z80Context& z, Operands<Direct> in) {
    // The T-states, charged when the instruction is done: the bus sees the
    // cycle count as it stood when the instruction began. On the run loop's
    // own path they go straight into cycles, which saves clearing and adding
    // a counter around every instruction.
    using K = Z80MainKind;
    constexpr Z80MainOp kOp = Z80MainOps[Op];
    constexpr K kind = kOp.kind;
    constexpr int y = kOp.y, src = kOp.z, p = kOp.p;
    uint32_t t = Z80CycleTable[Op];
    uint8_t& a = z.regs[kRegA];
    if constexpr (Direct) {
        // Every operand byte is read from in.at: PC goes past them at once.
        z.pc = uint16_t(in.pc + kOp.operands + (I != kIndexHL && kOp.indexed ? 1 : 0));
    }

    if constexpr (kind == K::Nop) {
    } else if constexpr (kind == K::ExAf) {
        z.ExAf();
    } else if constexpr (kind == K::Djnz) {
        int8_t d = int8_t(in.Byte());
        if (--z.regs[kRegB] != 0) {
            z.pc = uint16_t(z.pc + d);
            t += 5;
        }
    } else if constexpr (kind == K::Jr) {
        int8_t d = int8_t(in.Byte());
        z.pc = uint16_t(z.pc + d);
    } else if constexpr (kind == K::JrCond) {
        int8_t d = int8_t(in.Byte());
        if (z.Condition(y - 4)) {
            z.pc = uint16_t(z.pc + d);
            t += 5;
        }
    } else if constexpr (kind == K::LoadPairImmediate) {
        z.SetPair(p, I, in.Word());
    } else if constexpr (kind == K::AddPair) {
        z.Add16(I, z.GetPair(p, I));
    } else if constexpr (kind == K::StoreAIndirect) {
        z.Write8(z.GetPair(p, kIndexHL), a);
    } else if constexpr (kind == K::StorePairAbsolute) {
        z.Write16(in.Word(), z.GetPair(2, I));
    } else if constexpr (kind == K::StoreAAbsolute) {
        z.Write8(in.Word(), a);
    } else if constexpr (kind == K::LoadAIndirect) {
        a = z.Read8(z.GetPair(p, kIndexHL));
    } else if constexpr (kind == K::LoadPairAbsolute) {
        z.SetPair(2, I, z.Read16(in.Word()));
    } else if constexpr (kind == K::LoadAAbsolute) {
        a = z.Read8(in.Word());
    } else if constexpr (kind == K::IncPair) {
        z.SetPair(p, I, uint16_t(z.GetPair(p, I) + 1));
    } else if constexpr (kind == K::DecPair) {
        z.SetPair(p, I, uint16_t(z.GetPair(p, I) - 1));
    } else if constexpr (kind == K::IncMemory) {
        uint16_t address = IndexedAddress<I>(z, t, in);
        z.Write8(address, z.Inc8(z.Read8(address)));
    } else if constexpr (kind == K::DecMemory) {
        uint16_t address = IndexedAddress<I>(z, t, in);
        z.Write8(address, z.Dec8(z.Read8(address)));
    } else if constexpr (kind == K::IncRegister) {
        z.SetReg8(y, I, z.Inc8(z.GetReg8(y, I)));
    } else if constexpr (kind == K::DecRegister) {
        z.SetReg8(y, I, z.Dec8(z.GetReg8(y, I)));
    } else if constexpr (kind == K::LoadMemoryImmediate) {  // the indexed form costs 19, 3 less than its parts
        uint16_t address = IndexedAddress<I>(z, t, in);
        z.Write8(address, in.Byte());
        if constexpr (I != kIndexHL) t -= 3;
    } else if constexpr (kind == K::LoadRegisterImmediate) {
        z.SetReg8(y, I, in.Byte());
    } else if constexpr (kind == K::RotateA) {
        z.RotateA(y);
    } else if constexpr (kind == K::Daa) {
        Daa(z);
    } else if constexpr (kind == K::Cpl) {
        a = uint8_t(~a);
        z.f = uint8_t((z.f & (kFlagS | kFlagZ | kFlagPV | kFlagC)) | (a & 0x28) | kFlagH | kFlagN);
    } else if constexpr (kind == K::Scf) {
        z.f = uint8_t((z.f & (kFlagS | kFlagZ | kFlagPV)) | (a & 0x28) | kFlagC);
    } else if constexpr (kind == K::Ccf) {
        z.f = uint8_t((z.f & (kFlagS | kFlagZ | kFlagPV)) | (a & 0x28) | ((z.f & kFlagC) ? kFlagH : kFlagC));
    } else if constexpr (kind == K::Halt) {  // PC already points past it
        z.halted = 1;
    } else if constexpr (kind == K::LoadRegisterMemory) {
        z.regs[y] = z.Read8(IndexedAddress<I>(z, t, in));  // LD r,(IX+d): plain H and L
    } else if constexpr (kind == K::LoadMemoryRegister) {
        z.Write8(IndexedAddress<I>(z, t, in), z.regs[src]);
    } else if constexpr (kind == K::LoadRegisterRegister) {
        z.SetReg8(y, I, z.GetReg8(src, I));
    } else if constexpr (kind == K::AluMemory) {
        z.Alu8(y, z.Read8(IndexedAddress<I>(z, t, in)));
    } else if constexpr (kind == K::AluRegister) {
        z.Alu8(y, z.GetReg8(src, I));
    } else if constexpr (kind == K::RetCond) {
        if (z.Condition(y)) {
            z.pc = z.Pop();
            t += 6;
            z.pcChanged = 1;
        }
    } else if constexpr (kind == K::PopAf) {
        uint16_t v = z.Pop();
        z.f = uint8_t(v);
        a = uint8_t(v >> 8);
    } else if constexpr (kind == K::PopPair) {
        z.SetPair(p, I, z.Pop());
    } else if constexpr (kind == K::Ret) {
        z.pc = z.Pop();
        z.pcChanged = 1;
    } else if constexpr (kind == K::Exx) {
        z.Exx();
    } else if constexpr (kind == K::JpIndirect) {
        z.pc = z.GetPair(2, I);
        z.pcChanged = 1;
    } else if constexpr (kind == K::LoadSpPair) {
        z.sp = z.GetPair(2, I);
    } else if constexpr (kind == K::JpCond) {
        uint16_t target = in.Word();
        if (z.Condition(y)) z.pc = target;
    } else if constexpr (kind == K::Jp) {
        z.pc = in.Word();
    } else if constexpr (kind == K::PrefixCB) {
        if constexpr (Direct) {
            // The group runs here from its bytes in place: CB op, or DD CB d op.
            uint16_t address = 0;
            if constexpr (I != kIndexHL) address = uint16_t((I == kIndexIX ? z.ix : z.iy) + int8_t(in.Byte()));
            const uint8_t cb = in.Byte();
            z.pc = uint16_t(in.pc + (I != kIndexHL ? 2 : 1));
            z.r = uint8_t(z.r + 1);
            z.instructionCycles = 0;
            RunCBGroupApart(z, I, cb, address);
            t += z.instructionCycles;
        } else {
            z.ExecuteCB(I);
        }
    } else if constexpr (kind == K::Out) {
        uint8_t n = in.Byte();
        z.bus->Out(uint16_t(a << 8 | n), a);
    } else if constexpr (kind == K::In) {  // flags kept
        uint8_t n = in.Byte();
        a = z.bus->In(uint16_t(a << 8 | n));
    } else if constexpr (kind == K::ExSpPair) {
        uint16_t v = z.Read16(z.sp);
        z.Write16(z.sp, z.GetPair(2, I));
        z.SetPair(2, I, v);
    } else if constexpr (kind == K::ExDeHl) {  // never indexed
        uint16_t de = z.DE();
        z.SetDE(z.HL());
        z.SetHL(de);
    } else if constexpr (kind == K::Di) {
        z.iff1 = z.iff2 = 0;
    } else if constexpr (kind == K::Ei) {
        z.iff1 = z.iff2 = 1;
        z.eiDelay = 1;
    } else if constexpr (kind == K::CallCond) {
        uint16_t target = in.Word();
        if (z.Condition(y)) {
            z.Push(z.pc);
            z.pc = target;
            t += 7;
        }
    } else if constexpr (kind == K::PushAf) {
        z.Push(uint16_t(a << 8 | z.f));
    } else if constexpr (kind == K::PushPair) {
        z.Push(z.GetPair(p, I));
    } else if constexpr (kind == K::Call) {
        uint16_t target = in.Word();
        z.Push(z.pc);
        z.pc = target;
    } else if constexpr (kind == K::PrefixIndex) {
        if constexpr (Direct && I == kIndexHL) {
            // One prefix and the opcode it indexes run inline; a chain of
            // prefixes goes on the long way.
            t += 4;
            z.r = uint8_t(z.r + 1);
            const uint8_t next = *in.at++;
            if (next == 0xDD || next == 0xFD) {
                z.pc = uint16_t(in.pc + 1);
                in.PayR();
                CountedApart<true>(z, [&] { ExecutePrefixed(z, next); });
            } else {
                // The indexed opcode alone says whether to look again.
                const bool look = Dispatch < Op == 0xDD ? kIndexIX : kIndexIY,
                           true > (z, next, Operands<true>{z, in.at, in.count, uint16_t(in.pc + 1)});
                z.cycles += t;
                return look;
            }
        } else {
            in.PayR();
            CountedApart<Direct>(z, [&] { ExecutePrefixed(z, uint8_t(Op)); });
        }
    } else if constexpr (kind == K::PrefixED) {
        if constexpr (Direct) {
            // LDIR and LDDR, compiled code's block moves, run here with
            // their passes up to the deadline, each counted as an instruction;
            // the rest of the group goes out of line.
            const uint8_t next = *in.at++;
            z.pc = uint16_t(in.pc + 1);
            const Z80EdOp& form = Z80EdOps[next];
            if (form.kind == Z80EdKind::BlockTransfer && form.repeat) {
                const Z80Passes run = BlockTransferApart(z, form.step, in.count->until);
                z.r = uint8_t(z.r + run.passes);  // each pass's second opcode fetch; the first is the count's
                in.count->n += run.passes - 1;
                t += run.cycles;
                if (run.again) z.pc = uint16_t(z.pc - 2);
            } else {
                in.PayR();  // LD A,R reads it
                CountedApart<true>(z, [&] { z.ExecuteED(next); });
            }
        } else {
            z.ExecuteED();
        }
    } else if constexpr (kind == K::AluImmediate) {
        z.Alu8(y, in.Byte());
    } else {
        static_assert(kind == K::Rst, "every kind has its form");
        z.Push(z.pc);
        z.pc = uint16_t(y * 8);
    }
    if constexpr (Direct)
        z.cycles += t;
    else
        z.instructionCycles += t;
    return MayStop(Op);
}

#define Z80_RUN_CASE(n) \
    case n: return Run<I, n, Direct>(z, in);

template <int I, bool Direct>
[[gnu::always_inline]] inline bool Dispatch(Z80Context& z, uint8_t op, Operands<Direct> in) {
    switch (op) { Z80_OPCODE_CASES(Z80_RUN_CASE) }
    __builtin_unreachable();
}

#undef Z80_RUN_CASE

}  // namespace

void Z80Context::Execute(uint8_t opcode, int index) {
    switch (index) {
        case kIndexHL: Dispatch<kIndexHL>(*this, opcode, Operands<false>{*this}); break;
        case kIndexIX: Dispatch<kIndexIX>(*this, opcode, Operands<false>{*this}); break;
        default: Dispatch<kIndexIY>(*this, opcode, Operands<false>{*this}); break;
    }
}

void InterpretOne(Z80Context& z) {
    z.instructionCycles = 0;
    z.pcChanged = 0;
    Dispatch<kIndexHL>(z, z.FetchOpcode(), Operands<false>{z});
    z.cycles += z.instructionCycles;
}

namespace {

// One instruction whose bytes do not all lie in the fixed program (code in
// RAM, the program's last bytes): fetched through the bus, counted apart.
[[gnu::noinline]] bool InterpretOutOfPlace(Z80Context& z) {
    z.r = uint8_t(z.r + 1);
    z.instructionCycles = 0;
    const bool look = Dispatch<kIndexHL>(z, z.FetchOpcode(), Operands<false>{z});
    z.cycles += z.instructionCycles;
    return look;
}

template <RunMode Mode, bool Record>
void InterpretRunAs(Z80Context& z, uint64_t deadline, const Z80BlockTable& table) {
    // Only HALT, EI and the ED and prefixed groups change what the run loop
    // tests (the interrupt line moves only between calls), so the tests wait
    // for one of them.
    // The count of instructions, and with it each one's R increment, is kept
    // here and paid into the context when the run returns (and before
    // anything that reads R).
    struct Count : RunCount {
        Z80Context& z;
        explicit Count(Z80Context& context) : z(context) {}
        ~Count() {
            PayR(z);
            z.interpreted += n;
        }
    } count{z};
    count.until = deadline;
    // The fixed program does not move while the Z80 runs: an instruction
    // whose longest form (4 bytes) lies below inPlaceBelow + 3 is read in place.
    const uint8_t* const code = z.bus->code;
    const uint32_t inPlaceBelow = z.bus->codeEnd >= 4 ? z.bus->codeEnd - 3 : 0;
    bool look = false;
    for (;;) {
        if constexpr (Record) z.pcChanged = 0;  // read only to record
        const uint16_t pc = z.pc;
        if (pc < inPlaceBelow) [[likely]] {
            // Dispatched through a table of label addresses: an absolute
            // jump, where a switch's table in position-independent code adds
            // a load and an add of its base to every instruction.
            const uint8_t* at = code + pc;
            const Operands<true> in{z, at + 1, &count, uint16_t(pc + 1)};
#define Z80_RUN_ADDRESS(h, l) &&run_##h##l,
#define Z80_RUN_LABEL(h, l)                                    \
    run_##h##l : look |= Run<kIndexHL, 0x##h##l, true>(z, in); \
    goto ran;
            static const void* const kRun[256] = {Z80_OPCODE_DIGITS(Z80_RUN_ADDRESS)};
            goto* kRun[*at];
            Z80_OPCODE_DIGITS(Z80_RUN_LABEL)
#undef Z80_RUN_LABEL
#undef Z80_RUN_ADDRESS
        ran:
            ++count.n;
        } else {
            count.PayR(z);
            look |= InterpretOutOfPlace(z);
            ++count.n;
            ++count.inR;
        }
        if constexpr (Record) {
            if (z.pcChanged) RecordEntry(z, table, z.pc);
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
