// MULU, MULS, DIVU, DIVS and CHK. A multiply's time depends on its source and
// is added when it runs; DIVU, DIVS and CHK leave through their exception
// (division by zero, a value out of bounds) from inside the block and go on
// inline otherwise.
#include "tools/pellast/emit/fields.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

using E = Emitter;

bool TranslatesMulDiv(const Instruction& i) { return kinds::Multiply(i) || kinds::Divide(i) || kinds::Chk(i); }

void EmitMultiply(const PlannedInstruction& p, Emitter& e, const Value& s) {
    const Instruction& i = *p.insn;
    const bool isSigned = (i.opcode & 0x100) != 0;
    const uint32_t reg = RegX(i);
    e.Write(E::DataRegister(reg), quillmar::SizeLong, E::MultiplyWords(isSigned, E::D(reg), s));
    e.LogicFlags(E::D(reg), quillmar::SizeLong, p.flagsLive);
    // MULS counts the 0-1 and 1-0 changes of the source with a 0 below bit 0.
    const Value bits = isSigned ? E::Combine(BinaryOp::Xor, s, E::Combine(BinaryOp::Shl, s, E::Constant(1))) : s;
    e.ChargeSteps(quillmar::times::kMultiplyStep, E::PopCount16(bits));
    e.Complete(BaseTime(i));
}

void EmitDivide(const PlannedInstruction& p, Emitter& e, const Value& s) {
    const Instruction& i = *p.insn;
    const bool byZero = s.IsConstant() && (s.Constant() & 0xFFFF) == 0;
    if (!s.IsConstant() || byZero) {
        if (!byZero) e.If(E::IsZero(s));
        e.SetFlagsTo(kFlagsNZVC, false);
        e.ExceptionExit(5, quillmar::times::kDivideByZero);
        if (!byZero) e.EndIf();
        if (byZero) return;
    }
    e.Divide((i.opcode & 0x100) != 0, RegX(i), s);
    e.Complete(BaseTime(i));
}

void EmitChk(const PlannedInstruction& p, Emitter& e, const Value& s) {
    const Instruction& i = *p.insn;
    const Value value = E::SignExtend(E::D(RegX(i)), quillmar::SizeWord);
    e.If(E::OutsideSigned(value, E::SignExtend(s, quillmar::SizeWord)));
    e.SetFlag(FlagN, E::Negative(value));
    e.ExceptionExit(6, quillmar::Describe(i.opcode).otherTime);
    e.EndIf();
    e.Complete(BaseTime(i));
}

void EmitMulDiv(const PlannedInstruction& p, Emitter& e) {
    const Instruction& i = *p.insn;
    e.Words(i.length);
    int ext = 0;
    const Value s = e.Read(e.Ea(i, ModeOf(i), RegY(i), quillmar::SizeWord, ext), quillmar::SizeWord);
    if (kinds::Multiply(i))
        EmitMultiply(p, e, s);
    else if (kinds::Divide(i))
        EmitDivide(p, e, s);
    else
        EmitChk(p, e, s);
}

}  // namespace

extern const Family kMulDivFamily{"muldiv", TranslatesMulDiv, EmitMulDiv};

}  // namespace pellast
