// Groups 0x9, 0xD and 0xB: ADD, SUB and their address and extended forms, CMP and EOR.
#include "core/m68k/instructions.h"

namespace quillmar::ops {

void AddaSuba(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = (op & 0x100) ? SizeLong : SizeWord;
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), size);
    uint32_t v = cpu.ReadOperand(operand, size);
    if (size == SizeWord) v = SignExtend16(v);
    uint32_t& reg = cpu.a[RegX(op)];
    reg = (op >> 12) == 0x9 ? reg - v : reg + v;
    cpu.instructionCycles += EaTime(EaClassOfOp(op), size) + (size == SizeLong ? 6 : 8);
}

void AddxSubx(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = Size(op);
    const bool sub = (op >> 12) == 0x9;
    const uint32_t rx = RegX(op), ry = RegY(op);
    if (!(op & 8)) {
        const uint32_t src = cpu.d[ry], dst = cpu.d[rx];
        const uint32_t r = sub ? cpu.SubFlags(dst, src, size, true, true, true)
                               : cpu.AddFlags(dst, src, size, true, true);
        cpu.d[rx] = (cpu.d[rx] & ~SizeMask[size]) | r;
        cpu.instructionCycles += size == SizeLong ? 8 : (sub ? 6 : 4);
        return;
    }
    cpu.a[ry] -= (size == SizeByte && ry == 7) ? 2 : SizeBytes[size];
    const uint32_t src = cpu.ReadSized(cpu.a[ry], size);
    cpu.a[rx] -= (size == SizeByte && rx == 7) ? 2 : SizeBytes[size];
    const uint32_t at = cpu.a[rx];
    const uint32_t dst = cpu.ReadSized(at, size);
    const uint32_t r = sub ? cpu.SubFlags(dst, src, size, true, true, true)
                           : cpu.AddFlags(dst, src, size, true, true);
    cpu.WriteWatched(at, size, r);
    cpu.instructionCycles += size == SizeLong ? 30 : 18;
}

void AddSub(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = Size(op);
    const bool sub = (op >> 12) == 0x9;
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), size);
    const uint32_t v = cpu.ReadOperand(operand, size);
    uint32_t& reg = cpu.d[RegX(op)];
    const uint32_t ea = EaTime(EaClassOfOp(op), size);
    if (op & 0x100) {
        const uint32_t r = sub ? cpu.SubFlags(v, reg, size, false, false, true)
                               : cpu.AddFlags(v, reg, size, false, false);
        cpu.WriteOperand(operand, size, r);
        cpu.instructionCycles += ea + (size == SizeLong ? 12 : 8);
    } else {
        const uint32_t r = sub ? cpu.SubFlags(reg, v, size, false, false, true)
                               : cpu.AddFlags(reg, v, size, false, false);
        reg = (reg & ~SizeMask[size]) | r;
        cpu.instructionCycles += ea + (size == SizeLong ? 6 : 4);
    }
}

void Cmpa(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = (op & 0x100) ? SizeLong : SizeWord;
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), size);
    uint32_t v = cpu.ReadOperand(operand, size);
    if (size == SizeWord) v = SignExtend16(v);
    cpu.SubFlags(cpu.a[RegX(op)], v, SizeLong, false, false, false);
    cpu.instructionCycles += EaTime(EaClassOfOp(op), size) + 6;
}

void Cmp(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = Size(op);
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), size);
    const uint32_t v = cpu.ReadOperand(operand, size);
    cpu.SubFlags(cpu.d[RegX(op)], v, size, false, false, false);
    cpu.instructionCycles += EaTime(EaClassOfOp(op), size) + (size == SizeLong ? 6 : 4);
}

void Cmpm(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = Size(op);
    const uint32_t rx = RegX(op), ry = RegY(op);
    const uint32_t src = cpu.ReadSized(cpu.a[ry], size);
    cpu.a[ry] += (size == SizeByte && ry == 7) ? 2 : SizeBytes[size];
    const uint32_t dst = cpu.ReadSized(cpu.a[rx], size);
    cpu.a[rx] += (size == SizeByte && rx == 7) ? 2 : SizeBytes[size];
    cpu.SubFlags(dst, src, size, false, false, false);
    cpu.instructionCycles += size == SizeLong ? 20 : 12;
}

void Eor(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = Size(op);
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), size);
    const uint32_t v = cpu.ReadOperand(operand, size);
    const uint32_t r = (cpu.d[RegX(op)] & SizeMask[size]) ^ v;
    cpu.LogicFlags(r, size);
    cpu.WriteOperand(operand, size, r);
    cpu.instructionCycles += EaTime(EaClassOfOp(op), size) + (size == SizeLong ? 12 : 8);
}

}  // namespace quillmar::ops
