// MOVEM in both directions and every mode. To memory with -(An): the list is
// written from A7 down to D0 as the address falls, and An is set once at the
// end (a stored An keeps its value from before). Otherwise from D0 up to A7 at
// rising addresses; with (An)+, An is set once at the end. A word read into a
// register is sign-extended, for data registers too. The transfers are
// unrolled: the mask is a constant of the code.
#include "tools/pellast/emit/fields.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

using E = Emitter;

bool TranslatesMovem(const Instruction& i) { return kinds::MovemToMemory(i) || kinds::MovemFromMemory(i); }

void EmitMovem(const PlannedInstruction& p, Emitter& e) {
    const Instruction& i = *p.insn;
    e.Words(i.length);
    const bool isLong = (i.opcode & 0x40) != 0;
    const quillmar::SizeIndex size = isLong ? quillmar::SizeLong : quillmar::SizeWord;
    const uint32_t step = isLong ? 4 : 2;
    const uint16_t mask = i.Ext(0);
    const uint32_t count = quillmar::PopCount16(mask);
    const uint32_t time = BaseTime(i) + count * quillmar::times::MovemPerRegister(size);
    const uint32_t mode = ModeOf(i), y = RegY(i);
    const bool toMemory = kinds::MovemToMemory(i);

    if (toMemory && mode == 4) {
        const Value at = e.Let("at", E::A(y));
        uint32_t offset = 0;
        for (uint32_t k = 0; k < 16; ++k) {
            if (!(mask & (1u << k))) continue;
            offset += step;
            e.Write(E::Memory(E::Combine(BinaryOp::Sub, at, E::Constant(offset))), size, E::Register(15 - k));
        }
        e.SetA(y, E::Combine(BinaryOp::Sub, at, E::Constant(offset)));
        e.Complete(time);
        return;
    }
    Operand start;  // the first register's place; its address the base of the others
    if (mode == 3) {
        start = E::Memory(e.Let("at", E::A(y)));
    } else {
        int ext = 1;  // the mask comes before the address's extension words
        start = e.Ea(i, mode, y, size, ext);
        start.address = e.Let("at", start.address);
    }
    uint32_t offset = 0;
    for (uint32_t k = 0; k < 16; ++k) {
        if (!(mask & (1u << k))) continue;
        Operand place = start;
        place.address = E::Combine(BinaryOp::Add, start.address, E::Constant(offset));
        if (toMemory)
            e.Write(place, size, E::Register(k));
        else
            e.Write(E::RegisterOperand(k), quillmar::SizeLong, E::SignExtend(e.Read(place, size), size));
        offset += step;
    }
    if (mode == 3) e.SetA(y, E::Combine(BinaryOp::Add, start.address, E::Constant(offset)));
    e.Complete(time);
}

}  // namespace

extern const Family kMovemFamily{"movem", TranslatesMovem, EmitMovem};

}  // namespace pellast
