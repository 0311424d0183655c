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
    const Kind k = p.insn->kind;
    return !p.interpreted && p.insn->constantTarget && p.branch.stays &&
           (k == Kind::Bcc || k == Kind::Dbcc || k == Kind::Bra || k == Kind::Jmp);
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
}

}  // namespace pellast
