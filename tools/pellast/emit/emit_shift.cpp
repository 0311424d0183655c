// Shifts and rotates. A shift or plain rotate by an immediate count is one
// host shift with the live flags only (translated_flags.h); ROXL, ROXR and a
// count in a register take the context's ShiftFlags, the interpreter's own. A
// count in a register is taken modulo 64 at run time and adds 2 cycles a step.
#include "tools/pellast/emit/fields.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

using quillmar::SizeIndex;
using E = Emitter;

bool TranslatesShift(const Instruction& i) { return kinds::ShiftMemory(i) || kinds::ShiftRegister(i); }

void EmitShift(const PlannedInstruction& p, Emitter& e) {
    const Instruction& i = *p.insn;
    const uint16_t op = i.opcode;
    e.Words(i.length);
    const bool left = (op & 0x100) != 0;
    if (kinds::ShiftMemory(i)) {  // a word, by one
        const uint32_t kind = (op >> 9) & 3;
        int ext = 0;
        const Operand operand = e.Ea(i, ModeOf(i), RegY(i), quillmar::SizeWord, ext);
        const Value v = e.Read(operand, quillmar::SizeWord);
        e.Write(operand, quillmar::SizeWord, e.Shift(kind, left, v, 1, quillmar::SizeWord, p.flagsLive));
        e.Complete(BaseTime(i));
        return;
    }
    const SizeIndex size = SizeOf(i);
    const uint32_t kind = (op >> 3) & 3;
    const uint32_t x = RegX(i), y = RegY(i);
    const Value v = e.Let("v", E::AtSize(E::D(y), size));
    Value r;
    if (op & 0x20) {
        const Value count = e.Let("count", E::Combine(BinaryOp::And, E::D(x), E::Constant(63)));
        r = e.ShiftBy(kind, left, v, count, size);
        e.ChargeSteps(quillmar::times::kShiftStep, count);
        e.Complete(quillmar::times::ShiftRegister(size));
    } else {
        r = e.Shift(kind, left, v, x == 0 ? 8 : x, size, p.flagsLive);
        e.Complete(BaseTime(i));
    }
    e.Write(E::DataRegister(y), size, r);
}

}  // namespace

extern const Family kShiftFamily{"shift", TranslatesShift, EmitShift};

}  // namespace pellast
