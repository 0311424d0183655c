// MOVE, MOVEA and MOVEQ. MOVE reads its source, then forms its destination's
// address and writes it (one write, no read); MOVEA sign-extends a word to the
// whole address register and changes no flag.
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

using quillmar::SizeIndex;

SizeIndex MoveSize(const Instruction& i) {
    const uint32_t top = i.opcode >> 12;
    return top == 1 ? quillmar::SizeByte : top == 3 ? quillmar::SizeWord : quillmar::SizeLong;
}

bool TranslatesMove(const Instruction& i) { return kinds::Move(i) || kinds::Movea(i) || kinds::Moveq(i); }

void EmitMove(const PlannedInstruction& p, Writer& w) {
    const Instruction& i = *p.insn;
    w.AddWords(i.length);
    if (kinds::Moveq(i)) {
        const uint32_t value = uint32_t(int32_t(int8_t(i.opcode & 0xFF)));
        w.Line(DataReg(RegX(i)) + " = " + Writer::Hex(value) + ";");
        if (FlagsNeeded(p, kFlagsNZVC)) EmitConstantLogicFlags(w, value, quillmar::SizeLong, p.flagsLive);
        w.Complete(BaseTime(i));
        return;
    }
    const SizeIndex size = MoveSize(i);
    int ext = 0;
    const EaOperand src = SourceOperand(w, i, size, ext);
    const std::string v = ReadValue(w, src, size);
    if (kinds::Movea(i)) {
        const std::string wide = size == quillmar::SizeWord   ? SignExtendWord(v)
                                 : size == quillmar::SizeByte ? SignExtendByte(v)
                                                              : v;
        w.Line(AddrReg(RegX(i)) + " = " + wide + ";");
        w.Complete(BaseTime(i));
        return;
    }
    const EaOperand dst = EffectiveAddress(w, i, (i.opcode >> 6) & 7, RegX(i), size, ext);
    WriteValue(w, dst, size, v);
    if (FlagsNeeded(p, kFlagsNZVC)) {
        if (IsConstant(src))
            EmitConstantLogicFlags(w, src.value, size, p.flagsLive);
        else
            EmitLogicFlags(w, v, size, p.flagsLive);
    }
    w.Complete(BaseTime(i));
}

}  // namespace

extern const Family kMoveFamily{"move", TranslatesMove, EmitMove};

}  // namespace pellast
