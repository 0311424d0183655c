// ABCD, SBCD and NBCD through the context's BcdArith, the interpreter's own:
// they read X and Z as they stand and always compute their flags.
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

bool TranslatesBcd(const Instruction& i) { return kinds::Bcd(i) || kinds::Nbcd(i); }

void EmitBcd(const PlannedInstruction& p, Writer& w) {
    const Instruction& i = *p.insn;
    w.AddWords(i.length);
    if (kinds::Nbcd(i)) {
        int ext = 0;
        const EaOperand operand = SourceOperand(w, i, quillmar::SizeByte, ext);
        const std::string v = ReadValue(w, operand, quillmar::SizeByte);
        WriteValue(w, operand, quillmar::SizeByte, "c.BcdArith(false, uint8_t(" + v + "), 0)");
        w.Complete(BaseTime(i));
        return;
    }
    const std::string add = (i.opcode >> 12) == 0xC ? "true" : "false";
    const uint32_t x = RegX(i), y = RegY(i);
    if (!(i.opcode & 8)) {
        w.Line(DataReg(x) + " = (" + DataReg(x) + " & 0xFFFFFF00u) | c.BcdArith(" + add + ", uint8_t(" + DataReg(y) +
               "), uint8_t(" + DataReg(x) + "));");
        w.Complete(BaseTime(i));
        return;
    }
    w.Line(AddrReg(y) + " -= " + std::string(y == 7 ? "2" : "1") + ";");
    w.BeforeAccess();
    w.Line("const uint8_t src = ReadByte(&c, " + AddrReg(y) + ");");
    w.Line(AddrReg(x) + " -= " + std::string(x == 7 ? "2" : "1") + ";");
    w.Line("const uint32_t at = " + AddrReg(x) + ";");
    w.Line("const uint8_t dst = ReadByte(&c, at);");
    w.Line("WriteByte(&c, at, c.BcdArith(" + add + ", src, dst));");
    w.Complete(BaseTime(i));
}

}  // namespace

extern const Family kBcdFamily{"bcd", TranslatesBcd, EmitBcd};

}  // namespace pellast
