// Bcc, BRA and DBcc: the decision is a control point; each path then adds its
// own figure (the taken one-word branch its extra program word) and either
// goes on in the block or transfers.
#include "core/m68k/instruction_set.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

bool TranslatesBranch(const Instruction& insn) {
    return insn.kind == Kind::Bcc || insn.kind == Kind::Bra || insn.kind == Kind::Dbcc;
}

void EmitBcc(const PlannedInstruction& p, Writer& w) {
    const Instruction& insn = *p.insn;
    w.AddWords(insn.length);
    w.ControlPoint();
    w.Open("if (" + ConditionExpression(insn.condition) + ")");
    w.ChargeNow(quillmar::times::kBranchTaken, insn.OneWord() ? 1 : 0);
    w.Transfer(p.branch);
    w.Close();
    w.Complete(quillmar::times::BranchNotTaken(!insn.OneWord()));
}

void EmitBra(const PlannedInstruction& p, Writer& w) {
    const Instruction& insn = *p.insn;
    w.Complete(quillmar::times::kBranchTaken);
    w.AddWords(insn.length + (insn.OneWord() ? 1 : 0));
    w.ControlPoint();
    w.Transfer(p.branch);
}

// The counter is the low word of Dn; no flag changes.
void EmitDbcc(const PlannedInstruction& p, Writer& w) {
    const Instruction& insn = *p.insn;
    const std::string reg = "c.d[" + std::to_string(insn.opcode & 7) + "]";
    w.AddWords(insn.length);
    w.ControlPoint();
    if (insn.condition == 0) {  // DBT: the condition always holds
        w.Complete(quillmar::times::kDbccHolds);
        return;
    }
    if (insn.condition != 1) {
        w.Open("if (" + ConditionExpression(insn.condition) + ")");
        w.ChargeNow(quillmar::times::kDbccHolds);
        w.Else();
    } else {
        w.Open("");
    }
    w.Line("const uint32_t low = (" + reg + " - 1u) & 0xFFFFu;");
    w.Line(reg + " = (" + reg + " & 0xFFFF0000u) | low;");
    w.Open("if (low != 0xFFFFu)");
    w.ChargeNow(quillmar::times::kDbccLoops);
    w.Transfer(p.branch);
    w.Close();
    w.ChargeNow(quillmar::times::kDbccExpired);
    w.Close();
}

void EmitBranch(const PlannedInstruction& p, Emitter& e) {
    Writer& w = e.LegacyWriter();
    switch (p.insn->kind) {
        case Kind::Bcc: EmitBcc(p, w); break;
        case Kind::Bra: EmitBra(p, w); break;
        default: EmitDbcc(p, w); break;
    }
}

}  // namespace

extern const Family kBranchFamily{"branch", TranslatesBranch, EmitBranch};

}  // namespace pellast
