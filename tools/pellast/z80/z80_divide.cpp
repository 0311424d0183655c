/*
 * Finds the sound program's code from given entries and cuts it into blocks, then groups the
 * blocks into routines. Finder walks control flow and reads dispatch tables in turn until no new
 * target appears; only then does DivideZ80 choose what is left to the interpreter, fix the block
 * starts, build the blocks and hand out owners. Each step relies on the sets before it being
 * complete. All of it asks the same Z80Decoder for instructions, and the dump and the check need
 * that decoder again because blocks hold only addresses.
 */
#include "tools/pellast/z80/z80_divide.h"

#include <algorithm>
#include <cstdio>
#include <deque>

namespace pellast {

namespace {

// Caps one table at 64 words, 128 bytes, where nothing else ends it sooner.
constexpr int kTableWordsMax = 64;
constexpr uint32_t kTableLoadReach = 24;  // bytes before the JP (HL) searched for LD HL,table

uint16_t Next(const Z80Instruction& insn) { return uint16_t(insn.address + insn.length); }

// EI is here but not excluded by FallsThrough: control does go on after it, but the next
// instruction must begin a block of its own.
bool EndsBlock(Z80Flow flow) {
    return flow == Z80Flow::Jump || flow == Z80Flow::Return || flow == Z80Flow::Computed || flow == Z80Flow::EnableInts;
}

bool FallsThrough(Z80Flow flow) {
    return !(flow == Z80Flow::Jump || flow == Z80Flow::Return || flow == Z80Flow::Computed);
}

// Where control can go from an instruction without a call, and the call's target.
void Successors(const Z80Instruction& insn, std::vector<uint16_t>& out, std::vector<uint16_t>* calls) {
    // A call falls through too, on the footing that the callee comes back to the next instruction.
    if (FallsThrough(insn.flow)) out.push_back(Next(insn));
    switch (insn.flow) {
        case Z80Flow::Jump:
        case Z80Flow::Branch: out.push_back(insn.target); break;
        case Z80Flow::Call:
        case Z80Flow::CondCall:
            if (calls) calls->push_back(insn.target);
            break;
        default: break;
    }
}

// DivideZ80 initialises this by position, so the order of the members matters.
struct Finder {
    Z80Decoder& decoder;
    std::set<uint16_t> reached;
    std::set<uint16_t> entries;  // routine entries: the given ones, call and table targets
    std::set<uint16_t> targets;  // every address control goes to
    std::set<uint16_t> tableTargets;

    // What was reached in earlier rounds stays reached, so a later call walks only from addresses
    // that are new.
    void Reach(std::deque<uint16_t> work) {
        while (!work.empty()) {
            const uint16_t a = work.front();
            work.pop_front();
            if (reached.count(a)) continue;
            const Z80Instruction* insn = decoder.At(a);
            // An address that does not decode never enters reached. It may still stand in targets
            // or entries, and is dropped when the starts are pruned.
            if (!insn) continue;
            reached.insert(a);
            std::vector<uint16_t> next, calls;
            Successors(*insn, next, &calls);
            if (insn->flow == Z80Flow::Jump || insn->flow == Z80Flow::Branch) targets.insert(insn->target);
            for (uint16_t c : calls) {
                targets.insert(c);
                entries.insert(c);
                work.push_back(c);
            }
            for (uint16_t n : next) work.push_back(n);
        }
    }

