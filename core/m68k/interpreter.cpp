// The interpreter's step, dispatch and the path of opcodes it does not run.
#include <cstdio>

#include "core/m68k/instructions.h"

namespace quillmar {

namespace {

// Filled before main, so that the step reads the table without a guard.
[[maybe_unused]] const ops::Handler* const built = ops::DecodeTable();

QUILLMAR_M68K_INLINE void StepInline(M68KContext& cpu) {
    const uint32_t p = cpu.pc & kPcMask;
    cpu.ChargeWait(p);
    cpu.wordsFetched = 1;
    cpu.instructionPc = p;
    const uint16_t opcode = cpu.ProgramWord(p & 0xFFFFFE);
    // Read back rather than kept: nothing then lives across a bus fetch.
    cpu.pc = (cpu.instructionPc + 2) & kPcMask;
    ops::decodeTable[opcode](cpu, opcode);
    // A one-word instruction that moved the PC elsewhere pays one more wait.
    // The next address is worked out again rather than kept across the call.
    if (cpu.waitStates != 0 && cpu.wordsFetched == 1 && cpu.pc != ((cpu.instructionPc + 2) & kPcMask))
        cpu.ChargeWaitAlways();
}

// The step when no access waits: the fetch and the dispatch alone. The PC is
// within 24 bits already.
QUILLMAR_M68K_INLINE void StepWithoutWaits(M68KContext& cpu) {
    cpu.wordsFetched = 1;
    cpu.instructionPc = cpu.pc;
    const uint16_t opcode = cpu.ProgramWord(cpu.pc & 0xFFFFFE);
    cpu.pc = (cpu.instructionPc + 2) & kPcMask;
    ops::decodeTable[opcode](cpu, opcode);
}

}  // namespace

void M68KContext::Execute(uint16_t opcode) {
    instructionPc = (pc - 2) & kPcMask;
    ops::decodeTable[opcode](*this, opcode);
}

void M68KContext::Step() { StepInline(*this); }

uint32_t InterpretOne(M68KContext* cpu, uint32_t pc) {
    cpu->pc = pc & kPcMask;
    cpu->instructionCycles = 0;
    if (cpu->waitStates == 0) {
        StepWithoutWaits(*cpu);
    } else {
        StepInline(*cpu);
    }
    cpu->cycles += cpu->instructionCycles;
    return cpu->instructionCycles;
}

namespace {

// Steps until the deadline, an interrupt or STOP, with the one step the waits allow.
template <void (*Step)(M68KContext&)>
QUILLMAR_M68K_INLINE void StepUntil(M68KContext& cpu, uint64_t deadline) {
    do {
        cpu.instructionCycles = 0;
        Step(cpu);
        cpu.cycles += cpu.instructionCycles;
        ++cpu.interpreted;
    } while (cpu.cycles < deadline && cpu.pendingLevel == 0 && !cpu.stopped);
}

}  // namespace

void InterpretUntil(M68KContext& cpu, uint64_t deadline) {
    if (cpu.waitStates == 0) {
        // The handlers keep the PC within 24 bits, so it is masked once.
        cpu.pc &= kPcMask;
        StepUntil<StepWithoutWaits>(cpu, deadline);
        return;
    }
    StepUntil<StepInline>(cpu, deadline);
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
