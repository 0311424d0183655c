/*
 * Turns each routine of a division into a plan and prints the plans as a text listing. Analyse
 * walks the blocks in order, decides for each instruction whether it is interpreted, branches,
 * calls or goes on, and gathers construct tags by routine entry along the way. Flag liveness is
 * marked once a routine's blocks are all planned. Tags for routines entered in their middle, and
 * the inlined calls, wait until every routine has been planned, because they depend on the others.
 * Listing then merges the plan's tags with those the emitter reports.
 */
#include "tools/pellast/analyse.h"

#include "core/m68k/instruction_times.h"
#include "tools/pellast/flag_liveness.h"
#include "tools/pellast/inline_calls.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace pellast {

namespace {

// Blocks more than this far above the entry count as far blocks.
constexpr uint32_t kFarDistance = 0x10000;

// The construct tags in the order the listing prints them.
const char* const kTagOrder[] = {
    "stub",
    "call",
    "leave",
    "run-on",
    "exit-in",
    "rts",
    "jmp-reg",
    "jsr-reg",
    "jmp-table",
    "bcc",
    "dbcc",
    "scc",
    "block-below-entry",
    "far-block",
    "trap",
    "rte",
    "sr-write",
    "ccr-write",
    "usp",
    "fetchword",
    "fetchlong",
    "ram-inline",
    "rom-read",
    "busread",
    "buswrite",
    "movem",
    "shift",
    "bitop",
    "bcd",
    "muls",
};

struct TagSet {
    std::set<std::string> tags;
    void Add(const char* tag) { tags.insert(tag); }
    // Walks kTagOrder rather than the set, so the output follows that table and not the alphabet.
    // A tag missing from the table is dropped without notice, so a new tag must be added there
    // too.
    std::vector<std::string> Ordered() const {
        std::vector<std::string> out;
        for (const char* t : kTagOrder) {
            if (tags.count(t) != 0) out.push_back(t);
        }
        return out;
    }
};

// Tags that follow from the opcode alone.
void OpcodeTags(const Instruction& insn, TagSet& tags) {
    const uint16_t op = insn.opcode;
    switch (insn.kind) {
        case Kind::Rts: tags.Add("rts"); break;
        case Kind::Rte: tags.Add("rte"); break;
        case Kind::Bcc: tags.Add("bcc"); break;
        case Kind::Dbcc: tags.Add("dbcc"); break;
        case Kind::Scc: tags.Add("scc"); break;
        case Kind::Trap: tags.Add("trap"); break;
        case Kind::SrWrite: tags.Add("sr-write"); break;
        case Kind::Jmp:
        case Kind::Jsr:
            // A jump or call to a constant target gets no tag here, because Analyse tags it by
            // where it goes.
            if (insn.eaClass == quillmar::kEaPcIndexed) {
                tags.Add("jmp-table");
            } else if (!insn.constantTarget) {
                tags.Add(insn.kind == Kind::Jmp ? "jmp-reg" : "jsr-reg");
            }
            break;
        default: break;
    }
    if (op == 0x003C || op == 0x023C || op == 0x0A3C || (op & 0xFFC0) == 0x44C0) tags.Add("ccr-write");
    if ((op & 0xFFF0) == 0x4E60) tags.Add("usp");
    // EXT shares these opcode bits with a register mode: 0x48C0 is EXT.L D0, mode 0. Requiring
    // mode 2 or higher keeps it out.
    if ((op & 0xFB80) == 0x4880 && ((op >> 3) & 7) >= 2) tags.Add("movem");
    if ((op & 0xF000) == 0xE000) tags.Add("shift");
    // Mode 1 with bit 8 set is MOVEP, not a bit operation, so 0x0108 gets no tag.
    if ((op & 0xF000) == 0x0000 && ((op & 0x0100) != 0 || (op & 0x0F00) == 0x0800) && ((op >> 3) & 7) != 1)
        tags.Add("bitop");
    // Bits 4 to 8 must be exactly 10000. That leaves out AND and OR to memory, such as 0xC110, and
    // EXG, such as 0xC140.
    if (((op & 0xF000) == 0x8000 || (op & 0xF000) == 0xC000) && (op & 0x1F0) == 0x100) tags.Add("bcd");
    if ((op & 0xF1C0) == 0xC1C0) tags.Add("muls");
    // PC-relative data operands: the source field of a MOVE, else the low field.
    const uint32_t top = op >> 12;
    if (insn.kind == Kind::Plain) {
        uint32_t size = (op >> 6) & 3;
        // MOVE keeps its size in the top nibble, where 1 is byte, 3 is word and 2 is long. MOVE.L
        // 0x203A has 0 in bits 6 and 7 but gets size 2 here, hence fetchlong.
        if (top >= 1 && top <= 3) size = top == 1 ? 0 : top == 3 ? 1 : 2;
        // LEA (0x41C0 under the mask) only forms the address and reads no data, so it is left out.
        // Bytes count as fetchword.
        if ((insn.eaClass == quillmar::kEaPcDisplacement || insn.eaClass == quillmar::kEaPcIndexed) &&
            (op & 0xF1C0) != 0x41C0)
            tags.Add(size == 2 ? "fetchlong" : "fetchword");
    }
}

// Only a block start counts as staying; an address inside a block is an exit like one in another
// routine.
Exit ResolveExit(const Routine& routine, uint32_t target) { return Exit{target, routine.HasBlockAt(target)}; }

}  // namespace

