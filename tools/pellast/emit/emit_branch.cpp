// Bcc, BRA and DBcc: a path that leaves adds the block's pending charges and
// its own figure (the taken one-word branch its extra program word) as one
// sum; a path that goes on in the block keeps them pending.
#include "core/m68k/instruction_set.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

using E = Emitter;

bool TranslatesBranch(const Instruction& insn) {
    return insn.kind == Kind::Bcc || insn.kind == Kind::Bra || insn.kind == Kind::Dbcc;
}

void EmitBcc(const PlannedInstruction& p, Emitter& e) {
    const Instruction& insn = *p.insn;
    e.Words(insn.length);
    e.If(E::Holds(insn.condition));
    e.ChargeLeaving(quillmar::times::kBranchTaken, insn.OneWord() ? 1 : 0);
    e.Goto(p.branch);
    e.EndIf();
    e.Complete(quillmar::times::BranchNotTaken(!insn.OneWord()));
}

void EmitBra(const PlannedInstruction& p, Emitter& e) {
    const Instruction& insn = *p.insn;
    e.Complete(quillmar::times::kBranchTaken);
    e.Words(insn.length + (insn.OneWord() ? 1 : 0));
    e.ControlPoint();
    e.Goto(p.branch);
}

// The counter is the low word of Dn; no flag changes.
void EmitDbcc(const PlannedInstruction& p, Emitter& e) {
    const Instruction& insn = *p.insn;
    const uint32_t reg = insn.opcode & 7;
    e.Words(insn.length);
    if (insn.condition == 0) {  // DBT: the condition always holds
        e.Complete(quillmar::times::kDbccHolds);
        return;
    }
    const bool mayHold = insn.condition != 1;  // DBF never holds
    if (mayHold) {
        e.If(E::Holds(insn.condition));
        e.ChargeNow(quillmar::times::kDbccHolds);
        e.Else();
    }
    // A low word above 0 counts down without a borrow into the high word; at
    // 0 it becomes 0xFFFF and the loop ends.
    e.If(E::Differs(E::AtSize(E::D(reg), quillmar::SizeWord), E::Constant(0)));
    e.Write(E::DataRegister(reg), quillmar::SizeLong, E::Combine(BinaryOp::Sub, E::D(reg), E::Constant(1)));
    e.ChargeLeaving(quillmar::times::kDbccLoops);
    e.Goto(p.branch);
    e.EndIf();
    e.Write(E::DataRegister(reg), quillmar::SizeLong, E::Combine(BinaryOp::Or, E::D(reg), E::Constant(0xFFFF)));
    if (!mayHold) {
        e.Complete(quillmar::times::kDbccExpired);
        return;
    }
    e.ChargeNow(quillmar::times::kDbccExpired);
    e.EndIf();
}

void EmitBranch(const PlannedInstruction& p, Emitter& e) {
    switch (p.insn->kind) {
        case Kind::Bcc: EmitBcc(p, e); break;
        case Kind::Bra: EmitBra(p, e); break;
        default: EmitDbcc(p, e); break;
    }
}

}  // namespace

// A DBF copied at a way into its block: where the way back is taken and the
// deadline is still ahead after its charges and the way in's, neither the
// test at the way in nor the one on the way back can end the slice, and the
// copy is the decrement and the charges alone. Otherwise the full copy
// follows.
void EmitCounterShortcut(const PlannedInstruction& p, Writer& w) {
    const Instruction& insn = *p.insn;
    if (insn.condition != 1 || !p.branch.stays) return;
    Emitter e(w, p);
    const uint32_t reg = insn.opcode & 7;
    e.Words(insn.length);
    const Cond loops = E::Differs(E::AtSize(E::D(reg), quillmar::SizeWord), E::Constant(0));
    e.IfLikely(E::Both(e.DeadlineAheadLeaving(quillmar::times::kDbccLoops), loops));
    e.Write(E::DataRegister(reg), quillmar::SizeLong, E::Combine(BinaryOp::Sub, E::D(reg), E::Constant(1)));
    e.ChargeLeaving(quillmar::times::kDbccLoops);
    e.GotoPastDeadline(p.branch);
    e.EndIf();
}

extern const Family kBranchFamily{"branch", TranslatesBranch, EmitBranch};

}  // namespace pellast
