// MOVE, MOVEA and MOVEQ. MOVE reads its source, then forms its destination's
// address and writes it (one write, no read); MOVEA sign-extends a word to the
// whole address register and changes no flag.
#include "tools/pellast/emit/fields.h"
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

void EmitMove(const PlannedInstruction& p, Emitter& e) {
    const Instruction& i = *p.insn;
    e.Words(i.length);
    if (kinds::Moveq(i)) {
        const Value value = Emitter::Constant(uint32_t(int32_t(int8_t(i.opcode & 0xFF))));
        e.Write(Emitter::DataRegister(RegX(i)), quillmar::SizeLong, value);
        e.LogicFlags(value, quillmar::SizeLong, p.flagsLive);
        e.Complete(BaseTime(i));
        return;
    }
    const SizeIndex size = MoveSize(i);
    int ext = 0;
    const Value v = e.Read(e.Ea(i, ModeOf(i), RegY(i), size, ext), size);
    if (kinds::Movea(i)) {
        e.SetA(RegX(i), Emitter::SignExtend(v, size));
        e.Complete(BaseTime(i));
        return;
    }
    e.Write(e.Ea(i, (i.opcode >> 6) & 7, RegX(i), size, ext), size, v);
    e.LogicFlags(v, size, p.flagsLive);
    e.Complete(BaseTime(i));
}

}  // namespace

extern const Family kMoveFamily{"move", TranslatesMove, EmitMove};

}  // namespace pellast
