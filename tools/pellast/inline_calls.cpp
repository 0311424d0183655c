#include "tools/pellast/inline_calls.h"

#include <map>
#include <set>

namespace pellast {

namespace {

// The most instructions a routine run in place may have: the copy is printed
// again at every call site that may reach it.
constexpr size_t kInlineLimit = 24;
// The most return points an RTS tests for.
constexpr size_t kReturnsRunInPlace = 4;
// Copies inside copies: an RTS of a copy runs copies, theirs do not.
constexpr int kCopyDepth = 2;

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
// it, calls a constant address or returns: nothing in it jumps out, calls
// through a register or is left to the interpreter.
bool RunsInPlace(const PlannedRoutine& routine) {
    if (routine.stub) return false;
    size_t count = 0;
    for (const PlannedBlock& block : routine.blocks) {
        if (block.fallsThrough && !block.fall.stays) return false;
        for (const PlannedInstruction& p : block.instructions) {
            ++count;
            if (p.interpreted) return false;
            switch (p.insn->kind) {
                case Kind::Plain:
                case Kind::Scc: break;
                case Kind::Rts: break;
                case Kind::Bsr:
                case Kind::Jsr:
                    if (!p.insn->constantTarget) return false;
                    break;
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
    return count <= kInlineLimit;
}

bool IsJsrThroughRegister(const Instruction& insn) { return (insn.opcode & 0xFFF8) == 0x4E90; }

bool IsCall(const PlannedInstruction& p) {
    return !p.interpreted && (p.insn->kind == Kind::Bsr || p.insn->kind == Kind::Jsr);
}

}  // namespace

namespace {

// The copies of the routines a routine's calls and RTS instructions run in
// place, each with its own copies down to depth levels.
std::vector<InlinedCall> CopiesFor(const PlannedRoutine& routine,
                                   const std::map<uint32_t, const PlannedRoutine*>& byEntry, int depth) {
    std::vector<InlinedCall> copies;
    for (const PlannedBlock& block : routine.blocks) {
        for (const PlannedInstruction& p : block.instructions) {
            for (uint32_t entry : p.inlined) {
                InlinedCall call{p.insn->address, p.insn->Next(), p.insn->kind == Kind::Rts ? Exit{} : p.returnTo,
                                 *byEntry.at(entry)};
                if (depth > 1) {
                    call.callee.inlined = CopiesFor(call.callee, byEntry, depth - 1);
                } else {
                    for (PlannedBlock& b : call.callee.blocks) {
                        for (PlannedInstruction& q : b.instructions) q.inlined.clear();
                    }
                }
                copies.push_back(std::move(call));
            }
        }
    }
    return copies;
}

}  // namespace

void PlanInlinedCalls(Plan& plan) {
    std::map<uint32_t, const PlannedRoutine*> byEntry, inPlace;
    for (const PlannedRoutine& r : plan.routines) {
        byEntry[r.entry] = &r;
        if (RunsInPlace(r)) inPlace[r.entry] = &r;
    }
    if (inPlace.empty()) return;
    // Calls whose return point is not their routine's: where each constant
    // target returns to, and which routines return through each such point.
    std::map<uint32_t, std::set<uint32_t>> returnsTo, returnPointOf;
    for (const PlannedRoutine& r : plan.routines) {
        for (const PlannedBlock& block : r.blocks) {
            for (const PlannedInstruction& p : block.instructions) {
                if (!IsCall(p) || p.returnTo.stays) continue;
                if (p.insn->constantTarget) returnsTo[p.insn->target].insert(p.insn->Next());
                returnPointOf[p.insn->Next()].insert(r.entry);
            }
        }
    }
    for (PlannedRoutine& routine : plan.routines) {
        std::set<uint32_t> loaded[8];
        for (const PlannedBlock& block : routine.blocks) {
            for (const PlannedInstruction& p : block.instructions) {
                uint32_t reg = 0, address = 0;
                if (LoadsConstantAddress(*p.insn, reg, address)) loaded[reg].insert(address);
            }
        }
        std::set<uint32_t> returnsFor = returnPointOf[routine.entry];
        returnsFor.insert(routine.entry);
        std::vector<uint32_t> returns;
        for (uint32_t q : returnsFor) {
            for (uint32_t point : returnsTo[q]) {
                if (inPlace.count(point) != 0 && point != routine.entry && returns.size() < kReturnsRunInPlace)
                    returns.push_back(point);
            }
        }
        for (PlannedBlock& block : routine.blocks) {
            for (PlannedInstruction& p : block.instructions) {
                if (p.interpreted) continue;
                if (p.insn->kind == Kind::Rts) {
                    p.inlined = returns;
                    continue;
                }
                if (p.directCall || !IsCall(p)) continue;
                if (p.insn->constantTarget) {
                    if (inPlace.count(p.insn->target) != 0 && p.insn->target != routine.entry)
                        p.inlined.push_back(p.insn->target);
                    continue;
                }
                if (!p.returnTo.stays || !IsJsrThroughRegister(*p.insn)) continue;
                for (uint32_t target : loaded[p.insn->opcode & 7]) {
                    if (inPlace.count(target) != 0 && target != routine.entry) p.inlined.push_back(target);
                }
            }
        }
    }
    std::vector<std::vector<InlinedCall>> copies;
    for (const PlannedRoutine& routine : plan.routines) copies.push_back(CopiesFor(routine, byEntry, kCopyDepth));
    for (size_t k = 0; k < plan.routines.size(); ++k) plan.routines[k].inlined = std::move(copies[k]);
}

}  // namespace pellast
