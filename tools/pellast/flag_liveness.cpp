#include "tools/pellast/flag_liveness.h"

#include <map>
#include <vector>

#include "core/m68k/instruction_set.h"

namespace pellast {

FlagUse FlagUseOf(const Instruction& i) {
    const quillmar::M68KInstruction& d = quillmar::Describe(i.opcode);
    FlagUse use;
    use.sets = d.flagsSet;
    use.reads = d.flagsRead;
    if (i.kind != Kind::Plain && i.kind != Kind::Scc) {
        use.leaves = true;
        use.reads = AllFlags;
    }
    return use;
}

namespace {

// A branch to a constant address: its taken path, and whether it also goes on.
bool IsStayingBranch(const PlannedInstruction& p) {
    return !p.interpreted && p.insn->constantTarget && p.branch.stays && IsBranchKind(p.insn->kind);
}

bool GoesOn(const PlannedInstruction& p) { return p.insn->kind == Kind::Bcc || p.insn->kind == Kind::Dbcc; }

struct Starts {
    std::map<uint32_t, size_t> index;
    std::vector<uint8_t> liveIn;       // flags read after the start before they are set
    std::vector<uint8_t> exact;        // flags the start holds in the flag bytes whatever is read
    std::vector<uint8_t> carriedNeed;  // carried flags needed at the start, set nowhere before a transfer

    uint8_t ExactAt(uint32_t start) const {
        const size_t b = index.at(start);
        return uint8_t(liveIn[b] | exact[b]);
    }
};

// The backward walk of one block; with mark, writes the instructions' masks.
void Walk(PlannedBlock& block, Starts& starts, size_t b, bool mark) {
    uint8_t live = AllFlags;
    uint8_t carry = 0;  // carried flags some later block start takes from the carriers
    if (block.fallsThrough && block.fall.stays) {
        live = starts.ExactAt(block.fall.target);
        carry = uint8_t(kCarriedFlags & ~live);
    }
    for (size_t i = block.instructions.size(); i-- > 0;) {
        PlannedInstruction& p = block.instructions[i];
        const FlagUse use = FlagUseOf(*p.insn);
        if (IsStayingBranch(p)) {
            const uint8_t target = starts.ExactAt(p.branch.target);
            const uint8_t after = GoesOn(p) ? uint8_t(live | target) : target;
            const uint8_t carryAfter = uint8_t((GoesOn(p) ? carry : 0) | (kCarriedFlags & ~target));
            if (mark) {
                p.flagsLive = after;
                p.flagsCarried = p.flagsOnlyCarried = 0;
            }
            const uint8_t reads = quillmar::Describe(p.insn->opcode).flagsRead;
            live = uint8_t((after & ~use.sets) | reads);
            carry = uint8_t(carryAfter & ~use.sets);
            continue;
        }
        if (p.interpreted || use.leaves) {
            if (mark) {
                p.flagsLive = AllFlags;
                p.flagsCarried = p.flagsOnlyCarried = 0;
            }
            live = AllFlags;
            carry = 0;
            continue;
        }
        // A carried flag it reads (the Z of ADDX, SUBX, NEGX and BCD, which
        // only clear it) is exact in the flag bytes before it, since it is
        // read there; the carrier after it is made from that and the result.
        const uint8_t changes = uint8_t(use.sets | (use.reads & kCarriedFlags));
        const uint8_t carried = uint8_t(carry & changes);
        if (mark) {
            p.flagsLive = uint8_t(live | carried);
            p.flagsCarried = carried;
            p.flagsOnlyCarried = uint8_t(carried & ~live);
        }
        live = uint8_t((live & ~use.sets) | use.reads);
        carry = uint8_t(carry & ~changes);
    }
    starts.liveIn[b] = live;
    starts.carriedNeed[b] = carry;
}

// The blocks a block goes on to within the routine.
template <typename Visit>
void ForEachStayingTarget(const PlannedBlock& block, Visit visit) {
    for (const PlannedInstruction& p : block.instructions) {
        if (IsStayingBranch(p)) visit(p.branch.target);
    }
    if (block.fallsThrough && block.fall.stays) visit(block.fall.target);
}

constexpr uint8_t kOwable = FlagC | FlagV;

// Where owed flags may go: the blocks of the routine by start, and for a
// recipe on registers, the data registers its instruction may name.
struct OwedPaths {
    const PlannedRoutine& routine;
    uint32_t operandData = 0;  // a DBcc on the way must not count one of them down

    // From the instruction at k of the block on (the rest of the block),
    // printed with the setter: whether the flags reach their next setter
    // unread and unshown but by the deadline tests printed here. From
    // registers: the first instruction past the branches makes what is still
    // owed before it (Writer::Settle), the registers unchanged until then.
    // Constants: they stay owed past instructions that neither read them nor
    // leave.
    bool Window(const PlannedBlock& block, size_t k, uint8_t flags, bool fromRegisters) const {
        for (size_t j = k; j < block.instructions.size(); ++j) {
            const PlannedInstruction& q = block.instructions[j];
            if (q.interpreted) return false;
            const quillmar::M68KInstruction& d = quillmar::Describe(q.insn->opcode);
            if (IsStayingBranch(q)) {
                if (d.flagsRead & flags) return false;
                if (q.insn->kind == Kind::Dbcc && (operandData >> (q.insn->opcode & 7) & 1)) return false;
                if (!Reached(q.branch.target, flags, true)) return false;
                if (!GoesOn(q)) return true;
                continue;
            }
            if (IsBranchKind(q.insn->kind)) return false;
            if (fromRegisters) return true;
            if ((d.flagsRead & flags) || FlagUseOf(*q.insn).leaves) return false;
            flags = uint8_t(flags & ~d.flagsSet);
            if (flags == 0) return true;
        }
        return block.fallsThrough && block.fall.stays && Reached(block.fall.target, flags, true);
    }

