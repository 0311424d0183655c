#include "tests/frame/hand_routines.h"

#include "core/m68k/m68k_interpreter.h"
#include "core/run/run_m68k.h"

namespace frame_test {

namespace {

const HandBlock* FindBlock(const HandRoutine& routine, uint32_t pc) {
    for (int i = 0; i < routine.count; ++i) {
        if (routine.blocks[i].start == pc) return &routine.blocks[i];
    }
    return nullptr;
}

// Instructions after which translated code goes back to the run loop: returns,
// STOP, and whatever may change the interrupt mask or take an exception.
bool EndsRoutine(uint16_t opcode) {
    return opcode == 0x4E72 || opcode == 0x4E73 || opcode == 0x4E75 || opcode == 0x4E77 ||
           (opcode & 0xFFF0) == 0x4E40 || (opcode & 0xFFC0) == 0x46C0;
}

}  // namespace

std::vector<RoutineCall>& RoutineCalls() {
    static std::vector<RoutineCall> calls;
    return calls;
}

void RunHandRoutine(quillmar::M68KContext& cpu, const HandRoutine& routine) {
    RoutineCalls().push_back({routine.id, cpu.pc});
    const HandBlock* block = FindBlock(routine, cpu.pc);
    if (block == nullptr) quillmar::FailNoBlock(cpu, routine.entry);
    for (;;) {
        if (cpu.cycles >= cpu.deadline) {
            cpu.pc = block->start;
            return;
        }
        uint32_t pc = block->start;
        for (;;) {
            const uint16_t opcode = cpu.bus->Fetch16(pc & 0xFFFFFE);
            quillmar::InterpretOne(&cpu, pc);
            if (EndsRoutine(opcode) || cpu.stopped) return;
            if (cpu.pc <= pc || cpu.pc >= block->end) break;
            pc = cpu.pc;
        }
        // Onward to another block of this routine, or back to the caller.
        block = FindBlock(routine, cpu.pc);
        if (block == nullptr) return;
    }
}

}  // namespace frame_test
