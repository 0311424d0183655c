// Exceptions and the status register. TRAP, RTE and every write of the whole
// SR end their block and the routine: the run loop offers interrupts before
// the next block, and a changed mode or mask takes effect there. A write of
// the condition codes alone (ANDI, ORI, EORI or MOVE to CCR) runs inline, as
// do MOVE from SR, TRAPV (with its exception as a conditional exit) and RESET.
#include "tools/pellast/emit/fields.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

using E = Emitter;

bool TranslatesStatus(const Instruction& i) {
    return kinds::Trap(i) || kinds::Rte(i) || kinds::Trapv(i) || kinds::MoveToSr(i) || kinds::MoveToCcr(i) ||
           kinds::MoveFromSr(i) || kinds::ImmediateToStatus(i) || kinds::Reset(i);
}

// The instruction's time, the extra program word of a one-word instruction
// whose next PC is known only after it ran, then back to the run loop.
void LeaveAfterOneWord(Emitter& e, const Instruction& i) {
    e.ChargeNow(BaseTime(i));
    e.ChargeWaitIf(E::PcIsNot(i.Next()));
    e.Return();
}

// A new SR takes effect in the run loop, with the PC at the next instruction.
void SetStatusAndLeave(Emitter& e, const Instruction& i, const Value& sr) {
    e.SetPc(E::Constant(i.Next()));
    e.ControlPoint();
    e.SetStatusRegister(sr);
    e.ChargeNow(BaseTime(i));
    e.Return();
}

void EmitStatus(const PlannedInstruction& p, Emitter& e) {
    const Instruction& i = *p.insn;
    e.Words(i.length);
    if (kinds::Trap(i)) {
        e.ControlPoint();
        e.SetPc(E::Constant(i.Next()));
        e.Exception(32 + (i.opcode & 15), i.Next());
        LeaveAfterOneWord(e, i);
        return;
    }
    if (kinds::Rte(i)) {
        e.ControlPoint();
        e.ReturnFromException();
        LeaveAfterOneWord(e, i);
        return;
    }
    if (kinds::Trapv(i)) {
        e.If(E::Holds(9));  // VS
        e.ExceptionExit(7, quillmar::times::kTrapvTaken);
        e.EndIf();
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::Reset(i)) {  // no device is reset
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::ImmediateToStatus(i)) {
        const uint32_t imm = i.Ext(0);
        const bool ccr = ((i.opcode >> 6) & 3) == 0;
        const uint32_t which = RegX(i);  // 0 ORI, 1 ANDI, 5 EORI
        const BinaryOp op = which == 0 ? BinaryOp::Or : which == 1 ? BinaryOp::And : BinaryOp::Xor;
        // ANDI to CCR keeps the system byte.
        const uint32_t operand = which == 1 ? (ccr ? (0xFF00 | imm) : imm) : (imm & (ccr ? 0xFF : 0xFFFF));
        const Value r = E::Combine(op, E::StatusRegister(), E::Constant(operand));
        if (ccr) {
            e.SetConditionCodes(r);
            e.Complete(BaseTime(i));
            return;
        }
        SetStatusAndLeave(e, i, e.Let("sr", r));
        return;
    }
    int ext = 0;
    const Operand operand = e.Ea(i, ModeOf(i), RegY(i), quillmar::SizeWord, ext);
    if (kinds::MoveFromSr(i)) {  // written without being read first
        e.Write(operand, quillmar::SizeWord, E::StatusRegister());
        e.Complete(BaseTime(i));
        return;
    }
    const Value v = e.Read(operand, quillmar::SizeWord);
    if (kinds::MoveToCcr(i)) {
        e.SetConditionCodes(v);
        e.Complete(BaseTime(i));
        return;
    }
    SetStatusAndLeave(e, i, v);
}

}  // namespace

extern const Family kStatusFamily{"status", TranslatesStatus, EmitStatus};

}  // namespace pellast
