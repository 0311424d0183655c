// JMP and RTS: the routine goes on at its own block for a constant target it
// holds, and returns with the PC set for everything else.
#include "core/m68k/instruction_set.h"
#include "core/m68k/m68k_interpreter.h"
#include "tools/pellast/emit/operand.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

bool TranslatesJump(const Instruction& insn) { return insn.kind == Kind::Jmp || insn.kind == Kind::Rts; }

void EmitJmp(const PlannedInstruction& p, Writer& w) {
    const Instruction& insn = *p.insn;
    w.Complete(quillmar::Describe(insn.opcode).time);
    // A one-word jump pays one more program word, also to the next address.
    w.AddWords(insn.length + (insn.OneWord() ? 1 : 0));
    if (insn.constantTarget) {
        w.ControlPoint();
        w.Transfer(p.branch);
        return;
    }
    int ext = 0;
    const EaOperand ea = EffectiveAddress(w, insn, (insn.opcode >> 3) & 7, insn.opcode & 7, quillmar::SizeLong, ext);
    w.ControlPoint();
    w.Line("c.pc = (" + ea.address + ") & 0xFFFFFFu;");
    w.Line("return;");
}

// The pop reads the long at A7 through the memory helpers; the extra program
// word is paid only when the return leaves the sequential path, as the
// interpreter pays it.
void EmitRts(const PlannedInstruction& p, Writer& w) {
    const Instruction& insn = *p.insn;
    w.AddWords(1);
    w.ControlPoint();
    w.Line("const uint32_t to = ReadLongAt(&c, c.a[7], " + w.PendingForAccess(2, Writer::Untagged) + ") & 0xFFFFFFu;");
    w.Line("c.a[7] += 4;");
    w.Complete(quillmar::times::kRts);
    w.ControlPoint();
    w.Line("if (to != " + Writer::Hex(insn.Next()) + ") c.cycles += c.waitStates;");
    w.Line("c.pc = to;");
    w.Line("return;");
}

void EmitJump(const PlannedInstruction& p, Emitter& e) {
    Writer& w = e.LegacyWriter();
    if (p.insn->kind == Kind::Rts) {
        EmitRts(p, w);
    } else {
        EmitJmp(p, w);
    }
}

}  // namespace

extern const Family kJumpFamily{"jump", TranslatesJump, EmitJump};

}  // namespace pellast
