#pragma once
// Operand values of the data instructions in generated code, read and written
// the way the interpreter's ReadOperand and WriteOperand do: a data register
// by its size's bits, an address register whole, data space through the
// inline memory accessors, PC-relative operands in program space, immediates
// as constants. Every memory access hands the pending charges to its bus path
// and counts its own waits (Writer::PendingForAccess).
#include <cstdint>
#include <string>

#include "core/m68k/instructions.h"
#include "tools/pellast/emit/instruction_kinds.h"
#include "tools/pellast/emit/operand.h"

namespace pellast {

std::string MaskHex(quillmar::SizeIndex size);
std::string SizeName(quillmar::SizeIndex size);  // "quillmar::SizeByte" ...
// The waits of one data access of the size: one a bus word.
uint32_t AccessWaits(quillmar::SizeIndex size);

// Declares a local holding the operand's value at the size and returns its name
// (or the constant itself for an immediate).
std::string ReadValue(Writer& w, const EaOperand& op, quillmar::SizeIndex size);
// Writes the value (an expression) to the operand at the size.
void WriteValue(Writer& w, const EaOperand& op, quillmar::SizeIndex size, const std::string& value);

// The instruction's base time, from its description: no family charges a figure of its own.
inline uint32_t BaseTime(const Instruction& i) { return kinds::Description(i).time; }

// Operand fields of an opcode.
inline uint32_t RegX(const Instruction& i) { return (i.opcode >> 9) & 7; }
inline uint32_t RegY(const Instruction& i) { return i.opcode & 7; }
inline uint32_t ModeOf(const Instruction& i) { return (i.opcode >> 3) & 7; }
inline quillmar::SizeIndex SizeOf(const Instruction& i) { return quillmar::SizeIndex((i.opcode >> 6) & 3); }

// A data register, or data memory at an address held in a local of that name.
inline EaOperand DataRegisterOperand(uint32_t reg) {
    EaOperand op;
    op.kind = quillmar::DataRegister;
    op.reg = reg;
    return op;
}
inline EaOperand MemoryOperand(const std::string& address) {
    EaOperand op;
    op.kind = quillmar::DataMemory;
    op.address = address;
    return op;
}

// The operand in bits 0-5 of the opcode.
inline EaOperand SourceOperand(Writer& w, const Instruction& i, quillmar::SizeIndex size, int& ext) {
    return EffectiveAddress(w, i, ModeOf(i), RegY(i), size, ext);
}

}  // namespace pellast

namespace pellast {

// Logic flags (N, Z from the value at the size, V = C = 0), those of them in
// live (C V Z N from bit 0) only; constants when the value is known.
void EmitLogicFlags(Writer& w, const std::string& value, quillmar::SizeIndex size, uint8_t live);
void EmitConstantLogicFlags(Writer& w, uint32_t value, quillmar::SizeIndex size, uint8_t live);
// The host type of the size (uint8_t ...), and a flag helper of
// core/m68k/translated_flags.h at the size for the live flags.
std::string HostType(quillmar::SizeIndex size);
std::string FlagTemplate(const char* helper, quillmar::SizeIndex size, uint8_t live);
bool IsConstant(const EaOperand& op);

// Sign extension in generated code.
std::string SignExtendWord(const std::string& v);
std::string SignExtendByte(const std::string& v);

// An exception raised by the instruction being printed, inside a branch of its
// code: the pending charges of the path so far (not cleared: the other branch
// goes on with them), the exception with the next instruction as return
// address, the instruction's time, and the wait of a one-word instruction that
// left the sequential path; then the routine returns with the PC at the handler.
void EmitExceptionExit(Writer& w, const Instruction& insn, uint32_t vector, uint32_t cycles);

}  // namespace pellast