Plan Analyse(const Division& division, Decoder& decoder, const TranslatesFn& translates) {
    Plan plan;
    std::map<uint32_t, TagSet> tagsOf;
    // Blocks other routines leave to: the routine that owns them is entered there.
    std::set<uint32_t> leftTo;

    for (const Routine& routine : division.routines) {
        PlannedRoutine planned;
        planned.entry = routine.entry;
        // A map reference stays valid while other entries are added, so this one holds for the
        // whole pass.
        TagSet& tags = tagsOf[routine.entry];
        std::set<uint32_t> callees;
        for (const Block& block : routine.blocks) {
            PlannedBlock pb;
            pb.start = block.start;
            pb.end = block.end;
            if (block.start < routine.entry) tags.Add("block-below-entry");
            // The distance itself is still near: with entry 0x1000, a block at 0x11000 is not
            // tagged and one at 0x11002 is.
            if (block.start > routine.entry + kFarDistance) tags.Add("far-block");
            for (uint32_t address : block.instructions) {
                const Instruction& insn = *decoder.At(address);
                PlannedInstruction pi;
                // The plan keeps this pointer, so the instruction must outlive the plan and stay
                // where it is.
                pi.insn = &insn;
                pi.interpreted = !translates(insn);
                OpcodeTags(insn, tags);
                // Tested first, so an interpreted branch or call keeps its default exits and adds
                // no callee, though its opcode tags are already in.
                if (pi.interpreted) {
                    ++plan.interpretedInstructions;
                } else if (insn.constantTarget && IsBranchKind(insn.kind)) {
                    pi.branch = ResolveExit(routine, insn.target);
                    if (!pi.branch.stays) {
                        tags.Add("leave");
                        leftTo.insert(insn.target);
                    }
                } else if (insn.kind == Kind::Bsr || insn.kind == Kind::Jsr) {
                    pi.returnTo = ResolveExit(routine, insn.Next());
                    // Set even when the target is not constant, so it means something only
                    // together with directCall.
                    pi.callee = insn.target;
                    // A call nests natively only if its target is a known routine entry and its
                    // return point is a block here. A six-byte JSR at 0x2000 therefore needs a
                    // block at 0x2006.
                    pi.directCall =
                        insn.constantTarget && pi.returnTo.stays && division.RoutineAt(insn.target) != nullptr;
                    if (pi.directCall) {
                        tags.Add("call");
                        callees.insert(insn.target);
                    } else {
                        tags.Add("leave");
                    }
                    if (!pi.returnTo.stays) leftTo.insert(insn.Next());
                }
                pb.instructions.push_back(pi);
            }
            // Needs at least one instruction in each block.
            const PlannedInstruction& last = pb.instructions.back();
            if (!last.interpreted && ContinuesTo(*last.insn, true)) {
                pb.fallsThrough = true;
                pb.fall = ResolveExit(routine, last.insn->Next());
                if (!pb.fall.stays) {
                    tags.Add("run-on");
                    leftTo.insert(last.insn->Next());
                }
            }
            planned.blocks.push_back(std::move(pb));
        }
        MarkLiveFlags(planned);
        planned.stub = planned.blocks.size() == 1 && planned.blocks[0].instructions.size() == 1 &&
                       planned.blocks[0].instructions[0].interpreted;
        if (planned.stub) tags.Add("stub");
        // The set has already removed duplicates and sorted the entries.
        planned.callees.assign(callees.begin(), callees.end());
        plan.routines.push_back(std::move(planned));
    }
    for (uint32_t target : leftTo) {
        // Being entered at its own entry is normal and earns no tag; an address without an owner
        // is skipped.
        auto owner = division.ownerOf.find(target);
        if (owner != division.ownerOf.end() && owner->second != target) tagsOf[owner->second].Add("exit-in");
    }
    for (PlannedRoutine& routine : plan.routines) routine.tags = tagsOf[routine.entry].Ordered();
    // Comes last because a call may go to a routine planned later in the loop, and a copy of it
    // needs its finished plan.
    PlanInlinedCalls(plan);
    return plan;
}

