#include "tools/pellast/inline_calls.h"

#include <map>
#include <set>

namespace pellast {

namespace {

// The most instructions a routine run in place may have: the copy is printed
// again at every call site that may reach it.
constexpr size_t kInlineLimit = 24;

// The address an instruction loads into an address register, if a constant:
// LEA (xxx).W, (xxx).L or d16(PC), MOVEA #imm.
bool LoadsConstantAddress(const Instruction& insn, uint32_t& reg, uint32_t& address) {
    const uint16_t op = insn.opcode;
    reg = (op >> 9) & 7;
    switch (op & 0xF1FF) {
        case 0x41F8:
        case 0x307C: address = uint32_t(int32_t(int16_t(insn.Ext(0)))); break;
        case 0x41F9:
        case 0x207C: address = (uint32_t(insn.Ext(0)) << 16) | insn.Ext(1); break;
        case 0x41FA: address = insn.address + 2 + uint32_t(int32_t(int16_t(insn.Ext(0)))); break;
        default: return false;
    }
    address &= 0xFFFFFFu;
    return true;
}

// A routine whose every instruction is translated and either goes on inside
// it or returns: nothing in it calls, jumps out or is left to the interpreter.
bool RunsInPlace(const PlannedRoutine& routine) {
    if (routine.stub) return false;
    size_t count = 0;
    bool returns = false;
    for (const PlannedBlock& block : routine.blocks) {
        if (block.fallsThrough && !block.fall.stays) return false;
        for (const PlannedInstruction& p : block.instructions) {
            ++count;
            if (p.interpreted) return false;
            switch (p.insn->kind) {
                case Kind::Plain:
                case Kind::Scc: break;
                case Kind::Rts: returns = true; break;
                case Kind::Bcc:
                case Kind::Bra:
                case Kind::Dbcc:
                case Kind::Jmp:
                    if (!p.insn->constantTarget || !p.branch.stays) return false;
                    break;
                default: return false;
            }
        }
    }
    return returns && count <= kInlineLimit;
}

bool IsJsrThroughRegister(const Instruction& insn) { return (insn.opcode & 0xFFF8) == 0x4E90; }

}  // namespace

void PlanInlinedCalls(Plan& plan) {
    std::map<uint32_t, const PlannedRoutine*> inPlace;
    for (const PlannedRoutine& r : plan.routines) {
        if (RunsInPlace(r)) inPlace[r.entry] = &r;
    }
    if (inPlace.empty()) return;
    std::vector<std::vector<InlinedCall>> copies(plan.routines.size());
    for (size_t k = 0; k < plan.routines.size(); ++k) {
        PlannedRoutine& routine = plan.routines[k];
        std::set<uint32_t> loaded[8];
        for (const PlannedBlock& block : routine.blocks) {
            for (const PlannedInstruction& p : block.instructions) {
                uint32_t reg = 0, address = 0;
                if (LoadsConstantAddress(*p.insn, reg, address)) loaded[reg].insert(address);
            }
        }
        for (PlannedBlock& block : routine.blocks) {
            for (PlannedInstruction& p : block.instructions) {
                if (p.interpreted || p.directCall || !p.returnTo.stays || !IsJsrThroughRegister(*p.insn)) continue;
                for (uint32_t target : loaded[p.insn->opcode & 7]) {
                    auto callee = inPlace.find(target);
                    if (callee == inPlace.end() || target == routine.entry) continue;
                    p.inlined.push_back(target);
                    copies[k].push_back(InlinedCall{p.insn->address, p.insn->Next(), p.returnTo, *callee->second});
                }
            }
        }
    }
    for (size_t k = 0; k < plan.routines.size(); ++k) plan.routines[k].inlined = std::move(copies[k]);
}

}  // namespace pellast
