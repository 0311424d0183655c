// AND, OR, EOR, NOT, TST, CLR, NEG, NEGX, EXT, SWAP and TAS. Only the flags a
// later reader needs are computed: the logic flags at the size, CLR's as
// constants, NEG's and NEGX's by a subtraction from 0. CLR writes without
// reading.
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

using quillmar::SizeIndex;

bool TranslatesLogic(const Instruction& i) {
    return kinds::OrAnd(i) || kinds::Eor(i) || kinds::NegxClrNegNot(i) || kinds::Tst(i) || kinds::Swap(i) ||
           kinds::Ext(i) || kinds::Tas(i);
}

void EmitLogic(const PlannedInstruction& p, Writer& w) {
    const Instruction& i = *p.insn;
    const uint16_t op = i.opcode;
    w.AddWords(i.length);
    const uint32_t x = RegX(i), y = RegY(i);
    const SizeIndex size = SizeOf(i);
    const bool logicFlags = FlagsNeeded(p, kFlagsNZVC);
    int ext = 0;

    if (kinds::Swap(i)) {
        w.Line(DataReg(y) + " = (" + DataReg(y) + " >> 16) | (" + DataReg(y) + " << 16);");
        if (logicFlags) EmitLogicFlags(w, DataReg(y), quillmar::SizeLong, p.flagsLive);
        w.Complete(BaseTime(i));
        return;
    }
    if (kinds::Ext(i)) {
        if (size == quillmar::SizeLong) {  // EXT.W: the byte to the low word
            w.Line(DataReg(y) + " = (" + DataReg(y) + " & 0xFFFF0000u) | (" + SignExtendByte(DataReg(y)) +
                   " & 0xFFFFu);");
            if (logicFlags) EmitLogicFlags(w, DataReg(y), quillmar::SizeWord, p.flagsLive);
        } else {
            w.Line(DataReg(y) + " = " + SignExtendWord(DataReg(y)) + ";");
            if (logicFlags) EmitLogicFlags(w, DataReg(y), quillmar::SizeLong, p.flagsLive);
        }
        w.Complete(BaseTime(i));
        return;
    }
    if (kinds::Tas(i)) {
        const EaOperand operand = SourceOperand(w, i, quillmar::SizeByte, ext);
        const std::string v = ReadValue(w, operand, quillmar::SizeByte);
        if (logicFlags) EmitLogicFlags(w, v, quillmar::SizeByte, p.flagsLive);
        WriteValue(w, operand, quillmar::SizeByte, "(" + v + " | 0x80u)");
        w.Complete(BaseTime(i));
        return;
    }
    if (kinds::Tst(i)) {
        const EaOperand operand = SourceOperand(w, i, size, ext);
        const std::string v = ReadValue(w, operand, size);
        if (logicFlags) EmitLogicFlags(w, v, size, p.flagsLive);
        w.Complete(BaseTime(i));
        return;
    }
    if (kinds::NegxClrNegNot(i)) {
        const uint32_t which = (op >> 9) & 3;  // NEGX, CLR, NEG, NOT
        const EaOperand operand = SourceOperand(w, i, size, ext);
        std::string r;
        if (which == 1) {
            r = "0u";
            if (logicFlags) EmitConstantLogicFlags(w, 0, size, p.flagsLive);
        } else {
            const std::string v = ReadValue(w, operand, size);
            r = w.Temp("r");
            if (which == 0) {
                w.Line("const uint32_t " + r + " = " + FlagTemplate("SubExtendedWithFlags", size, p.flagsLive) +
                       "(c, 0u, " + v + ");");
            } else if (which == 2) {
                w.Line("const uint32_t " + r + " = " + FlagTemplate("SubWithFlags", size, p.flagsLive) + "(c, 0u, " +
                       v + ");");
            } else {
                w.Line("const uint32_t " + r + " = ~" + v + " & " + MaskHex(size) + ";");
                if (logicFlags) EmitLogicFlags(w, r, size, p.flagsLive);
            }
        }
        WriteValue(w, operand, size, r);
        w.Complete(BaseTime(i));
        return;
    }
    const EaOperand operand = SourceOperand(w, i, size, ext);
    const std::string v = ReadValue(w, operand, size);
    const std::string r = w.Temp("r");
    if (kinds::Eor(i)) {
        w.Line("const uint32_t " + r + " = (" + DataReg(x) + " & " + MaskHex(size) + ") ^ " + v + ";");
        if (logicFlags) EmitLogicFlags(w, r, size, p.flagsLive);
        WriteValue(w, operand, size, r);
        w.Complete(BaseTime(i));
        return;
    }
    // OR (group 0x8) and AND (group 0xC); bit 8: the operand is the destination.
    const char* sym = (op >> 12) == 0xC ? " & " : " | ";
    w.Line("const uint32_t " + r + " = (" + DataReg(x) + sym + v + ") & " + MaskHex(size) + ";");
    if (logicFlags) EmitLogicFlags(w, r, size, p.flagsLive);
    if (op & 0x100) {
        WriteValue(w, operand, size, r);
    } else {
        WriteValue(w, DataRegisterOperand(x), size, r);
    }
    w.Complete(BaseTime(i));
}

}  // namespace

extern const Family kLogicFamily{"logic", TranslatesLogic, EmitLogic};

}  // namespace pellast