std::string Listing(const Plan& plan, const std::map<uint32_t, std::vector<std::string>>& emittedTags) {
    std::string out = "entry  blocks lowest role constructs callees\n";
    char line[64];
    for (const PlannedRoutine& routine : plan.routines) {
        uint32_t lowest = routine.entry;
        for (const PlannedBlock& block : routine.blocks) lowest = std::min(lowest, block.start);
        std::snprintf(line, sizeof line, "%06X %zu %06X ", routine.entry, routine.blocks.size(), lowest);
        out += line;
        out += routine.stub ? "InterpreterStub " : "- ";
        // Merging through a TagSet removes tags reported by both sides and restores the fixed
        // order.
        TagSet all;
        for (const std::string& tag : routine.tags) all.tags.insert(tag);
        auto emitted = emittedTags.find(routine.entry);
        if (emitted != emittedTags.end()) all.tags.insert(emitted->second.begin(), emitted->second.end());
        std::string tags;
        for (const std::string& tag : all.Ordered()) tags += (tags.empty() ? "" : ",") + tag;
        // Empty columns print as a dash, so a line keeps its six space-separated fields.
        out += tags.empty() ? "-" : tags;
        out += ' ';
        std::string callees;
        for (uint32_t callee : routine.callees) {
            std::snprintf(line, sizeof line, "%s%06X", callees.empty() ? "" : ",", callee);
            callees += line;
        }
        out += callees.empty() ? "-" : callees;
        out += '\n';
    }
    // The longest count has 20 digits, which makes 62 bytes with the text, newline and terminator,
    // within the 64 of line.
    std::snprintf(line, sizeof line, "# instructions left to the interpreter: %llu\n",
                  static_cast<unsigned long long>(plan.interpretedInstructions));
    out += line;
    return out;
}

bool IsBranchKind(Kind kind) {
    // BSR and JSR are left out because Analyse gives them a return point instead of a branch exit.
    return kind == Kind::Bcc || kind == Kind::Dbcc || kind == Kind::Bra || kind == Kind::Jmp;
}

const PlannedBlock* FindBlock(const PlannedRoutine& routine, uint32_t start) {
    for (const PlannedBlock& b : routine.blocks) {
        // The result points into routine.blocks and is lost when that vector grows or is moved
        // from.
        if (b.start == start) return &b;
    }
    return nullptr;
}

bool StartsWithCounter(const PlannedBlock& block) {
    // An interpreted DBcc does not count, nor does an empty block.
    return !block.instructions.empty() && !block.instructions[0].interpreted &&
           block.instructions[0].insn->kind == Kind::Dbcc;
}

}  // namespace pellast
