/*
 * Builds a routine's generated C++ as text appended to the caller's string, and tracks the charges
 * and flag statements that text still owes. Cycles, program words and data waits gather while
 * instructions print and come out together at a control point. A branch calls ChargeLeaving() to
 * park a sum, then a transfer prints that sum once with the jump. Labels carry one prefix for each
 * nested inlined copy, so BeginInlined() and EndInlined() must pair up. SetRoutine() must come
 * before a staying transfer outside such a copy, because the block lookup reads that routine.
 */
#include "tools/pellast/emit/writer.h"

#include <cstdio>

#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

void Writer::Line(const std::string& text) {
    // An indent_ below zero would become a huge count in this cast, so closes must not outrun
    // opens.
    out_.append(size_t(indent_) * 4, ' ');
    out_ += text;
    out_ += '\n';
}

void Writer::Open(const std::string& text) {
    Line(text.empty() ? "{" : text + " {");
    ++indent_;
}

void Writer::Close(const std::string& tail) {
    --indent_;
    Line("}" + tail);
}

std::string Writer::LabelName(uint32_t address) {
    char name[16];
    std::snprintf(name, sizeof name, "b%06X", address);
    return name;
}

std::string Writer::RoutineName(uint32_t entry) {
    char name[24];
    std::snprintf(name, sizeof name, "Routine%06X", entry);
    return name;
}

std::string Writer::Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%Xu", value);
    return text;
}

void Writer::Else() {
    --indent_;
    Line("} else {");
    ++indent_;
}

std::string Writer::InlinedEntry(uint32_t site, uint32_t entry) const {
    char name[24];
    std::snprintf(name, sizeof name, "i%06X_e%06X", site, entry);
    return prefix_ + name;
}

// Keeps a pointer to the call, which must outlive the copy. Site 0x1234 adds "i001234_", the eight
// characters EndInlined() cuts off again; a site above 0xFFFFFF would add more and leave a
// remnant.
void Writer::BeginInlined(const InlinedCall& call) {
    outer_.push_back(inlined_);
    inlined_ = &call;
    char name[16];
    std::snprintf(name, sizeof name, "i%06X_", call.site);
    prefix_ += name;
}

void Writer::EndInlined() {
    inlined_ = outer_.back();
    outer_.pop_back();
    prefix_.resize(prefix_.size() - kPrefixLength);
}

std::string Writer::BlockLabel(uint32_t address) const { return prefix_ + LabelName(address); }

std::string Writer::CallerLabel(uint32_t address) const {
    // Drops only the innermost prefix: under "i001234_i005678_" the caller's label starts with
    // "i001234_".
    return prefix_.substr(0, prefix_.size() - (inlined_ != nullptr ? kPrefixLength : 0)) + LabelName(address);
}

void Writer::Label(uint32_t address) {
    out_ += BlockLabel(address) + ":\n";
    // Other ways may arrive at the label, so statements owed on the path printed above no longer
    // hold.
    owed_[0].clear();
    owed_[1].clear();
}

namespace {
// Anything but C lands in V's slot, so pass just one of these two flags.
int OwedSlot(uint8_t flag) { return flag == FlagC ? 0 : 1; }
}  // namespace

void Writer::Owe(uint8_t flag, const std::string& statement, bool fromRegisters) {
    owed_[OwedSlot(flag)] = statement;
    owedFromRegisters_[OwedSlot(flag)] = fromRegisters;
}

// Must run before the instruction's own text, while the registers still hold what an owed
// statement reads. If C is owed from registers and the instruction only sets V, C's statement is
// printed and dropped; owed as a constant, it stays owed. If the instruction sets C without
// reading it, the statement is dropped unprinted.
void Writer::Settle(uint8_t sets, uint8_t reads, bool branch) {
    if (branch) return;
    for (uint8_t flag : {FlagC, FlagV}) {
        std::string& owed = owed_[OwedSlot(flag)];
        if (owed.empty()) continue;
        const bool fromRegisters = owedFromRegisters_[OwedSlot(flag)];
        if ((reads & flag) || (fromRegisters && !(sets & flag))) Line(owed);
        if ((reads & flag) || (sets & flag) || fromRegisters) owed.clear();
    }
}

