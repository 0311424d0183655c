// Group 0xE: shifts and rotates of registers and of memory words.
#include "core/m68k/instructions.h"

namespace quillmar::ops {

void ShiftMemory(M68KContext& cpu, uint16_t op) {
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), SizeWord);
    const uint32_t v = cpu.ReadOperand(operand, SizeWord);
    const uint32_t r = cpu.ShiftFlags(ShiftKind((op >> 9) & 3), (op & 0x100) != 0, v, 1, SizeWord);
    cpu.WriteOperand(operand, SizeWord, r);
    cpu.instructionCycles += EaTime(EaClassOfOp(op), SizeWord) + 8;
}

void ShiftRegister(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = Size(op);
    uint32_t count;
    if (op & 0x20) {
        count = cpu.d[RegX(op)] & 63;
    } else {
        count = RegX(op) == 0 ? 8 : RegX(op);
    }
    uint32_t& reg = cpu.d[RegY(op)];
    const uint32_t r = cpu.ShiftFlags(ShiftKind((op >> 3) & 3), (op & 0x100) != 0, reg, count, size);
    reg = (reg & ~SizeMask[size]) | r;
    cpu.instructionCycles += (size == SizeLong ? 8 : 6) + 2 * count;
}

}  // namespace quillmar::ops
