// Address arithmetic and the stack frame: LEA, PEA, EXG, LINK, UNLK and the
// two MOVE USP forms. None of them touches a flag. MOVE USP reaches the
// inactive stack pointer directly: there is no mode test, as in the interpreter.
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

bool TranslatesAddress(const Instruction& i) {
    return kinds::Lea(i) || kinds::Pea(i) || kinds::Exg(i) || kinds::Link(i) || kinds::Unlk(i) || kinds::MoveUsp(i);
}

void EmitAddress(const PlannedInstruction& p, Emitter& e) {
    Writer& w = e.LegacyWriter();
    const Instruction& i = *p.insn;
    w.AddWords(i.length);
    const uint32_t x = RegX(i), y = RegY(i);
    if (kinds::Lea(i) || kinds::Pea(i)) {
        int ext = 0;
        const EaOperand ea = SourceOperand(w, i, quillmar::SizeLong, ext);
        if (kinds::Lea(i)) {
            w.Line(AddrReg(x) + " = " + ea.address + ";");
            w.Complete(BaseTime(i));
        } else {
            // The address is formed before A7 moves (PEA 4(A7) pushes the old A7 + 4).
            const std::string at = w.Temp("pea");
            w.Line("const uint32_t " + at + " = " + ea.address + ";");
            w.Line(AddrReg(7) + " -= 4;");
            w.Line("WriteLongAt(&c, " + AddrReg(7) + ", " + at + ", " + w.PendingForAccess(2, Writer::Untagged) + ");");
            w.Complete(BaseTime(i));
        }
        return;
    }
    if (kinds::Exg(i)) {
        std::string left, right;
        if (((i.opcode >> 6) & 3) == 2) {
            left = DataReg(x);
            right = AddrReg(y);
        } else if (ModeOf(i) == 0) {
            left = DataReg(x);
            right = DataReg(y);
        } else {
            left = AddrReg(x);
            right = AddrReg(y);
        }
        w.Line("{ const uint32_t t = " + left + "; " + left + " = " + right + "; " + right + " = t; }");
        w.Complete(BaseTime(i));
        return;
    }
    if (kinds::Link(i)) {
        const std::string value = w.Temp("link");
        w.Line("const uint32_t " + value + " = " + AddrReg(y) + ";");  // LINK A7 pushes A7 before the decrement
        w.Line(AddrReg(7) + " -= 4;");
        w.Line("WriteLongAt(&c, " + AddrReg(7) + ", " + value + ", " + w.PendingForAccess(2, Writer::Untagged) + ");");
        w.Line(AddrReg(y) + " = " + AddrReg(7) + ";");
        w.Line(AddrReg(7) + " += " + Writer::Hex(uint32_t(int32_t(int16_t(i.Ext(0))))) + ";");
        w.Complete(BaseTime(i));
        return;
    }
    if (kinds::Unlk(i)) {
        const std::string value = w.Temp("unlk");
        w.Line(AddrReg(7) + " = " + AddrReg(y) + ";");
        w.Line("const uint32_t " + value + " = ReadLongAt(&c, " + AddrReg(7) + ", " +
               w.PendingForAccess(2, Writer::Untagged) + ");");
        w.Line(AddrReg(7) + " += 4;");
        w.Line(AddrReg(y) + " = " + value + ";");
        w.Complete(BaseTime(i));
        return;
    }
    // MOVE USP: bit 3 set reads it into An, clear writes An to it.
    if (i.opcode & 8)
        w.Line(AddrReg(y) + " = c.otherSp;");
    else
        w.Line("c.otherSp = " + AddrReg(y) + ";");
    w.Complete(BaseTime(i));
}

}  // namespace

extern const Family kAddressFamily{"address", TranslatesAddress, EmitAddress};

}  // namespace pellast
