// JMP and RTS: the routine goes on at its own block for a constant target it
// holds, and returns with the PC set for everything else (a computed jump
// entering the routine there directly first, where a Native run has one).
#include "core/m68k/instruction_set.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

using E = Emitter;

bool TranslatesJump(const Instruction& insn) { return insn.kind == Kind::Jmp || insn.kind == Kind::Rts; }

void EmitJmp(const PlannedInstruction& p, Emitter& e) {
    const Instruction& insn = *p.insn;
    e.Complete(quillmar::Describe(insn.opcode).time);
    // A one-word jump pays one more program word, also to the next address.
    e.Words(insn.length + (insn.OneWord() ? 1 : 0));
    if (insn.constantTarget) {
        e.ControlPoint();
        e.Goto(p.branch);
        return;
    }
    int ext = 0;
    const Operand ea = e.Ea(insn, (insn.opcode >> 3) & 7, insn.opcode & 7, quillmar::SizeLong, ext);
    e.ControlPoint();
    e.LeaveThroughRoutine(E::OnAddressBus(ea.address), 0, nullptr);
}

// The pop reads the long at A7 through the memory helpers; the extra program
// word is paid only when the return leaves the sequential path, as the
// interpreter pays it.
void EmitRts(const PlannedInstruction& p, Emitter& e) {
    const Instruction& insn = *p.insn;
    e.Words(1);
    e.ControlPoint();
    const Value to = e.Let("to", E::OnAddressBus(e.Read(E::StackTop(), quillmar::SizeLong)));
    e.AddToA(7, E::Constant(4));
    e.Complete(quillmar::times::kRts);
    e.ControlPoint();
    e.ChargeWaitIf(E::Differs(to, E::Constant(insn.Next())));
    e.ReturnTo(to);
}

void EmitJump(const PlannedInstruction& p, Emitter& e) {
    if (p.insn->kind == Kind::Rts)
        EmitRts(p, e);
    else
        EmitJmp(p, e);
}

}  // namespace

extern const Family kJumpFamily{"jump", TranslatesJump, EmitJump};

}  // namespace pellast
