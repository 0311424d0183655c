// AND, OR, EOR, NOT, TST, CLR, NEG, NEGX, EXT, SWAP and TAS. Only the flags a
// later reader needs are computed: the logic flags at the size, CLR's as
// constants, NEG's and NEGX's by a subtraction from 0. CLR writes without
// reading.
#include "tools/pellast/emit/fields.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

using quillmar::SizeIndex;
using E = Emitter;

bool TranslatesLogic(const Instruction& i) {
    return kinds::OrAnd(i) || kinds::Eor(i) || kinds::NegxClrNegNot(i) || kinds::Tst(i) || kinds::Swap(i) ||
           kinds::Ext(i) || kinds::Tas(i);
}

void EmitLogic(const PlannedInstruction& p, Emitter& e) {
    const Instruction& i = *p.insn;
    const uint16_t op = i.opcode;
    e.Words(i.length);
    const uint32_t x = RegX(i), y = RegY(i);
    const SizeIndex size = SizeOf(i);
    const uint8_t live = p.flagsLive;
    int ext = 0;

    if (kinds::Swap(i)) {
        const Value d = E::D(y);
        e.Write(E::DataRegister(y), quillmar::SizeLong,
                E::Combine(BinaryOp::Or, E::Combine(BinaryOp::Shr, d, E::Constant(16)),
                           E::Combine(BinaryOp::Shl, d, E::Constant(16))));
        e.LogicFlags(d, quillmar::SizeLong, live);
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::Ext(i)) {
        // EXT.W (size field long) the byte to the low word; EXT.L the word to the register.
        const SizeIndex to = size == quillmar::SizeLong ? quillmar::SizeWord : quillmar::SizeLong;
        const SizeIndex from = size == quillmar::SizeLong ? quillmar::SizeByte : quillmar::SizeWord;
        e.Write(E::DataRegister(y), to, E::SignExtend(E::D(y), from));
        e.LogicFlags(E::D(y), to, live);
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::Tas(i)) {
        const Operand operand = e.Ea(i, ModeOf(i), y, quillmar::SizeByte, ext);
        const Value v = e.Read(operand, quillmar::SizeByte);
        e.LogicFlags(v, quillmar::SizeByte, live);
        e.Write(operand, quillmar::SizeByte, E::Combine(BinaryOp::Or, v, E::Constant(0x80)));
        e.Complete(BaseTime(i));
        return;
    }
    if (kinds::Tst(i)) {
        e.LogicFlags(e.Read(e.Ea(i, ModeOf(i), y, size, ext), size), size, live);
        e.Complete(BaseTime(i));
        return;
    }
    const Operand operand = e.Ea(i, ModeOf(i), y, size, ext);
    if (kinds::NegxClrNegNot(i)) {
        const uint32_t which = (op >> 9) & 3;  // NEGX, CLR, NEG, NOT
        Value r = E::Constant(0);
        if (which == 1) {
            e.LogicFlags(r, size, live);
        } else {
            const Value v = e.Read(operand, size);
            if (which == 0) {
                r = e.Arith(ArithOp::SubExtended, E::Constant(0), v, size, live);
            } else if (which == 2) {
                r = e.Arith(ArithOp::Sub, E::Constant(0), v, size, live);
            } else {
                r = e.Let("r", E::AtSize(E::Not(v), size));
                e.LogicFlags(r, size, live);
            }
        }
        e.Write(operand, size, r);
        e.Complete(BaseTime(i));
        return;
    }
    const Value v = e.Read(operand, size);
    if (kinds::Eor(i)) {
        const Value r = e.Let("r", E::Combine(BinaryOp::Xor, E::AtSize(E::D(x), size), v));
        e.LogicFlags(r, size, live);
        e.Write(operand, size, r);
        e.Complete(BaseTime(i));
        return;
    }
    // OR (group 0x8) and AND (group 0xC); bit 8: the operand is the destination.
    const BinaryOp logic = (op >> 12) == 0xC ? BinaryOp::And : BinaryOp::Or;
    const Value r = e.Let("r", E::AtSize(E::Combine(logic, E::D(x), v), size));
    e.LogicFlags(r, size, live);
    e.Write((op & 0x100) ? operand : E::DataRegister(x), size, r);
    e.Complete(BaseTime(i));
}

}  // namespace

extern const Family kLogicFamily{"logic", TranslatesLogic, EmitLogic};

}  // namespace pellast