    // A way to the block at start: its deadline test is printed here, and so
    // is its DBcc where the way runs a copy of it (Writer::Transfer); from
    // there on, the block's own code must set the flags before anything reads
    // or shows them.
    bool Reached(uint32_t start, uint8_t flags, bool copies) const {
        const PlannedBlock* block = FindBlock(routine, start);
        if (block == nullptr) return false;
        size_t k = 0;
        if (copies && StartsWithCounter(*block)) {
            const PlannedInstruction& dbcc = block->instructions[0];
            if (quillmar::Describe(dbcc.insn->opcode).flagsRead & flags) return false;
            if (operandData >> (dbcc.insn->opcode & 7) & 1) return false;
            if (!dbcc.branch.stays || !Reached(dbcc.branch.target, flags, false)) return false;
            k = 1;
        }
        for (; k < block->instructions.size(); ++k) {
            const PlannedInstruction& q = block->instructions[k];
            if (q.interpreted) return false;
            const quillmar::M68KInstruction& d = quillmar::Describe(q.insn->opcode);
            if ((d.flagsRead & flags) || IsStayingBranch(q) || FlagUseOf(*q.insn).leaves) return false;
            flags = uint8_t(flags & ~d.flagsSet);
            if (flags == 0) return true;
        }
        return false;
    }
};

// The data registers an instruction may name in its register fields.
uint32_t DataFields(uint16_t opcode) { return 1u << (opcode & 7) | 1u << ((opcode >> 9) & 7); }

void MarkOwedFlags(PlannedRoutine& routine) {
    OwedPaths paths{routine};
    for (PlannedBlock& block : routine.blocks) {
        for (size_t k = 0; k < block.instructions.size(); ++k) {
            PlannedInstruction& p = block.instructions[k];
            p.flagsOwed = p.flagsOwedConstant = 0;
            if (p.interpreted || IsStayingBranch(p) || FlagUseOf(*p.insn).leaves) continue;
            const uint8_t owable = uint8_t(p.flagsLive & quillmar::Describe(p.insn->opcode).flagsSet & kOwable);
            if (owable == 0) continue;
            for (uint8_t flag : {FlagC, FlagV}) {
                if (!(owable & flag)) continue;
                paths.operandData = 0;
                if (paths.Window(block, k + 1, flag, false)) p.flagsOwedConstant |= flag;
                paths.operandData = DataFields(p.insn->opcode);
                if (paths.Window(block, k + 1, flag, true)) p.flagsOwed |= flag;
            }
        }
    }
}

}  // namespace

void MarkLiveFlags(PlannedRoutine& routine) {
    Starts starts;
    const size_t n = routine.blocks.size();
    for (size_t b = 0; b < n; ++b) starts.index[routine.blocks[b].start] = b;
    starts.liveIn.assign(n, 0);
    starts.carriedNeed.assign(n, 0);
    // C, V and X are never carried; a call's return point takes the flags the
    // callee left in the flag bytes.
    starts.exact.assign(n, uint8_t(AllFlags & ~kCarriedFlags));
    for (const PlannedBlock& block : routine.blocks) {
        for (const PlannedInstruction& p : block.instructions) {
            if (!p.interpreted && p.returnTo.stays) starts.exact[starts.index.at(p.returnTo.target)] = AllFlags;
        }
    }
    for (;;) {
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t b = n; b-- > 0;) {
                const uint8_t before = starts.liveIn[b];
                Walk(routine.blocks[b], starts, b, false);
                changed |= starts.liveIn[b] != before;
            }
        }
        // A block whose start holds a flag exact, and goes on to one that takes
        // it carried without setting it first: that start holds it exact too.
        bool widened = false;
        for (size_t b = 0; b < n; ++b) {
            const uint8_t conflict = uint8_t(starts.carriedNeed[b] & starts.ExactAt(routine.blocks[b].start));
            if (conflict == 0) continue;
            ForEachStayingTarget(routine.blocks[b], [&](uint32_t target) {
                uint8_t& exact = starts.exact[starts.index.at(target)];
                const uint8_t wider = uint8_t(exact | (conflict & ~starts.ExactAt(target)));
                widened |= wider != exact;
                exact = wider;
            });
        }
        if (!widened) break;
    }
    for (size_t b = 0; b < n; ++b) {
        Walk(routine.blocks[b], starts, b, true);
        routine.blocks[b].carriedIn = uint8_t(kCarriedFlags & ~starts.ExactAt(routine.blocks[b].start));
    }
    MarkOwedFlags(routine);
}

}  // namespace pellast
