// MOVEM: registers numbered 0-7 for D0-D7 and 8-15 for A0-A7.
#include "core/m68k/instructions.h"

namespace quillmar::ops {
namespace {

constexpr uint8_t kMovemToMemoryCycles[15] = {0, 0, 8, 0, 8, 12, 14, 12, 16, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kMovemFromMemoryCycles[15] = {0, 0, 16, 12, 0, 20, 22, 20, 24, 20, 22, 0, 0, 0, 0};

inline uint32_t& Register(M68KContext& cpu, uint32_t i) { return i < 8 ? cpu.d[i] : cpu.a[i - 8]; }

}  // namespace

void MovemToMemory(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = (op & 0x40) ? SizeLong : SizeWord;
    const uint32_t step = SizeBytes[size];
    const uint16_t mask = cpu.NextWord();
    const uint32_t n = PopCount16(mask);
    const uint32_t perRegister = size == SizeLong ? 8 : 4;
    const uint32_t mode = Mode(op), ry = RegY(op);
    if (mode == 4) {
        // Written from A7 down to D0 as the address falls; a stored An keeps its old value.
        uint32_t address = cpu.a[ry];
        for (uint32_t i = 0; i < 16; ++i) {
            if (!(mask & (1u << i))) continue;
            address -= step;
            cpu.WriteWatched(address, size, Register(cpu, 15 - i));
        }
        cpu.a[ry] = address;
        cpu.instructionCycles += 8 + n * perRegister;
        return;
    }
    uint32_t address = mode == 3 ? cpu.a[ry] : DecodeOperand(cpu, mode, ry, size).value;
    for (uint32_t i = 0; i < 16; ++i) {
        if (!(mask & (1u << i))) continue;
        cpu.WriteWatched(address, size, Register(cpu, i));
        address += step;
    }
    if (mode == 3) cpu.a[ry] = address;
    cpu.instructionCycles += kMovemToMemoryCycles[EaClassOfOp(op)] + n * perRegister;
}

void MovemFromMemory(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = (op & 0x40) ? SizeLong : SizeWord;
    const uint32_t step = SizeBytes[size];
    const uint16_t mask = cpu.NextWord();
    const uint32_t n = PopCount16(mask);
    const uint32_t mode = Mode(op), ry = RegY(op);
    uint32_t address;
    bool programSpace = false;
    if (mode == 3) {
        address = cpu.a[ry];
    } else {
        const Operand operand = DecodeOperand(cpu, mode, ry, size);
        address = operand.value;
        programSpace = operand.kind == ProgramMemory;
    }
    for (uint32_t i = 0; i < 16; ++i) {
        if (!(mask & (1u << i))) continue;
        uint32_t v = programSpace ? cpu.FetchSized(address, size) : cpu.ReadSized(address, size);
        if (size == SizeWord) v = SignExtend16(v);
        Register(cpu, i) = v;
        address += step;
    }
    if (mode == 3) cpu.a[ry] = address;
    cpu.instructionCycles += kMovemFromMemoryCycles[EaClassOfOp(op)] + n * (size == SizeLong ? 8 : 4);
}

}  // namespace quillmar::ops
