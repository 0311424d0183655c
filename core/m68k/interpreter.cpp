// The interpreter's step, dispatch and the path of opcodes it does not run.
#include <cstdio>

#include "core/m68k/instructions.h"

namespace quillmar {

namespace {

// Execute's body, forced into the step so that an instruction costs one call.
QUILLMAR_M68K_INLINE void Dispatch(M68KContext& cpu, uint16_t opcode) {
    static const ops::Handler* const table = ops::DecodeTable();
    cpu.instructionPc = (cpu.pc - 2) & kPcMask;
    table[opcode](cpu, opcode);
}

QUILLMAR_M68K_INLINE void StepInline(M68KContext& cpu) {
    const uint32_t p = cpu.pc;
    cpu.ChargeWait(p);
    cpu.wordsFetched = 1;
    const uint16_t opcode = cpu.bus->Fetch16(p & 0xFFFFFE);
    const uint32_t next = (p + 2) & kPcMask;
    cpu.pc = next;
    Dispatch(cpu, opcode);
    // A one-word instruction that moved the PC elsewhere pays one more wait.
    if (cpu.waitStates != 0 && cpu.wordsFetched == 1 && cpu.pc != next) cpu.ChargeWaitAlways();
}

}  // namespace

void M68KContext::Execute(uint16_t opcode) { Dispatch(*this, opcode); }

void M68KContext::Step() { StepInline(*this); }

uint32_t InterpretOne(M68KContext* cpu, uint32_t pc) {
    cpu->pc = pc & kPcMask;
    cpu->instructionCycles = 0;
    StepInline(*cpu);
    cpu->cycles += cpu->instructionCycles;
    return cpu->instructionCycles;
}

void M68KContext::IllegalInstruction(uint16_t opcode, uint32_t at) {
    int& budget = M68KReportBudgets().notRun;
    if (budget > 0) {
        --budget;
        std::fprintf(stderr, "68000: instruction %04X at %06X is not one this interpreter runs\n", opcode, at);
    }
    const uint32_t top = opcode >> 12;
    const uint32_t vector = top == 0xA ? 10 : top == 0xF ? 11 : 4;
    Exception(vector, at, -1);
    instructionCycles += times::kIllegal;
}

namespace ops {

void NotRun(M68KContext& cpu, uint16_t op) { cpu.IllegalInstruction(op, cpu.instructionPc); }

// SUBI, ADDI and CMPI to CCR or SR: the immediate word is fetched first.
void NotRunAfterImmediateWord(M68KContext& cpu, uint16_t op) {
    cpu.NextWord();
    cpu.IllegalInstruction(op, cpu.instructionPc);
}

// Immediate operation 111: immediate, destination decoded and read, then refused.
void NotRunAfterOperand(M68KContext& cpu, uint16_t op) {
    const SizeIndex size = Size(op);
    if (size == SizeLong) {
        cpu.NextLong();
    } else {
        cpu.NextWord();
    }
    const Operand dst = DecodeOperand(cpu, Mode(op), RegY(op), size);
    cpu.ReadOperand(dst, size);
    cpu.IllegalInstruction(op, cpu.instructionPc);
}

}  // namespace ops
}  // namespace quillmar
