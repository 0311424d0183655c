// ABCD, SBCD and NBCD through the context's BcdArith, the interpreter's own:
// they read X and Z as they stand and always compute their flags.
#include "tools/pellast/emit/fields.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

using E = Emitter;

bool TranslatesBcd(const Instruction& i) { return kinds::Bcd(i) || kinds::Nbcd(i); }

void EmitBcd(const PlannedInstruction& p, Emitter& e) {
    const Instruction& i = *p.insn;
    e.Words(i.length);
    int ext = 0;
    if (kinds::Nbcd(i)) {  // 0 - the byte
        const Operand operand = e.Ea(i, ModeOf(i), RegY(i), quillmar::SizeByte, ext);
        const Value v = e.Read(operand, quillmar::SizeByte);
        e.Write(operand, quillmar::SizeByte, E::Bcd(false, v, E::Constant(0)));
        e.Complete(BaseTime(i));
        return;
    }
    const bool add = (i.opcode >> 12) == 0xC;
    // Dy,Dx or -(Ay),-(Ax) (A7 kept even), the source first.
    const uint32_t mode = (i.opcode & 8) ? 4 : 0;
    const Value s = e.Read(e.Ea(i, mode, RegY(i), quillmar::SizeByte, ext), quillmar::SizeByte);
    const Operand dst = e.Ea(i, mode, RegX(i), quillmar::SizeByte, ext);
    const Value d = e.Read(dst, quillmar::SizeByte);
    e.Write(dst, quillmar::SizeByte, E::Bcd(add, s, d));
    e.Complete(BaseTime(i));
}

}  // namespace

extern const Family kBcdFamily{"bcd", TranslatesBcd, EmitBcd};

}  // namespace pellast
