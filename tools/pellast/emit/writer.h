#pragma once
// The emitter's printing state for one routine: the text, and the pending
// charges of the path being printed (base cycles B, program words N and the
// waits M of inline data accesses, none yet added to the cycle count).
// The typed emitter's printer (emitter.h) and the routine frame print
// through it; the charge points follow one rule for all instructions:
//   - an inline access (Emitter::Read and Write) passes B and M to its
//     bus path, which adds them around the bus call; then M += its waits;
//   - Complete(t): when an instruction completes, B += t;
//   - ControlPoint(): at a call, a push or pop, a jump or the block's end,
//     add B + waitStates x (N + M);
//   - ChargeLeaving(t): a branch's taken path adds B + t and the waits as
//     one sum before it leaves; the path that goes on keeps them pending.
// Nothing here decides what an instruction does: that is in the plan.
#include <cstdint>
#include <string>
#include <vector>

#include "core/m68k/m68k_context.h"
#include "tools/pellast/analyse.h"

namespace pellast {

class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}

    // One line of code at the current indentation.
    void Line(const std::string& text);
    void Open(const std::string& text);        // "text {" and indent
    void Close(const std::string& tail = "");  // unindent and "}"
    void Else();                               // "} else {"
    void Unindent() { --indent_; }             // an Open() whose text was taken back
    void Label(uint32_t address);
    static std::string LabelName(uint32_t address);
    std::string BlockLabel(uint32_t address) const;   // in the copy being printed
    std::string CallerLabel(uint32_t address) const;  // in the code the copy sits in
    static std::string RoutineName(uint32_t entry);
    static std::string Hex(uint32_t value);  // 0x...u

    // Charges.
    void AddWords(uint32_t words) { words_ += words; }
    void Complete(uint32_t cycles) { base_ += cycles; }
    void ControlPoint();
    // Adds every pending charge but leaves them pending: a path that leaves
    // inside an instruction (its exception) while the other goes on.
    void ChargePendingOnThisPath();
    // Adds a figure now: cycles + waitStates x words. Pending charges stay pending.
    void ChargeNow(uint32_t cycles, uint32_t words = 0);
    // On a path that leaves the block (a taken branch): every pending charge
    // and the path's own figure as one sum; they stay pending for the path
    // that goes on. The Transfer that follows adds it (and may fold it into
    // the charges of what it prints next).
    void ChargeLeaving(uint32_t cycles, uint32_t words = 0);
    // The sum ChargeLeaving would add, as an expression.
    std::string LeavingSum(uint32_t cycles, uint32_t words = 0) const;
    void ResetPending() { base_ = words_ = waits_ = 0; }
    // What the routine's data accesses do, for the listing's tags.
    enum AccessTag : uint8_t { Untagged = 0, RamInline = 1, RomRead = 2, BusRead = 4, BusWrite = 8 };
    void NoteAccess(AccessTag tag) { accessTags_ |= tag; }
    uint8_t AccessTags() const { return accessTags_; }

    // The pending charges an inline access hands to its bus path, then counts
    // the access's own waits; the access is noted under the tag (an address
    // known only at run time may be work RAM, reached in place; the stack
    // traffic of calls, returns and frames, and program space, go untagged).
    std::string PendingForAccess(uint32_t accessWaits, AccessTag tag = RamInline);

    // Goes on at a block of this routine or leaves with the PC set. A block
    // start's deadline test is made on each way into it from the routine
    // (the test at the start itself serves the ways in from outside), so the
    // compiler need not merge the flags of every way in before it; a way into
    // a block that begins with a DBcc runs its own copy of that DBcc too, so a
    // counted loop's way back starts from what its body left (see
    // StartsWithCounter).
    void Transfer(const Exit& exit);
    // The same where the deadline is known not to have come: past the
    // target's test (and not through a DBcc copy).
    void TransferPastDeadline(const Exit& exit);
    // The routine whose blocks are printed (copies run in place switch to theirs).
    void SetRoutine(const PlannedRoutine& routine) { routine_ = &routine; }
    // The label past a block's own deadline test, and past its first
    // instruction where that is a DBcc copied at the ways into the block.
    std::string RunLabel(uint32_t address) const { return BlockLabel(address) + "_run"; }
    std::string AfterCounterLabel(uint32_t address) const { return BlockLabel(address) + "_next"; }
    // A block start's deadline test: its exit makes N and Z of the carriers
    // it holds flags, and leaves with the PC there.
    static std::string DeadlineExit(uint32_t address, uint8_t carried);

    // Flags owed (flag_liveness.h): each one's statement, made on the exits
    // of the deadline tests printed until an instruction sets it again, or
    // until the next block. Owe() replaces what was owed for the flag.
    void Owe(uint8_t flag, const std::string& statement, bool fromRegisters);
    // An instruction that is not a branch begins: it makes first what it
    // reads and what is owed from registers it may change; what it sets is
    // no longer owed.
    void Settle(uint8_t sets, uint8_t reads, bool branch);

    // Printing the copy of a small routine run in place (analyse.h's
    // InlinedCall), inside the copy printed before it if any: its labels are
    // its own, and its RTS goes on in the caller where the copy says so.
    void BeginInlined(const InlinedCall& call);
    void EndInlined();
    const InlinedCall* Inlined() const { return inlined_; }
    // The label that enters the copy of the routine at entry run in place at
    // site, in the code being printed (it takes up the carriers).
    std::string InlinedEntry(uint32_t site, uint32_t entry) const;

    // A fresh local name inside the current instruction.
    std::string Temp(const char* stem);
    void BeginInstruction() { temps_ = 0; }

private:
    void Charge(uint32_t cycles, uint32_t words, uint32_t dataWaits);
    static std::string Sum(uint32_t cycles, uint32_t waited);
    // DeadlineExit with what is owed made on its exit.
    std::string DeadlineExitOwing(uint32_t address, uint8_t carried) const;
    std::string OwedStatements() const;
    struct Charges {
        uint32_t cycles = 0, words = 0, waits = 0;
    };
    Charges TakeLeaving();
    const PlannedBlock* BlockOfCopy(uint32_t start) const;

    std::string& out_;
    int indent_ = 1;
    uint32_t base_ = 0;
    uint32_t words_ = 0;
    uint32_t waits_ = 0;
    Charges leaving_;      // of the path the next Transfer takes
    std::string owed_[2];  // C's and V's statements, empty where not owed
    bool owedFromRegisters_[2] = {false, false};
    uint8_t accessTags_ = 0;
    int temps_ = 0;
    const PlannedRoutine* routine_ = nullptr;
    bool inCounterCopy_ = false;
    const InlinedCall* inlined_ = nullptr;
    std::vector<const InlinedCall*> outer_;     // the copies the one printed sits in
    std::string prefix_;                        // of every label of the copy printed
    static constexpr size_t kPrefixLength = 8;  // "i%06X_" a copy
};

// The C++ condition of a Bcc, DBcc or Scc code on the context's flag bytes.
std::string ConditionExpression(uint32_t code);

}  // namespace pellast
