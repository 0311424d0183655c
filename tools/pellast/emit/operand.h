#pragma once
// Effective addresses in generated code. Printing an operand takes its
// extension words from the instruction (constants of the generated code: no
// instruction word is read at run time) and applies the (An)+ and -(An) steps
// where the interpreter applies them.
#include <string>

#include "core/m68k/m68k_context.h"
#include "tools/pellast/emit/writer.h"

namespace pellast {

struct EaOperand {
    quillmar::OperandKind kind = quillmar::DataRegister;
    uint32_t reg = 0;     // DataRegister, AddressRegister
    std::string address;  // DataMemory, ProgramMemory: a u32 expression
    uint32_t value = 0;   // Immediate
    uint32_t eaClass = 0;
    bool fixedAddress = false;  // DataMemory at an absolute address: the address
    uint32_t fixed = 0;
};

// Decodes the operand with mode and register fields at the next unused
// extension word (ext, advanced past the operand's words), printing the
// register steps. The address expression stays valid for the instruction.
EaOperand EffectiveAddress(Writer& w, const Instruction& insn, uint32_t mode, uint32_t reg, quillmar::SizeIndex size,
                           int& ext);

// Register names of generated code.
std::string DataReg(uint32_t n);
std::string AddrReg(uint32_t n);

}  // namespace pellast