    // The table a JP (HL) dispatches on: an LD HL,table whose straight run
    // ends at the jump. Its words are taken while they name decodable code
    // and do not run into code or into another word's target.
    std::vector<uint16_t> TableOf(const Z80Instruction& jump) {
        std::vector<uint16_t> found;
        // Only JP (HL) is matched to a table; JP (IX) and JP (IY) give no targets.
        if (jump.index != 0) return found;
        // Searches from the farthest byte towards the jump, so the earliest load whose run fits is
        // the one used.
        for (uint32_t back = kTableLoadReach; back >= 1; --back) {
            if (back > jump.address) continue;
            const uint16_t from = uint16_t(jump.address - back);
            const Z80Instruction* load = decoder.At(from);
            // The load must itself be reached code, or a 21 inside an operand or data could pass
            // for one.
            if (!load || !reached.count(from) || load->group != Z80Group::Main || load->op != 0x21 || load->index != 0)
                continue;
            uint16_t at = Next(*load);
            // Steps from the load to the jump. A change of flow on the way, or a step that passes
            // over the jump's address, rules this load out.
            while (at < jump.address) {
                const Z80Instruction* step = decoder.At(at);
                if (!step || step->flow != Z80Flow::Straight) break;
                at = Next(*step);
            }
            if (at != jump.address) continue;
            const std::vector<uint8_t>& image = decoder.Image();
            for (int k = 0; k < kTableWordsMax; ++k) {
                // Kept in 32 bits so that a table near FFFF cannot wrap round to 0000 before the
                // size test.
                const uint32_t slot = uint32_t(load->immediate) + 2u * uint32_t(k);
                if (slot + 1 >= image.size() || reached.count(uint16_t(slot)) || reached.count(uint16_t(slot + 1)))
                    break;
                bool named = false;
                // A table ends where code it names begins: with a table at 0210 whose first word
                // is 0214, slots 0210 and 0212 are read and slot 0214 stops the scan, giving at
                // most two targets.
                for (uint16_t t : found) named = named || t == slot || t == slot + 1;
                if (named) break;
                const uint16_t word = uint16_t(image[slot] | image[slot + 1] << 8);
                // A zero word, or one pointing where nothing decodes, ends the table.
                if (word == 0 || !decoder.At(word)) break;
                found.push_back(word);
            }
            // The first fitting load settles the matter, even when its table gave no words.
            return found;
        }
        return found;
    }
};

}  // namespace

// Entries that do not decode are skipped without a message.
Z80Division DivideZ80(Z80Decoder& decoder, const std::vector<uint16_t>& given) {
    Finder finder{decoder, {}, {}, {}, {}};
    std::deque<uint16_t> work;
    for (uint16_t e : given) {
        if (!decoder.At(e)) continue;
        finder.entries.insert(e);
        work.push_back(e);
    }
    // Reach, then follow the dispatch tables found, until nothing new turns up.
    for (;;) {
        finder.Reach(work);
        work.clear();
        // Every computed jump is looked at again each round, since code reached meanwhile can
        // supply a load or change where a table stops.
        for (uint16_t a : finder.reached) {
            const Z80Instruction* insn = decoder.At(a);
            if (insn->flow != Z80Flow::Computed) continue;
            for (uint16_t t : finder.TableOf(*insn)) {
                // A target is queued only the first time it is seen, which is what makes the loop
                // end.
                if (finder.tableTargets.insert(t).second) {
                    finder.entries.insert(t);
                    finder.targets.insert(t);
                    work.push_back(t);
                }
            }
        }
        if (work.empty()) break;
    }

    Z80Division division;
    division.tableTargets = finder.tableTargets;
    const std::set<uint16_t>& reached = finder.reached;

    // Left to the interpreter: what the generator does not translate, and any
    // instruction that holds another reached instruction's first byte.
    std::set<uint16_t>& left = division.interpreted;
    for (uint16_t a : reached) {
        const Z80Instruction* insn = decoder.At(a);
        bool holds = !insn->translated;
        // Only the outer instruction is left out: if a three-byte one at 0100 covers a reached
        // 0101, 0100 goes to the interpreter while 0101 may still lie in a block.
        for (uint32_t b = uint32_t(a) + 1; b < uint32_t(a) + insn->length && !holds; ++b)
            holds = reached.count(uint16_t(b)) != 0;
        if (holds) left.insert(a);
    }

    std::set<uint16_t> starts = finder.entries;
    starts.insert(finder.targets.begin(), finder.targets.end());
    for (uint16_t a : reached) {
        const Z80Instruction* insn = decoder.At(a);
        // Control comes back at these addresses from outside the block, from a callee or from the
        // interpreter, so each needs a start to enter by.
        if (insn->flow == Z80Flow::Call || insn->flow == Z80Flow::CondCall || insn->flow == Z80Flow::EnableInts ||
            left.count(a)) {
            starts.insert(Next(*insn));
        }
        if (insn->flow == Z80Flow::Repeat) starts.insert(a);
    }
    // Must follow the filling of left: a start that was never reached, or that is interpreted,
    // cannot begin a block.
    for (auto it = starts.begin(); it != starts.end();) {
        it = (!reached.count(*it) || left.count(*it)) ? starts.erase(it) : std::next(it);
    }

    for (uint16_t s : starts) {
        Z80Block block;
        block.start = s;
        uint16_t at = s;
        for (;;) {
            const Z80Instruction* insn = decoder.At(at);
            block.instructions.push_back(at);
            const uint16_t next = Next(*insn);
            block.end = next;
            // Stopping at the next start keeps blocks apart. Conditional branches and returns do
            // not end a block by themselves; the untaken path stays in it.
            if (EndsBlock(insn->flow) || starts.count(next) || !reached.count(next) || left.count(next)) break;
            at = next;
        }
        division.blocks.emplace(s, std::move(block));
    }

    // Owners: each entry in turn floods the blocks it reaches without calls.
    std::set<uint16_t> owned;
    // Entries come first, in ascending order, so code shared by several routines goes to the
    // lowest entry that reaches it. The block starts added after them pick up whatever is still
    // without an owner.
    std::vector<uint16_t> order(finder.entries.begin(), finder.entries.end());
    for (const auto& [start, block] : division.blocks) order.push_back(start);  // blocks no entry reaches
    for (uint16_t entry : order) {
        std::vector<uint16_t> mine;
        std::set<uint16_t> seen;
        std::deque<uint16_t> flood{entry};
        while (!flood.empty()) {
            const uint16_t a = flood.front();
            flood.pop_front();
            if (!seen.insert(a).second) continue;
            std::vector<uint16_t> next;
            auto found = division.blocks.find(a);
            if (found != division.blocks.end()) {
                // Another routine's block stops the flood; nothing beyond it is taken by this way.
                if (owned.count(a)) continue;
                owned.insert(a);
                mine.push_back(a);
                // Each instruction is asked, not just the last, because branches can leave from
                // the middle of a block.
                for (uint16_t i : found->second.instructions) Successors(*decoder.At(i), next, nullptr);
            } else if (left.count(a)) {
                Successors(*decoder.At(a), next, nullptr);
            }
            for (uint16_t n : next) {
                const auto block = division.blocks.find(n);
                const bool inside = block != division.blocks.end() || left.count(n);
                // A successor inside the block being flooded is its own next instruction.
                if (inside) flood.push_back(n);
            }
        }
        // Happens when an earlier routine already owns the entry's block.
        if (mine.empty()) continue;
        std::sort(mine.begin(), mine.end());
        // The name is the lowest block, not the entry flooded from: entry 0200 that jumps back to
        // 01F0 gives routine 01F0.
        Z80Routine routine{mine.front(), mine};
        for (uint16_t b : mine) division.blocks[b].owner = routine.entry;
        division.routines.push_back(std::move(routine));
    }
    // Naming by lowest block can break the order in which routines were found.
    std::sort(division.routines.begin(), division.routines.end(),
              [](const Z80Routine& x, const Z80Routine& y) { return x.entry < y.entry; });
    return division;
}

// Blocks are looked up with at, which throws if a routine lists a start the division does not
// have.
std::string DumpZ80Division(const Z80Division& division, Z80Decoder& decoder) {
    std::string out;
    char line[96];
    for (const Z80Routine& r : division.routines) {
        std::snprintf(line, sizeof line, "routine %04X\n", r.entry);
        out += line;
        for (uint16_t start : r.blocks) {
            const Z80Block& b = division.blocks.at(start);
            std::snprintf(line, sizeof line, "  block %04X-%04X\n", b.start, b.end);
            out += line;
            for (uint16_t a : b.instructions) out += "    " + DescribeZ80(*decoder.At(a)) + "\n";
        }
    }
    for (uint16_t a : division.interpreted) out += "interpreted " + DescribeZ80(*decoder.At(a)) + "\n";
    for (uint16_t t : division.tableTargets) {
        std::snprintf(line, sizeof line, "table target %04X\n", t);
        out += line;
    }
    return out;
}

// An empty result means no fault was found. Every address in a block must decode, as the lengths
// are read without a null test.
std::vector<std::string> CheckZ80Division(const Z80Division& division, Z80Decoder& decoder) {
    std::vector<std::string> faults;
    char line[128];
    uint32_t lastEnd = 0;
    for (const auto& [start, b] : division.blocks) {
        // The map runs in ascending order, so comparing with the previous end is enough to show
        // neighbours colliding: 0100-0108 followed by a start at 0106.
        if (start < lastEnd) {
            std::snprintf(line, sizeof line, "block %04X overlaps the block before it (ending at %04X)", start,
                          lastEnd);
            faults.push_back(line);
        }
        uint32_t at = start;
        for (uint16_t a : b.instructions) {
            if (a != at) {
                std::snprintf(line, sizeof line, "block %04X is not a straight run at %04X", start, a);
                faults.push_back(line);
            }
            // Goes on from the address found, not the one expected, so a single gap gives a single
            // message.
            at = a + decoder.At(a)->length;
        }
        if (at != b.end) {
            std::snprintf(line, sizeof line, "block %04X does not end after its last instruction", start);
            faults.push_back(line);
        }
        lastEnd = b.end;
    }
    for (const Z80Routine& r : division.routines) {
        if (r.blocks.empty() || r.blocks.front() != r.entry) {
            std::snprintf(line, sizeof line, "routine %04X is not named after its lowest block", r.entry);
            faults.push_back(line);
        }
    }
    return faults;
}

}  // namespace pellast