std::string Writer::OwedStatements() const { return owed_[0] + (owed_[0].empty() ? "" : " ") + owed_[1]; }

std::string Writer::DeadlineExitOwing(uint32_t address, uint8_t carried) const {
    std::string exit = DeadlineExit(address, carried);
    const std::string owed = OwedStatements();
    if (owed.empty()) return exit;
    const std::string at = "{ ";
    // Inserted just inside the brace, so the owed statements run only when the exit is taken, and
    // before its return.
    return exit.insert(exit.find(at) + at.size(), owed + (owed.back() == ' ' ? "" : " "));
}

void Writer::ControlPoint() {
    Charge(base_, words_, waits_);
    base_ = words_ = waits_ = 0;
}

void Writer::ChargePendingOnThisPath() { Charge(base_, words_, waits_); }

void Writer::ChargeNow(uint32_t cycles, uint32_t words) { Charge(cycles, words, 0); }

// With 4 cycles, 2 words and 1 wait pending, a figure of 10 parks {14, 2, 1} and leaves the
// pending counts alone.
void Writer::ChargeLeaving(uint32_t cycles, uint32_t words) { leaving_ = {base_ + cycles, words_ + words, waits_}; }

Writer::Charges Writer::TakeLeaving() {
    const Charges taken = leaving_;
    // Cleared so that a later transfer without a ChargeLeaving() does not charge this sum again.
    leaving_ = {};
    return taken;
}

std::string Writer::PendingForAccess(uint32_t accessWaits, AccessTag tag) {
    NoteAccess(tag);
    // Formed before this access's waits are added: with 8 cycles and 1 wait pending, an access of
    // 2 waits gets "{8u, 1u}" and leaves 3 pending.
    const std::string pending = "{" + std::to_string(base_) + "u, " + std::to_string(waits_) + "u}";
    waits_ += accessWaits;
    return pending;
}

namespace {
// The board's wait setting times a count of waits, as an expression.
std::string WaitsTimes(uint32_t waits) {
    return waits == 1 ? "c.waitStates" : "c.waitStates * " + std::to_string(waits) + "u";
}
}  // namespace

std::string Writer::Sum(uint32_t cycles, uint32_t waited) {
    std::string sum;
    // A zero is printed only when there are no waits either, so the expression is never empty: (0,
    // 2) gives "c.waitStates * 2u", (0, 0) gives "0".
    if (cycles != 0 || waited == 0) sum = std::to_string(cycles);
    if (waited != 0) {
        if (!sum.empty()) sum += " + ";
        sum += WaitsTimes(waited);
    }
    return sum;
}

std::string Writer::LeavingSum(uint32_t cycles, uint32_t words) const {
    return Sum(base_ + cycles, words_ + words + waits_);
}

// Data waits count in waitTotal as well, as each bus access's own wait does.
void Writer::Charge(uint32_t cycles, uint32_t words, uint32_t dataWaits) {
    const uint32_t waited = words + dataWaits;
    if (cycles == 0 && waited == 0) return;
    Line("c.cycles += " + Sum(cycles, waited) + ";");
    // For 2 words and 1 data wait, cycles take three wait settings but waitTotal takes one.
    if (dataWaits != 0) Line("c.waitTotal += " + WaitsTimes(dataWaits) + ";");
}

std::string Writer::DeadlineExit(uint32_t address, uint8_t carried) {
    std::string flags;
    if (carried & FlagN) flags += "c.flagN = uint8_t(c.lazyN >> 31); ";
    if (carried & FlagZ) flags += "c.flagZ = c.lazyZ == 0; ";
    return "if (c.cycles >= c.deadline) [[unlikely]] { " + flags + "c.pc = " + Hex(address) + "; return; }";
}

