// BTST, BCHG, BCLR, BSET and MOVEP. A bit number is taken modulo 32 in a data
// register and modulo 8 in a memory byte; only Z changes.
#include "tools/pellast/emit/fields.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

using quillmar::SizeIndex;
using E = Emitter;

// Emits the single-bit operations and the transfer of a data register to or from alternate bytes.
// EmitBits charges the words for both, then hands MOVEP to EmitMovep; the others share one path
// that reads the operand, sets Z if it is needed and writes back unless the bit is only tested.
bool TranslatesBits(const Instruction& i) { return kinds::BitDynamic(i) || kinds::BitStatic(i) || kinds::Movep(i); }

// Every other byte from d16(An), highest first.
void EmitMovep(const Instruction& i, Emitter& e) {
    const bool isLong = (i.opcode & 0x40) != 0;
    const uint32_t n = isLong ? 4 : 2;
    const Value at =
        e.Let("at", E::Combine(BinaryOp::Add, E::A(RegY(i)), E::SignExtend(E::Constant(i.Ext(0)), quillmar::SizeWord)));
    auto byteAt = [&](uint32_t k) { return E::Memory(E::Combine(BinaryOp::Add, at, E::Constant(2 * k))); };
    const Value reg = E::D(RegX(i));
    if (i.opcode & 0x80) {
        // The shift falls by 8 for each byte: a long 0x11223344 puts 0x11 at the base, 0x22 at
        // base + 2, 0x33 at + 4 and 0x44 at + 6.
        for (uint32_t k = 0; k < n; ++k)
            e.Write(byteAt(k), quillmar::SizeByte, E::Combine(BinaryOp::Shr, reg, E::Constant(8 * (n - 1 - k))));
    } else {
        Value value = E::Constant(0);
        for (uint32_t k = 0; k < n; ++k) {
            const Value byte = e.Read(byteAt(k), quillmar::SizeByte);
            value = E::Combine(BinaryOp::Or, E::Combine(BinaryOp::Shl, value, E::Constant(8)), byte);
        }
        // The word form writes at word size, so the register's high half keeps its value.
        e.Write(E::DataRegister(RegX(i)), isLong ? quillmar::SizeLong : quillmar::SizeWord, value);
    }
    e.Complete(BaseTime(i));
}

void EmitBits(const PlannedInstruction& p, Emitter& e) {
    const Instruction& i = *p.insn;
    e.Words(i.length);
    if (kinds::Movep(i)) {
        EmitMovep(i, e);
        return;
    }
    const uint32_t kind = (i.opcode >> 6) & 3;  // BTST, BCHG, BCLR, BSET
    const bool isStatic = kinds::BitStatic(i);
    // The static form's bit number fills the first extension word, so the address's own words
    // start at index 1.
    int ext = isStatic ? 1 : 0;
    const Value number = isStatic ? E::Constant(i.Ext(0)) : E::D(RegX(i));
    const bool inRegister = ModeOf(i) == 0;
    const Operand operand =
        inRegister ? E::DataRegister(RegY(i)) : e.Ea(i, ModeOf(i), RegY(i), quillmar::SizeByte, ext);
    const SizeIndex size = inRegister ? quillmar::SizeLong : quillmar::SizeByte;
    const Value v = e.Read(operand, size);
    // Number 12 gives the mask 0x1000 in a register, but 0x10 in memory, as 12 & 7 is 4.
    const Value bit = e.Let("bit", E::Combine(BinaryOp::Shl, E::Constant(1),
                                              E::Combine(BinaryOp::And, number, E::Constant(inRegister ? 31 : 7))));
    // Z reports the bit as it was, so it is set ahead of the writes. Kind 0 matches none of them
    // and leaves the operand unwritten.
    if (FlagsNeeded(p, FlagZ)) e.SetFlag(FlagZ, E::IsZero(E::Combine(BinaryOp::And, v, bit)));
    if (kind == 1) e.Write(operand, size, E::Combine(BinaryOp::Xor, v, bit));
    if (kind == 2) e.Write(operand, size, E::Combine(BinaryOp::And, v, E::Not(bit)));
    if (kind == 3) e.Write(operand, size, E::Combine(BinaryOp::Or, v, bit));
    e.Complete(BaseTime(i));
}

}  // namespace

extern const Family kBitsFamily{"bits", TranslatesBits, EmitBits};

}  // namespace pellast
