/*
 * Splits the program into routines and blocks by flooding the control flow from known entries.
 * Divide first grows the entry set until no flood finds a new constant call target, then floods
 * each entry to collect block starts and give each one an owner, then floods again within those
 * owners and cuts the blocks. The three passes depend on that order, because each needs the
 * finished result of the one before. Divider supplies the flood and the block cutting; the lookups
 * and the dump work on the resulting Division.
 */
#include "tools/pellast/divide.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <limits>

namespace pellast {

// Binary search, so blocks must be ascending by start. Divide ensures this by creating them from a
// sorted visited list.
bool Routine::HasBlockAt(uint32_t address) const {
    auto it =
        std::lower_bound(blocks.begin(), blocks.end(), address, [](const Block& b, uint32_t a) { return b.start < a; });
    return it != blocks.end() && it->start == address;
}

// Relies on routines being ascending by entry, as Divide builds them from an ordered set. The
// pointer refers into the vector and does not survive a change to it.
const Routine* Division::RoutineAt(uint32_t entry) const {
    auto it = std::lower_bound(routines.begin(), routines.end(), entry,
                               [](const Routine& r, uint32_t a) { return r.entry < a; });
    return it != routines.end() && it->entry == entry ? &*it : nullptr;
}

// Calls and traps answer false although execution normally comes back: their return point is a
// block of its own, reported by NextStartsBlock.
bool ContinuesTo(const Instruction& insn, bool translated) {
    if (!translated) return false;
    switch (insn.kind) {
        case Kind::Plain:
        case Kind::Scc:
        case Kind::Bcc:
        case Kind::Dbcc: return true;
        default: return false;
    }
}

// Takes no account of translation: even when the interpreter runs the instruction, the address
// after it must be a place where translated code can be entered again.
bool NextStartsBlock(const Instruction& insn) {
    switch (insn.kind) {
        case Kind::Bsr:
        case Kind::Jsr:
        case Kind::Trap:
        case Kind::SrWrite: return true;
        default: return false;
    }
}

namespace {

// Cannot clash with an entry: entries are even and this value is odd.
constexpr uint32_t kNobody = std::numeric_limits<uint32_t>::max();

// A map over the even addresses of the image.
template <typename T>
struct AddressMap {
    std::vector<T> cells;
    // The extra cell lets the address just past the image be indexed. Other addresses beyond the
    // end must be checked by the caller.
    AddressMap(uint32_t size, T fill) : cells(size / 2 + 1, fill) {}
    T& operator[](uint32_t address) { return cells[address / 2]; }
    const T& operator[](uint32_t address) const { return cells[address / 2]; }
};

struct Flood {
    std::vector<uint32_t> visited;  // sorted after the flood
    std::vector<uint32_t> starts;   // sorted, unique
    std::vector<uint32_t> calls;    // constant call targets seen
};

class Divider {
public:
    // size_ is declared before seen_, so it is already set when seen_ is sized. Both references
    // must outlive the Divider.
    Divider(Decoder& decoder, const TranslatesFn& translates)
        : decoder_(decoder), translates_(translates), size_(decoder.Image().Size()), seen_(size_, 0) {}

    bool IsEntryCandidate(uint32_t address) { return decoder_.At(address) != nullptr; }

    // Floods from entry; stop(a) true means a belongs to someone else.
    template <typename Stop>
    Flood Run(uint32_t entry, const std::set<uint32_t>& entries, Stop stop) {
        Flood flood;
        // A new generation makes all earlier marks stale without clearing the map. Cells begin at
        // 0 and the first flood uses 1.
        ++generation_;
        std::vector<std::pair<uint32_t, bool>> work{{entry, true}};
        while (!work.empty()) {
            const auto [address, isStart] = work.back();
            work.pop_back();
            if (address != entry && entries.count(address) != 0) continue;
            if (address != entry && stop(address)) continue;
            const Instruction* insn = decoder_.At(address);
            if (insn == nullptr) continue;
            // Recorded before the seen test, because an address first reached by fall-through may
            // later be the target of a branch and must still become a start. The duplicates this
            // allows are removed after the loop.
            if (isStart) flood.starts.push_back(address);
            if (seen_[address] == generation_) continue;
            seen_[address] = generation_;
            flood.visited.push_back(address);
            const bool translated = translates_(*insn);
            if (ContinuesTo(*insn, translated)) work.push_back({insn->Next(), false});
            if (NextStartsBlock(*insn)) work.push_back({insn->Next(), true});
            switch (insn->kind) {
                case Kind::Bcc:
                case Kind::Dbcc:
                case Kind::Bra:
                    if (translated) work.push_back({insn->target, true});
                    break;
                case Kind::Jmp:
                    if (translated && insn->constantTarget) work.push_back({insn->target, true});
                    break;
                case Kind::Bsr:
                case Kind::Jsr:
                    // A call target is only reported, not followed: it becomes a routine of its
                    // own.
                    if (insn->constantTarget) flood.calls.push_back(insn->target);
                    break;
                default: break;
            }
        }
        std::sort(flood.visited.begin(), flood.visited.end());
        std::sort(flood.starts.begin(), flood.starts.end());
        flood.starts.erase(std::unique(flood.starts.begin(), flood.starts.end()), flood.starts.end());
        return flood;
    }

