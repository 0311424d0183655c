// Exceptions and the status register. TRAP, RTE and every write of the whole
// SR end their block and the routine: the run loop offers interrupts before
// the next block, and a changed mode or mask takes effect there. A write of
// the condition codes alone (ANDI, ORI, EORI or MOVE to CCR) runs inline, as
// do MOVE from SR, TRAPV (with its exception as a conditional exit) and RESET.
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

bool TranslatesStatus(const Instruction& i) {
    return kinds::Trap(i) || kinds::Rte(i) || kinds::Trapv(i) || kinds::MoveToSr(i) || kinds::MoveToCcr(i) ||
           kinds::MoveFromSr(i) || kinds::ImmediateToStatus(i) || kinds::Reset(i);
}

// The extra program word of a one-word instruction whose next PC is known
// only after it ran, then back to the run loop.
void LeaveAfterOneWord(Writer& w, const Instruction& i) {
    w.Line("if (c.pc != " + Writer::Hex(i.Next()) + ") c.cycles += c.waitStates;");
    w.Line("return;");
}

void EmitStatus(const PlannedInstruction& p, Emitter& e) {
    Writer& w = e.LegacyWriter();
    const Instruction& i = *p.insn;
    w.AddWords(i.length);
    const std::string next = Writer::Hex(i.Next());
    if (kinds::Trap(i)) {
        w.ControlPoint();
        w.Line("c.pc = " + next + ";");
        w.Line("c.Exception(" + std::to_string(32 + (i.opcode & 15)) + ", " + next + ", -1);");
        w.Line("c.cycles += " + std::to_string(BaseTime(i)) + ";");
        LeaveAfterOneWord(w, i);
        return;
    }
    if (kinds::Rte(i)) {
        w.ControlPoint();
        w.Line("c.ReturnFromException();");
        w.Line("c.cycles += " + std::to_string(BaseTime(i)) + ";");
        LeaveAfterOneWord(w, i);
        return;
    }
    if (kinds::Trapv(i)) {
        w.Open("if (c.flagV)");
        EmitExceptionExit(w, i, 7, quillmar::times::kTrapvTaken);
        w.Close();
        w.Complete(BaseTime(i));
        return;
    }
    if (kinds::Reset(i)) {  // no device is reset
        w.Complete(BaseTime(i));
        return;
    }
    if (kinds::ImmediateToStatus(i)) {
        const uint32_t imm = i.Ext(0);
        const bool ccr = ((i.opcode >> 6) & 3) == 0;
        const uint32_t which = RegX(i);  // 0 ORI, 1 ANDI, 5 EORI
        const uint32_t m = ccr ? 0xFF : 0xFFFF;
        const std::string operand = Writer::Hex(which == 1 ? (ccr ? (0xFF00 | imm) : imm) : (imm & m));
        const char* sym = which == 0 ? " | " : which == 1 ? " & " : " ^ ";
        const std::string r = "(uint32_t(c.StatusRegister())" + std::string(sym) + operand + ")";
        if (ccr) {
            w.Line("c.SetSR(uint16_t((c.StatusRegister() & 0xFF00u) | (" + r + " & 0x1Fu)));");
            w.Complete(BaseTime(i));
            return;
        }
        w.Line("const uint16_t sr = uint16_t(" + r + " & " + Writer::Hex(quillmar::kSrImplemented) + ");");
        w.Line("c.pc = " + next + ";");
        w.ControlPoint();
        w.Line("c.SetSR(sr);");
        w.Line("c.cycles += " + std::to_string(BaseTime(i)) + ";");
        w.Line("return;");
        return;
    }
    int ext = 0;
    const EaOperand operand = SourceOperand(w, i, quillmar::SizeWord, ext);
    if (kinds::MoveFromSr(i)) {  // written without being read first
        WriteValue(w, operand, quillmar::SizeWord, "uint32_t(c.StatusRegister())");
        w.Complete(BaseTime(i));
        return;
    }
    const std::string v = ReadValue(w, operand, quillmar::SizeWord);
    if (kinds::MoveToCcr(i)) {
        w.Line("c.SetSR(uint16_t((c.StatusRegister() & 0xFF00u) | (" + v + " & 0x1Fu)));");
        w.Complete(BaseTime(i));
        return;
    }
    // MOVE to SR: PC at the next instruction, then the new SR, then the run loop.
    w.Line("c.pc = " + next + ";");
    w.ControlPoint();
    w.Line("c.SetSR(uint16_t(" + v + " & " + Writer::Hex(quillmar::kSrImplemented) + "));");
    w.Line("c.cycles += " + std::to_string(BaseTime(i)) + ";");
    w.Line("return;");
}

}  // namespace

extern const Family kStatusFamily{"status", TranslatesStatus, EmitStatus};

}  // namespace pellast
