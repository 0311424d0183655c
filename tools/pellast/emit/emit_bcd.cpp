// ABCD, SBCD and NBCD through the context's BcdArith, the interpreter's own:
// they read X and Z as they stand and always compute their flags.
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

bool TranslatesBcd(const Instruction& i) { return kinds::Bcd(i) || kinds::Nbcd(i); }

void EmitBcd(const PlannedInstruction& p, Emitter& e) {
    Writer& w = e.LegacyWriter();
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
    // -(Ay),-(Ax): a byte each, A7 kept even.
    const EaOperand src = MemoryOperand(w.Temp("src"));
    w.Line(AddrReg(y) + " -= " + std::string(y == 7 ? "2" : "1") + ";");
    w.Line("const uint32_t " + src.address + " = " + AddrReg(y) + ";");
    const std::string s = ReadValue(w, src, quillmar::SizeByte);
    const EaOperand dst = MemoryOperand(w.Temp("dst"));
    w.Line(AddrReg(x) + " -= " + std::string(x == 7 ? "2" : "1") + ";");
    w.Line("const uint32_t " + dst.address + " = " + AddrReg(x) + ";");
    const std::string d = ReadValue(w, dst, quillmar::SizeByte);
    WriteValue(w, dst, quillmar::SizeByte, "c.BcdArith(" + add + ", uint8_t(" + s + "), uint8_t(" + d + "))");
    w.Complete(BaseTime(i));
}

}  // namespace

extern const Family kBcdFamily{"bcd", TranslatesBcd, EmitBcd};

}  // namespace pellast
