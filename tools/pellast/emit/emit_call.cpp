// BSR and JSR. The return address is pushed after the control point; the
// call's own time after the push. A callee that nests natively is called
// directly, below the depth limit, and the caller goes on only when the PC
// came back to its return point; every other call leaves with the PC set.
#include "core/m68k/instruction_set.h"
#include "core/m68k/m68k_interpreter.h"
#include "tools/pellast/emit/operand.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

// How deep routines nest natively below the one the run loop called.
constexpr uint32_t kMaxCallDepth = 64;

bool TranslatesCall(const Instruction& insn) { return insn.kind == Kind::Bsr || insn.kind == Kind::Jsr; }

void EmitCall(const PlannedInstruction& p, Emitter& e) {
    Writer& w = e.LegacyWriter();
    const Instruction& insn = *p.insn;
    const uint32_t ret = insn.Next();
    std::string target = Writer::Hex(insn.target);
    const uint32_t time = quillmar::Describe(insn.opcode).time;
    if (insn.kind == Kind::Jsr) {
        if (!insn.constantTarget) {
            // Computed before A7 moves, so JSR d16(A7) and an A7 index see the old A7.
            int ext = 0;
            const EaOperand ea =
                EffectiveAddress(w, insn, (insn.opcode >> 3) & 7, insn.opcode & 7, quillmar::SizeLong, ext);
            target = "(" + ea.address + ") & 0xFFFFFFu";
        }
    }
    w.Line("c.a[7] -= 4;");
    w.AddWords(insn.length + (insn.OneWord() ? 1 : 0));
    w.ControlPoint();
    w.Line("WriteLongAt(&c, c.a[7], " + Writer::Hex(ret) + ", " + w.PendingForAccess(2, Writer::Untagged) + ");");
    w.Complete(time);
    w.ControlPoint();
    w.Line("c.pc = " + target + ";");
    if (!p.directCall) {
        w.Line("return;");
        return;
    }
    w.Line("if (c.callDepth >= " + std::to_string(kMaxCallDepth) + "u) return;");
    w.Line("++c.callDepth;");
    w.Line(Writer::RoutineName(p.callee) + "(c);");
    w.Line("--c.callDepth;");
    w.Line("if (c.pc != " + Writer::Hex(ret) + ") return;");
    w.Transfer(p.returnTo);
}

}  // namespace

extern const Family kCallFamily{"call", TranslatesCall, EmitCall};

}  // namespace pellast
