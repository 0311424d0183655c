// MULU, MULS, DIVU, DIVS and CHK. A multiply's time depends on its source and
// is added when it runs; DIVU, DIVS and CHK leave through their exception
// (division by zero, a value out of bounds) from inside the block and go on
// inline otherwise.
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

bool TranslatesMulDiv(const Instruction& i) { return kinds::Multiply(i) || kinds::Divide(i) || kinds::Chk(i); }

void EmitMultiply(const PlannedInstruction& p, Writer& w, const EaOperand& src, const std::string& s) {
    const Instruction& i = *p.insn;
    const bool isSigned = (i.opcode & 0x100) != 0;
    const std::string reg = DataReg(RegX(i));
    if (isSigned)
        w.Line(reg + " = uint32_t(int32_t(int16_t(" + reg + ")) * int32_t(int16_t(" + s + ")));");
    else
        w.Line(reg + " = (" + reg + " & 0xFFFFu) * " + s + ";");
    if (FlagsNeeded(p, kFlagsNZVC))
        w.Line("c.flagN = " + reg + " >> 31; c.flagZ = " + reg + " == 0; c.flagV = 0; c.flagC = 0;");
    const uint32_t base = BaseTime(i);
    if (IsConstant(src)) {
        const uint32_t v = src.value & 0xFFFF;
        w.Complete(base + quillmar::times::kMultiplyStep * quillmar::PopCount16(uint16_t(isSigned ? v ^ (v << 1) : v)));
        return;
    }
    // MULS counts the 0-1 and 1-0 changes of the source with a 0 below bit 0.
    const std::string bits = isSigned ? "uint16_t(" + s + " ^ (" + s + " << 1))" : "uint16_t(" + s + ")";
    w.Line("c.cycles += " + std::to_string(quillmar::times::kMultiplyStep) + "u * quillmar::PopCount16(" + bits + ");");
    w.Complete(base);
}

void EmitDivide(const PlannedInstruction& p, Writer& w, const EaOperand& src, const std::string& s) {
    const Instruction& i = *p.insn;
    const bool isSigned = (i.opcode & 0x100) != 0;
    const std::string reg = DataReg(RegX(i));
    if (IsConstant(src) && (src.value & 0xFFFF) == 0) {  // always the exception
        w.Line("c.flagN = 0; c.flagZ = 0; c.flagV = 0; c.flagC = 0;");
        EmitExceptionExit(w, i, 5, quillmar::times::kDivideByZero);
        return;
    }
    if (!IsConstant(src)) {
        w.Open("if (" + s + " == 0)");
        w.Line("c.flagN = 0; c.flagZ = 0; c.flagV = 0; c.flagC = 0;");
        EmitExceptionExit(w, i, 5, quillmar::times::kDivideByZero);
        w.Close();
    }
    w.Line("c.flagC = 0;");
    if (isSigned) {
        // In 64 bits: 0x80000000 / -1 must not overflow the host.
        w.Line("const int64_t q = int64_t(int32_t(" + reg + ")) / int64_t(int16_t(" + s + "));");
        w.Line("const int64_t rem = int64_t(int32_t(" + reg + ")) % int64_t(int16_t(" + s + "));");
        w.Open("if (q < -32768 || q > 32767)");
    } else {
        w.Line("const uint32_t q = " + reg + " / " + s + ";");
        w.Line("const uint32_t rem = " + reg + " % " + s + ";");
        w.Open("if (q > 0xFFFFu)");
    }
    w.Line("c.flagV = 1; c.flagN = 1; c.flagZ = 0;");
    w.Else();
    w.Line(reg + " = ((uint32_t(rem) & 0xFFFFu) << 16) | (uint32_t(q) & 0xFFFFu);");
    w.Line("c.flagN = (uint32_t(q) >> 15) & 1; c.flagZ = q == 0; c.flagV = 0;");
    w.Close();
    w.Complete(BaseTime(i));
}

void EmitChk(const PlannedInstruction& p, Writer& w, const std::string& s) {
    const Instruction& i = *p.insn;
    const uint32_t time = BaseTime(i);
    w.Line("const int32_t value = int16_t(" + DataReg(RegX(i)) + ");");
    w.Open("if (value < 0 || value > int32_t(int16_t(" + s + ")))");
    w.Line("c.flagN = value < 0;");
    EmitExceptionExit(w, i, 6, quillmar::Describe(i.opcode).otherTime);
    w.Close();
    w.Complete(time);
}

void EmitMulDiv(const PlannedInstruction& p, Emitter& e) {
    Writer& w = e.LegacyWriter();
    const Instruction& i = *p.insn;
    w.AddWords(i.length);
    int ext = 0;
    const EaOperand src = SourceOperand(w, i, quillmar::SizeWord, ext);
    const std::string s = ReadValue(w, src, quillmar::SizeWord);
    if (kinds::Multiply(i))
        EmitMultiply(p, w, src, s);
    else if (kinds::Divide(i))
        EmitDivide(p, w, src, s);
    else
        EmitChk(p, w, s);
}

}  // namespace

extern const Family kMulDivFamily{"muldiv", TranslatesMulDiv, EmitMulDiv};

}  // namespace pellast
