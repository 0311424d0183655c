// Address arithmetic and the stack frame: LEA, PEA, EXG, LINK, UNLK and the
// two MOVE USP forms. None of them touches a flag. MOVE USP reaches the
// inactive stack pointer directly: there is no mode test, as in the interpreter.
#include "tools/pellast/emit/fields.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

using E = Emitter;

bool TranslatesAddress(const Instruction& i) {
    return kinds::Lea(i) || kinds::Pea(i) || kinds::Exg(i) || kinds::Link(i) || kinds::Unlk(i) || kinds::MoveUsp(i);
}

void EmitAddress(const PlannedInstruction& p, Emitter& e) {
    const Instruction& i = *p.insn;
    e.Words(i.length);
    const uint32_t x = RegX(i), y = RegY(i);
    if (kinds::Lea(i) || kinds::Pea(i)) {
        int ext = 0;
        const Operand ea = e.Ea(i, ModeOf(i), y, quillmar::SizeLong, ext);
        if (kinds::Lea(i)) {
            e.SetA(x, ea.address);
        } else {
            // The address is formed before A7 moves (PEA 4(A7) pushes the old A7 + 4).
            const Value at = e.Let("pea", ea.address);
            e.SubFromA(7, E::Constant(4));
            e.Write(E::StackTop(), quillmar::SizeLong, at);
        }
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::Exg(i)) {
        const uint32_t opmode = (i.opcode >> 6) & 3;
        const uint32_t left = opmode == 2 || ModeOf(i) == 0 ? x : 8 + x;  // Dx with Ay or Dy, else Ax
        const uint32_t right = opmode == 2 || ModeOf(i) != 0 ? 8 + y : y;
        const Value held = e.Let("t", E::Register(left));
        e.Write(E::RegisterOperand(left), quillmar::SizeLong, E::Register(right));
        e.Write(E::RegisterOperand(right), quillmar::SizeLong, held);
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::Link(i)) {
        const Value value = e.Let("link", E::A(y));  // LINK A7 pushes A7 before the decrement
        e.SubFromA(7, E::Constant(4));
        e.Write(E::StackTop(), quillmar::SizeLong, value);
        e.SetA(y, E::A(7));
        e.AddToA(7, E::Constant(uint32_t(int32_t(int16_t(i.Ext(0))))));
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::Unlk(i)) {
        e.SetA(7, E::A(y));
        const Value value = e.Read(E::StackTop(), quillmar::SizeLong);
        e.AddToA(7, E::Constant(4));
        e.SetA(y, value);
        e.Complete(BaseTime(i));
        return;
    }
    // MOVE USP: bit 3 set reads it into An, clear writes An to it.
    if (i.opcode & 8)
        e.SetA(y, E::OtherStackPointer());
    else
        e.SetOtherStackPointer(E::A(y));
    e.Complete(BaseTime(i));
}

}  // namespace

extern const Family kAddressFamily{"address", TranslatesAddress, EmitAddress};

}  // namespace pellast
