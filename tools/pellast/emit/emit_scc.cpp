// Scc and NOP. Scc writes its byte without reading it first and changes no
// flag; its register form costs 6 when the condition holds and 4 when not.
#include "core/m68k/instruction_set.h"
#include "core/m68k/m68k_interpreter.h"
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/operand.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

bool TranslatesScc(const Instruction& insn) { return insn.kind == Kind::Scc; }

void EmitScc(const PlannedInstruction& p, Emitter& e) {
    Writer& w = e.LegacyWriter();
    const Instruction& insn = *p.insn;
    w.Line("const bool holds = " + ConditionExpression(insn.condition) + ";");
    int ext = 0;
    const EaOperand ea = EffectiveAddress(w, insn, (insn.opcode >> 3) & 7, insn.opcode & 7, quillmar::SizeByte, ext);
    w.AddWords(insn.length);
    if (ea.kind == quillmar::DataRegister) {
        const std::string reg = DataReg(ea.reg);
        w.Line(reg + " = (" + reg + " & 0xFFFFFF00u) | (holds ? 0xFFu : 0u);");
        w.Line("c.cycles += holds ? " + std::to_string(quillmar::times::SccRegister(true)) + " : " +
               std::to_string(quillmar::times::SccRegister(false)) + ";");
        return;
    }
    if (ea.kind == quillmar::DataMemory) {
        WriteValue(w, ea, quillmar::SizeByte, "(holds ? 0xFFu : 0u)");
    } else {
        w.Line("(void)holds;");  // a PC-relative or immediate operand is not written
    }
    w.Complete(quillmar::Describe(insn.opcode).time);
}

bool TranslatesNop(const Instruction& insn) { return insn.opcode == 0x4E71; }

void EmitNop(const PlannedInstruction&, Emitter& e) {
    Writer& w = e.LegacyWriter();
    w.Complete(quillmar::times::kNop);
    w.AddWords(1);
}

}  // namespace

extern const Family kSccFamily{"scc", TranslatesScc, EmitScc};
extern const Family kNopFamily{"nop", TranslatesNop, EmitNop};

}  // namespace pellast
