// Groups 0x1-0x3 and 0x7: MOVE, MOVEA and MOVEQ.
#include "core/m68k/instructions.h"

namespace quillmar::ops {
namespace {

// Size from the top bits: 0x1 byte, 0x3 word, 0x2 long.
inline SizeIndex MoveSize(uint16_t op) {
    const uint32_t top = op >> 12;
    // The test falls through to long, so a caller passes only opcodes whose top nibble is 1, 2 or
    // 3.
    return top == 1 ? SizeByte : top == 3 ? SizeWord : SizeLong;
}

// Variant: the destination's class.
struct MoveFamily {
    template <uint32_t C, SizeIndex S, uint32_t D>
    static void Run(M68KContext& cpu, uint16_t op) {
        // The source is decoded and read before the destination is decoded, because its extension
        // words come first in the instruction stream.
        const Operand src = DecodeEa<C>(cpu, RegY(op), S);
        const uint32_t value = cpu.ReadOperand(src, S);
        const Operand dst = DecodeEa<D>(cpu, RegX(op), S);
        cpu.WriteOperand(dst, S, value);
        cpu.LogicFlags(value, S);
        cpu.instructionCycles += times::Move(S, C, D);
    }
};

struct MoveaFamily {
    template <uint32_t C, SizeIndex S, uint32_t>
    static void Run(M68KContext& cpu, uint16_t op) {
        const Operand src = DecodeEa<C>(cpu, RegY(op), S);
        uint32_t value = cpu.ReadOperand(src, S);
        // An address register is always written whole, so a word is widened first: 0x8000 arrives
        // as 0xFFFF8000. No flags change.
        if (S == SizeWord) value = SignExtend16(value);
        if (S == SizeByte) value = SignExtend8(value);
        cpu.a[RegX(op)] = value;
        cpu.instructionCycles += times::Movea(S, C);
    }
};

}  // namespace

Handler PickMove(uint16_t op) {
    // The destination field holds its mode in bits 6-8 and its register in bits 9-11, the reverse
    // of the source's order.
    return Pick<MoveFamily, kEaClasses>(EaClassOfOp(op), MoveSize(op), EaClassOf((op >> 6) & 7, RegX(op)));
}

Handler PickMovea(uint16_t op) { return Pick<MoveaFamily>(EaClassOfOp(op), MoveSize(op)); }

void Moveq(M68KContext& cpu, uint16_t op) {
    const uint32_t value = SignExtend8(op & 0xFF);
    cpu.d[RegX(op)] = value;
    // Flags are taken from the widened long: data 0x80 gives 0xFFFFFF80, which sets N.
    cpu.LogicFlags(value, SizeLong);
    cpu.instructionCycles += times::kMoveq;
}

}  // namespace quillmar::ops
