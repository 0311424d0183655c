// ADD, SUB, CMP and their address, quick, immediate and extended forms, with
// the immediate logic operations (ORI, ANDI, EORI) that share the immediate
// form. Only the flags a later reader needs are computed, with the host's
// arithmetic at the size (translated_flags.h). Address forms never touch a flag.
#include "tools/pellast/emit/fields.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

using quillmar::SizeIndex;
using E = Emitter;

// Turns one planned instruction of this group into host code: the word charge first, then the
// operands, the calculation and its write or compare, and the base time last. EmitArith tries the
// kinds in turn and each branch returns, so what reaches the end is taken for an immediate form.
// An add and the extended add after it can instead come out as one piece: AddsIntoNext tests the
// two and EmitAddPair prints them.
bool TranslatesArith(const Instruction& i) {
    return kinds::AddSub(i) || kinds::AddaSuba(i) || kinds::AddqSubq(i) || kinds::AddxSubx(i) || kinds::Cmp(i) ||
           kinds::Cmpa(i) || kinds::Cmpm(i) || kinds::Immediate(i);
}

// A byte step through A7 is 2 instead of 1, which keeps the stack pointer even; other registers
// move by the plain operand size.
Value Step(SizeIndex size, uint32_t reg) {
    return E::Constant((size == quillmar::SizeByte && reg == 7) ? 2 : quillmar::SizeBytes[size]);
}

// The memory forms of ADDX, SUBX and CMPM: -(Ay),-(Ax) or (Ay)+,(Ax)+, source first.
Operand Predecrement(Emitter& e, uint32_t reg, SizeIndex size) {
    // The register drops before its address is taken, so the access lands on the lowered address.
    e.SubFromA(reg, Step(size, reg));
    return E::Memory(e.Let("ea", E::A(reg)));
}

void EmitArith(const PlannedInstruction& p, Emitter& e) {
    const Instruction& i = *p.insn;
    const uint16_t op = i.opcode;
    e.Words(i.length);
    const uint32_t x = RegX(i), y = RegY(i);
    // Tells group 0x9 from 0xD only. The quick and immediate forms lie in other groups and pick
    // their operation from their own fields.
    const bool sub = (op >> 12) == 0x9;
    const ArithOp arith = sub ? ArithOp::Sub : ArithOp::Add;
    const SizeIndex size = SizeOf(i);
    const uint8_t live = p.flagsLive;
    int ext = 0;

    if (kinds::AddaSuba(i) || kinds::Cmpa(i)) {
        const SizeIndex s = (op & 0x100) ? quillmar::SizeLong : quillmar::SizeWord;
        // A word source is widened first, so 0xFFFF adds 0xFFFFFFFF, that is -1. CMPA then
        // compares all 32 bits even for a word source.
        const Value v = E::SignExtend(e.Read(e.Ea(i, ModeOf(i), y, s, ext), s), s);
        if (kinds::Cmpa(i))
            e.Compare(E::A(x), v, quillmar::SizeLong, live);
        else if (sub)
            e.SubFromA(x, v);
        else
            e.AddToA(x, v);
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::AddSub(i)) {
        const Operand operand = e.Ea(i, ModeOf(i), y, size, ext);
        const Value v = e.Read(operand, size);
        // Bit 8 makes the effective address the destination. The order of the two values matters
        // for SUB: the destination comes first, the source is taken from it.
        if (op & 0x100)
            e.Write(operand, size, e.Arith(arith, v, E::D(x), size, live));
        else
            e.Write(E::DataRegister(x), size, e.Arith(arith, E::D(x), v, size, live));
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::AddqSubq(i)) {
        // The three-bit field cannot hold 8, so 0 stands for it: the data runs from 1 to 8.
        const Value data = E::Constant(x == 0 ? 8 : x);
        const bool subq = (op & 0x100) != 0;
        // An address register is changed as a whole whatever the size field says, and live is not
        // used because no flag changes.
        if (ModeOf(i) == 1) {
            if (subq)
                e.SubFromA(y, data);
            else
                e.AddToA(y, data);
            e.Complete(BaseTime(i));
            return;
        }
        const Operand operand = e.Ea(i, ModeOf(i), y, size, ext);
        const Value v = e.Read(operand, size);
        e.Write(operand, size, e.Arith(subq ? ArithOp::Sub : ArithOp::Add, v, data, size, live));
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::AddxSubx(i)) {
        const ArithOp extended = sub ? ArithOp::SubExtended : ArithOp::AddExtended;
        if (!(op & 8)) {
            e.Write(E::DataRegister(x), size, e.Arith(extended, E::D(x), E::D(y), size, live));
            e.Complete(BaseTime(i));
            return;
        }
        // The source is read before the second decrement. With x equal to y, a long and A0 at
        // 0x1008, the source comes from 0x1004 and the destination from 0x1000.
        const Value s = e.Read(Predecrement(e, y, size), size);
        const Operand dst = Predecrement(e, x, size);
        const Value d = e.Read(dst, size);
        e.Write(dst, size, e.Arith(extended, d, s, size, live));
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::Cmpm(i)) {
        // Mode 3 is (An)+. The source goes first, so with the same register twice the destination
        // is the element after it.
        const Value s = e.Read(e.Ea(i, 3, y, size, ext), size);
        const Value d = e.Read(e.Ea(i, 3, x, size, ext), size);
        e.Compare(d, s, size, live);
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::Cmp(i)) {
        e.Compare(E::D(x), e.Read(e.Ea(i, ModeOf(i), y, size, ext), size), size, live);
        e.Complete(BaseTime(i));
        return;
    }
    // The immediate operations: the immediate, then the destination, read first.
    const Operand immediate = e.Ea(i, 7, 4, size, ext);
    const Value imm = e.Read(immediate, size);
    // The first Ea call has moved ext past the immediate, so the destination's own extension words
    // are found behind it; the two calls cannot change places.
    const Operand operand = e.Ea(i, ModeOf(i), y, size, ext);
    const Value dst = e.Read(operand, size);
    // Here the field names the operation, not a register: 0 OR, 1 AND, 2 SUB, 3 ADD, 6 compare,
    // and the rest exclusive or.
    const uint32_t which = x;
    if (which == 6) {  // CMPI
        e.Compare(dst, imm, size, live);
        e.Complete(BaseTime(i));
        return;
    }
    Value r;
    if (which == 2 || which == 3) {
        r = e.Arith(which == 2 ? ArithOp::Sub : ArithOp::Add, dst, imm, size, live);
    } else {
        const BinaryOp logic = which == 0 ? BinaryOp::Or : which == 1 ? BinaryOp::And : BinaryOp::Xor;
        r = e.Let("r", E::Combine(logic, dst, imm));
        e.LogicFlags(r, size, live);
    }
    e.Write(operand, size, r);
    e.Complete(BaseTime(i));
}

}  // namespace

