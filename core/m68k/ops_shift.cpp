// Group 0xE: shifts and rotates of registers and of memory words.
#include "core/m68k/instructions.h"

namespace quillmar::ops {

void ShiftMemory(M68KContext& cpu, uint16_t op) {
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), SizeWord);
    const uint32_t v = cpu.ReadOperand(operand, SizeWord);
    const uint32_t r = cpu.ShiftFlags(ShiftKind((op >> 9) & 3), (op & 0x100) != 0, v, 1, SizeWord);
    cpu.WriteOperand(operand, SizeWord, r);
    cpu.instructionCycles += times::ShiftMemory(EaClassOfOp(op));
}

namespace {

// Variant: the kind (bits 3-4), 4 for a left shift (bit 8), 8 for a count in a register (bit 5).
struct ShiftRegisterFamily {
    template <uint32_t, SizeIndex S, uint32_t V>
    static void Run(M68KContext& cpu, uint16_t op) {
        uint32_t count;
        if constexpr ((V & 8) != 0) {
            count = cpu.d[RegX(op)] & 63;
        } else {
            count = RegX(op) == 0 ? 8 : RegX(op);
        }
        uint32_t& reg = cpu.d[RegY(op)];
        const uint32_t r = cpu.ShiftFlags(ShiftKind(V & 3), (V & 4) != 0, reg, count, S);
        reg = (reg & ~SizeMask[S]) | r;
        cpu.instructionCycles += times::ShiftRegister(S) + times::kShiftStep * count;
    }
};

}  // namespace

Handler PickShiftRegister(uint16_t op) {
    const uint32_t variant = ((op >> 3) & 3) | ((op & 0x100) ? 4 : 0) | ((op & 0x20) ? 8 : 0);
    return Pick<ShiftRegisterFamily, 16, 1>(0, Size(op), variant);
}

}  // namespace quillmar::ops
