/*
 * Turns an opcode's mode and register fields into an Operand, then reads or writes through it.
 * DecodeOperand takes extension words from the instruction stream and steps address registers, so
 * it runs once per operand, in the order the words lie. ReadOperand and WriteOperand can then
 * share that Operand in a read-modify-write without stepping the register twice.
 */
#pragma once
// Effective-address decoding and operand access. Forced inline: every
// instruction of the interpreter goes through here, and handlers built for one
// addressing mode fold the switches away.
#include "core/m68k/m68k_access.h"
#include "core/m68k/m68k_context.h"

namespace quillmar {

QUILLMAR_M68K_INLINE uint32_t M68KContext::IndexedAddress(uint32_t base) {
    // With e = 0x10FE the index is the low word of D1 and the displacement -2: base 0x1000 and D1
    // = 0x0001FFFF give 0x1000 - 1 - 2 = 0x0FFD.
    const uint16_t e = NextWord();
    const uint32_t reg = (e >> 12) & 7;
    uint32_t index = (e & 0x8000) ? a[reg] : d[reg];
    if (!(e & 0x0800)) index = uint32_t(int32_t(int16_t(index)));
    return base + index + uint32_t(int32_t(int8_t(e & 0xFF)));
}

QUILLMAR_M68K_INLINE Operand DecodeOperand(M68KContext& cpu, uint32_t mode, uint32_t reg, SizeIndex size) {
    switch (mode) {
        case 0: return {DataRegister, reg};
        case 1: return {AddressRegister, reg};
        case 2: return {DataMemory, cpu.a[reg]};
        case 3: {
            const uint32_t address = cpu.a[reg];
            // A byte step through A7 is 2, which keeps the stack pointer even.
            cpu.a[reg] += (size == SizeByte && reg == 7) ? 2 : SizeBytes[size];
            return {DataMemory, address};
        }
        case 4: cpu.a[reg] -= (size == SizeByte && reg == 7) ? 2 : SizeBytes[size]; return {DataMemory, cpu.a[reg]};
        case 5: {
            const uint32_t base = cpu.a[reg];
            return {DataMemory, base + uint32_t(int32_t(int16_t(cpu.NextWord())))};
        }
        case 6: return {DataMemory, cpu.IndexedAddress(cpu.a[reg])};
        default: break;
    }
    switch (reg) {
        case 0: return {DataMemory, uint32_t(int32_t(int16_t(cpu.NextWord())))};
        case 1: return {DataMemory, cpu.NextLong()};
        case 2: {
            // The displacement counts from its own extension word, so pc is taken before NextWord
            // moves it.
            const uint32_t base = cpu.pc;
            return {ProgramMemory, base + uint32_t(int32_t(int16_t(cpu.NextWord())))};
        }
        case 3: return {ProgramMemory, cpu.IndexedAddress(cpu.pc)};
        default:
            if (size == SizeLong) return {Immediate, cpu.NextLong()};
            // A byte immediate still occupies a whole word; the mask drops its upper half.
            return {Immediate, cpu.NextWord() & SizeMask[size]};
    }
}

QUILLMAR_M68K_INLINE uint32_t M68KContext::ReadOperand(Operand operand, SizeIndex size) {
    switch (operand.kind) {
        case DataRegister: return d[operand.value] & SizeMask[size];
        case AddressRegister: return a[operand.value] & SizeMask[size];
        case DataMemory: return ReadSized(operand.value, size);
        case ProgramMemory: return FetchSized(operand.value, size);
        default: return operand.value;
    }
}

QUILLMAR_M68K_INLINE void M68KContext::WriteOperand(Operand operand, SizeIndex size, uint32_t value) {
    switch (operand.kind) {
        case DataRegister: {
            const uint32_t m = SizeMask[size];
            // Bits above the size survive: a word write of 0x1234 over 0xAAAA5555 leaves
            // 0xAAAA1234.
            d[operand.value] = (d[operand.value] & ~m) | (value & m);
            break;
        }
        // The whole register is replaced whatever the size, so a word value must arrive already
        // sign-extended.
        case AddressRegister: a[operand.value] = value; break;
        case DataMemory: WriteWatched(operand.value, size, value); break;
        default: break;
    }
}

}  // namespace quillmar