extern const Family kArithFamily{"arith", TranslatesArith, EmitArith};

// ADD.L Dm,Dn whose flags only the ADDX.L Dy,Dx right after reads, Dn not an
// operand of the ADDX: the carry goes from one to the other inside the host.
bool AddsIntoNext(const PlannedInstruction& add, const PlannedInstruction& next) {
    const Instruction& a = *add.insn;
    const Instruction& x = *next.insn;
    if (add.interpreted || next.interpreted || !kinds::AddSub(a) || !kinds::AddxSubx(x)) return false;
    if ((a.opcode >> 12) != 0xD || (x.opcode >> 12) != 0xD) return false;
    if ((a.opcode & 0x100) || ModeOf(a) != 0 || (x.opcode & 8)) return false;
    if (SizeOf(a) != quillmar::SizeLong || SizeOf(x) != quillmar::SizeLong) return false;
    if (RegX(a) == RegX(x) || RegX(a) == RegY(x)) return false;
    // X is the carry ADDX takes in; Z may be live as well because ADDX clears it on a nonzero
    // result but otherwise leaves it alone. Any other live flag would need the first add's own
    // result.
    return (add.flagsLive & ~(FlagX | FlagZ)) == 0 && add.flagsCarried == 0;
}

// Valid only where AddsIntoNext holds. Both instructions' words and times are charged here, and
// only the second's live flags are passed on.
void EmitAddPair(const PlannedInstruction& add, const PlannedInstruction& next, Emitter& e) {
    const Instruction& a = *add.insn;
    const Instruction& x = *next.insn;
    e.Words(a.length + x.length);
    e.AddPair(RegX(a), RegY(a), RegX(x), RegY(x), next.flagsLive);
    e.Complete(BaseTime(a) + BaseTime(x));
}

}  // namespace pellast
