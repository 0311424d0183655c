// Scc and NOP. Scc writes its byte without reading it first and changes no
// flag; its register form costs 6 when the condition holds and 4 when not.
#include "core/m68k/instruction_set.h"
#include "core/m68k/m68k_interpreter.h"
#include "tools/pellast/emit/fields.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

using E = Emitter;

bool TranslatesScc(const Instruction& insn) { return insn.kind == Kind::Scc; }

void EmitScc(const PlannedInstruction& p, Emitter& e) {
    const Instruction& insn = *p.insn;
    int ext = 0;
    const Operand ea = e.Ea(insn, (insn.opcode >> 3) & 7, insn.opcode & 7, quillmar::SizeByte, ext);
    e.Words(insn.length);
    const Cond holds = E::Holds(insn.condition);
    // A PC-relative or immediate operand is not written.
    e.Write(ea, quillmar::SizeByte, E::Select(holds, E::Constant(0xFF), E::Constant(0)));
    if (ea.kind == quillmar::DataRegister) {
        e.ChargeEither(holds, quillmar::times::SccRegister(true), quillmar::times::SccRegister(false));
        return;
    }
    e.Complete(quillmar::Describe(insn.opcode).time);
}

bool TranslatesNop(const Instruction& insn) { return insn.opcode == 0x4E71; }

void EmitNop(const PlannedInstruction&, Emitter& e) {
    e.Complete(quillmar::times::kNop);
    e.Words(1);
}

}  // namespace

extern const Family kSccFamily{"scc", TranslatesScc, EmitScc};
extern const Family kNopFamily{"nop", TranslatesNop, EmitNop};

}  // namespace pellast
