// Groups 0x5 and 0x6: ADDQ, SUBQ, Scc, DBcc and the branches.
#include "core/m68k/instructions.h"

namespace quillmar::ops {

void Dbcc(M68KContext& cpu, uint16_t op) {
    const uint32_t base = cpu.instructionPc + 2;
    const uint32_t disp = SignExtend16(cpu.NextWord());
    if (Condition(cpu, op >> 8)) {
        cpu.instructionCycles += 12;
        return;
    }
    uint32_t& reg = cpu.d[RegY(op)];
    const uint32_t low = (reg - 1) & 0xFFFF;
    reg = (reg & 0xFFFF0000u) | low;
    if (low == 0xFFFF) {
        cpu.instructionCycles += 14;
        return;
    }
    cpu.pc = base + disp;
    cpu.instructionCycles += 10;
}

void Scc(M68KContext& cpu, uint16_t op) {
    const bool holds = Condition(cpu, op >> 8);
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), SizeByte);
    cpu.WriteOperand(operand, SizeByte, holds ? 0xFF : 0);
    if (Mode(op) == 0) {
        cpu.instructionCycles += holds ? 6 : 4;
    } else {
        cpu.instructionCycles += EaTime(EaClassOfOp(op), SizeByte) + 8;
    }
}

void AddqSubq(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = Size(op);
    const uint32_t data = RegX(op) == 0 ? 8 : RegX(op);
    const bool sub = (op & 0x100) != 0;
    if (Mode(op) == 1) {
        uint32_t& reg = cpu.a[RegY(op)];
        reg = sub ? reg - data : reg + data;
        cpu.instructionCycles += 8;
        return;
    }
    const Operand operand = DecodeOperand(cpu, Mode(op), RegY(op), size);
    const uint32_t dst = cpu.ReadOperand(operand, size);
    const uint32_t r = sub ? cpu.SubFlags(dst, data, size, false, false, true)
                           : cpu.AddFlags(dst, data, size, false, false);
    cpu.WriteOperand(operand, size, r);
    if (Mode(op) == 0) {
        cpu.instructionCycles += size == SizeLong ? 8 : 4;
    } else if (size == SizeLong) {
        cpu.instructionCycles += EaTime(EaClassOfOp(op), size) + 12;
    } else {
        cpu.instructionCycles += EaTime(EaClassOfOp(op), size) + (sub ? 8 : 12);
    }
}

void Branch(M68KContext& cpu, uint16_t op) {
    const uint32_t base = cpu.instructionPc + 2;
    uint32_t disp = SignExtend8(op & 0xFF);
    const bool wordDisp = disp == 0;
    if (wordDisp) disp = SignExtend16(cpu.NextWord());
    if (Condition(cpu, op >> 8)) {
        cpu.pc = base + disp;
        cpu.instructionCycles += 10;
    } else {
        cpu.instructionCycles += wordDisp ? 12 : 8;
    }
}

void Bsr(M68KContext& cpu, uint16_t op) {
    const uint32_t base = cpu.instructionPc + 2;
    uint32_t disp = SignExtend8(op & 0xFF);
    if (disp == 0) disp = SignExtend16(cpu.NextWord());
    cpu.a[7] -= 4;
    cpu.WriteWatched(cpu.a[7], SizeLong, cpu.pc);
    cpu.pc = base + disp;
    cpu.instructionCycles += 18;
}

}  // namespace quillmar::ops