const PlannedBlock* Writer::BlockOfCopy(uint32_t start) const {
    return FindBlock(inlined_ != nullptr ? inlined_->callee : *routine_, start);
}

void Writer::TransferPastDeadline(const Exit& exit) {
    if (!exit.stays) {
        Transfer(exit);
        return;
    }
    // Taken only after the test above, since Transfer() takes the parked sum itself.
    const Charges leaving = TakeLeaving();
    Charge(leaving.cycles, leaving.words, leaving.waits);
    Line("goto " + (BlockOfCopy(exit.target) != nullptr ? RunLabel(exit.target) : BlockLabel(exit.target)) + ";");
}

void Writer::Transfer(const Exit& exit) {
    const Charges leaving = TakeLeaving();
    const PlannedBlock* block = exit.stays ? BlockOfCopy(exit.target) : nullptr;
    // While a DBcc copy is being printed, ways into such blocks take the plain form; otherwise a
    // DBcc that branches to its own block could copy itself without end.
    if (block == nullptr || inCounterCopy_ || !StartsWithCounter(*block)) {
        Charge(leaving.cycles, leaving.words, leaving.waits);
        if (!exit.stays) {
            Line("c.pc = " + Hex(exit.target) + ";");
            Line("return;");
        } else if (block == nullptr) {  // not a block of this copy: its start makes the test
            Line("goto " + BlockLabel(exit.target) + ";");
        } else {
            Line(DeadlineExitOwing(exit.target, block->carriedIn));
            Line("goto " + RunLabel(exit.target) + ";");
        }
        return;
    }
    // The block's DBcc with charges of its own; the way past it goes on
    // after the block's DBcc, where nothing is pending either. A way back
    // that neither deadline test on it can stop goes first, past both, its
    // charges and the way in's as one sum.
    const uint32_t base = base_, words = words_, waits = waits_;
    base_ = leaving.cycles;
    words_ = leaving.words;
    waits_ = leaving.waits;
    inCounterCopy_ = true;
    EmitCounterShortcut(block->instructions[0], *this);
    Charge(leaving.cycles, leaving.words, leaving.waits);
    // The line above already charged this sum; left pending, it would be added again by the copy.
    ResetPending();
    Line(DeadlineExitOwing(exit.target, block->carriedIn));
    Open("");
    EmitCounterCopy(block->instructions[0], *this);
    // Settles what the copy left pending before the jump, because the code after that label counts
    // from zero.
    ControlPoint();
    Line("goto " + AfterCounterLabel(exit.target) + ";");
    Close();
    inCounterCopy_ = false;
    // The path that goes on has not paid its own charges yet, so they become pending again.
    base_ = base;
    words_ = words;
    waits_ = waits;
}

std::string Writer::Temp(const char* stem) { return std::string(stem) + std::to_string(temps_++); }

std::string ConditionExpression(uint32_t code) {
    // The mask lets bits above the low four pass unnoticed. Results carry no outer parentheses: a
    // "!" put before case 3 would negate only c.flagC, so wrap the text when combining it.
    switch (code & 15) {
        case 0: return "true";
        case 1: return "false";
        case 2: return "!c.flagC && !c.flagZ";
        case 3: return "c.flagC || c.flagZ";
        case 4: return "!c.flagC";
        case 5: return "c.flagC";
        case 6: return "!c.flagZ";
        case 7: return "c.flagZ";
        case 8: return "!c.flagV";
        case 9: return "c.flagV";
        case 10: return "!c.flagN";
        case 11: return "c.flagN";
        case 12: return "c.flagN == c.flagV";
        case 13: return "c.flagN != c.flagV";
        case 14: return "!c.flagZ && c.flagN == c.flagV";
        default: return "c.flagZ || c.flagN != c.flagV";
    }
}

}  // namespace pellast
