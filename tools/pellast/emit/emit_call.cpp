// BSR and JSR. The return address is pushed after the control point; the
// call's own time after the push. A callee that nests natively is called
// directly, below the depth limit, and the caller goes on only when the PC
// came back to its return point; every other call leaves with the PC set,
// entering the routine there directly where a Native run has one, after
// running in place the small callees planned for it (inline_calls.h).
#include "core/m68k/instruction_set.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

using E = Emitter;

bool TranslatesCall(const Instruction& insn) { return insn.kind == Kind::Bsr || insn.kind == Kind::Jsr; }

void EmitCall(const PlannedInstruction& p, Emitter& e) {
    const Instruction& insn = *p.insn;
    const uint32_t ret = insn.Next();
    Value target = E::Constant(insn.target);
    if (insn.kind == Kind::Jsr && !insn.constantTarget) {
        // Computed before A7 moves, so JSR d16(A7) and an A7 index see the old A7.
        int ext = 0;
        const Operand ea = e.Ea(insn, (insn.opcode >> 3) & 7, insn.opcode & 7, quillmar::SizeLong, ext);
        target = E::OnAddressBus(ea.address);
    }
    e.SubFromA(7, E::Constant(4));
    e.Words(insn.length + (insn.OneWord() ? 1 : 0));
    e.ControlPoint();
    e.Write(E::StackTop(), quillmar::SizeLong, E::Constant(ret));
    e.Complete(quillmar::Describe(insn.opcode).time);
    e.ControlPoint();
    if (!p.directCall) {
        if (!p.inlined.empty()) {
            e.SetPc(target);
            e.RunInPlace(p.inlined);
        }
        e.LeaveThroughRoutine(target, ret, &p.returnTo);
        return;
    }
    e.SetPc(target);
    e.CallNative(p.callee, ret, p.returnTo);
}

}  // namespace

extern const Family kCallFamily{"call", TranslatesCall, EmitCall};

}  // namespace pellast