    // Needs a start taken from visited, which holds only decodable addresses; that is why At is
    // dereferenced without a null test, for the start and for each later step.
    Block BuildBlock(uint32_t start, const AddressMap<uint8_t>& isStart, const std::vector<uint32_t>& visited) {
        Block block;
        block.start = start;
        uint32_t address = start;
        for (;;) {
            const Instruction* insn = decoder_.At(address);
            block.instructions.push_back(address);
            block.end = insn->Next();
            const uint32_t next = insn->Next();
            if (!ContinuesTo(*insn, translates_(*insn))) break;
            // The next address can equal the image size when the last instruction ends the image.
            if (next >= size_ || isStart[next] != 0) break;
            // The flood did not go there, for instance because the words do not decode.
            if (!std::binary_search(visited.begin(), visited.end(), next)) break;
            address = next;
        }
        return block;
    }

    uint32_t Size() const { return size_; }

private:
    Decoder& decoder_;
    const TranslatesFn& translates_;
    uint32_t size_;
    AddressMap<uint32_t> seen_;
    uint32_t generation_ = 0;
};

}  // namespace

Division Divide(Decoder& decoder, const std::vector<uint32_t>& seeds, const TranslatesFn& translates) {
    Divider divider(decoder, translates);
    const auto free = [](uint32_t) { return false; };
    Division division;

    // Entries: the seeds and, to a fixed point, every constant call target.
    std::set<uint32_t>& entries = division.entries;
    std::deque<uint32_t> pending;
    for (uint32_t seed : seeds) {
        if (divider.IsEntryCandidate(seed) && entries.insert(seed).second) pending.push_back(seed);
    }
    while (!pending.empty()) {
        const uint32_t entry = pending.front();
        pending.pop_front();
        // Run finishes before the set grows. A flood made with too few entries may run into what
        // later becomes another routine, which does no harm as only its calls are used.
        for (uint32_t target : divider.Run(entry, entries, free).calls) {
            if (divider.IsEntryCandidate(target) && entries.insert(target).second) pending.push_back(target);
        }
    }

    // First flood with the final entries: every routine's reach and block starts.
    std::vector<uint32_t> order(entries.begin(), entries.end());
    std::vector<Flood> first;
    first.reserve(order.size());
    AddressMap<uint8_t> isStart(divider.Size(), 0);
    for (uint32_t entry : order) {
        first.push_back(divider.Run(entry, entries, free));
        for (uint32_t s : first.back().starts) isStart[s] = 1;
        isStart[entry] = 1;
    }
    // Each block start goes to the lowest entry that reaches it.
    AddressMap<uint32_t> owner(divider.Size(), kNobody);
    for (size_t i = 0; i < order.size(); ++i) {
        for (uint32_t a : first[i].visited) {
            // Entries are walked in ascending order, so the first to claim is the lowest: if 0x200
            // and 0x300 both reach 0x400, 0x200 owns it. Testing visited rather than starts also
            // counts a routine that merely falls into a start found by another.
            if (isStart[a] != 0 && owner[a] == kNobody) owner[a] = order[i];
        }
    }
    for (uint32_t entry : order) owner[entry] = entry;

    // Second flood: a routine leaves at every block start it does not own.
    for (uint32_t entry : order) {
        // The range test comes first because Run asks before decoding, and a branch target may lie
        // outside the image.
        const auto othersStart = [&](uint32_t a) { return a < divider.Size() && isStart[a] != 0 && owner[a] != entry; };
        Flood flood = divider.Run(entry, entries, othersStart);
        Routine routine;
        routine.entry = entry;
        for (uint32_t a : flood.visited) {
            // Visited addresses that are not starts lie inside a block and are picked up by
            // BuildBlock. An owned start is still reached here: a lower entry owning a block on
            // the way would have reached, and claimed, everything after it too.
            if (isStart[a] != 0 && owner[a] == entry) {
                routine.blocks.push_back(divider.BuildBlock(a, isStart, flood.visited));
                division.ownerOf[a] = entry;
            }
        }
        division.routines.push_back(std::move(routine));
    }
    return division;
}

std::string DumpDivision(const Division& division, Decoder& decoder) {
    std::string out;
    char line[96];
    for (const Routine& routine : division.routines) {
        std::snprintf(line, sizeof line, "routine %06X: %zu block(s)\n", routine.entry, routine.blocks.size());
        out += line;
        for (const Block& block : routine.blocks) {
            std::snprintf(line, sizeof line, "  block %06X-%06X\n", block.start, block.end);
            out += line;
            for (uint32_t a : block.instructions) {
                out += "    ";
                // At cannot be null for addresses in a block, provided this is the decoder the
                // division was made with.
                out += DescribeInstruction(*decoder.At(a));
                out += '\n';
            }
        }
    }
    return out;
}

}  // namespace pellast
