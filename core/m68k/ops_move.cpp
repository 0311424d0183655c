// Groups 0x1-0x3 and 0x7: MOVE, MOVEA and MOVEQ.
#include "core/m68k/instructions.h"

namespace quillmar::ops {
namespace {

// Size from the top bits: 0x1 byte, 0x3 word, 0x2 long.
inline SizeIndex MoveSize(uint16_t op) {
    const uint32_t top = op >> 12;
    return top == 1 ? SizeByte : top == 3 ? SizeWord : SizeLong;
}

}  // namespace

void Move(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = MoveSize(op);
    const Operand src = DecodeOperand(cpu, Mode(op), RegY(op), size);
    const uint32_t value = cpu.ReadOperand(src, size);
    const uint32_t dstMode = (op >> 6) & 7;
    const Operand dst = DecodeOperand(cpu, dstMode, RegX(op), size);
    cpu.WriteOperand(dst, size, value);
    cpu.LogicFlags(value, size);
    cpu.instructionCycles += 4 + EaTime(EaClassOfOp(op), size) + EaTime(EaClassOf(dstMode, RegX(op)), size);
}

void Movea(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = MoveSize(op);
    const Operand src = DecodeOperand(cpu, Mode(op), RegY(op), size);
    uint32_t value = cpu.ReadOperand(src, size);
    if (size == SizeWord) value = SignExtend16(value);
    if (size == SizeByte) value = SignExtend8(value);
    cpu.a[RegX(op)] = value;
    cpu.instructionCycles += 4 + EaTime(EaClassOfOp(op), size);
}

void Moveq(M68KContext& cpu, uint16_t op) {
    const uint32_t value = SignExtend8(op & 0xFF);
    cpu.d[RegX(op)] = value;
    cpu.LogicFlags(value, SizeLong);
    cpu.instructionCycles += 4;
}

}  // namespace quillmar::ops
