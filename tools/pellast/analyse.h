#pragma once
// Stage 3: analysis. Turns the division into what the emitter prints, with
// every decision made: which instruction is left to the interpreter, where
// each transfer goes (a block of this routine, or out with the PC set),
// which calls nest natively, and the construct tags of the listing.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/pellast/divide.h"

namespace pellast {

// Where a transfer to a constant address goes.
struct Exit {
    uint32_t target = 0;
    bool stays = false;  // a block start of this routine: go on at its deadline test
};

struct PlannedInstruction {
    const Instruction* insn = nullptr;
    bool interpreted = false;      // left to InterpretOne; always a block's last
    Exit branch;                   // taken path of Bcc, DBcc, BRA, JMP to a constant target
    bool directCall = false;       // BSR/JSR whose callee nests natively
    uint32_t callee = 0;           // entry of the routine called natively
    Exit returnTo;                 // a call's return point
    uint8_t flagsLive = 31;        // flags needed after it (flag_liveness.h); C V Z N X from bit 0
    uint8_t flagsCarried = 0;      // N and Z of its result also kept for a later block start (flag_liveness.h)
    uint8_t flagsOnlyCarried = 0;  // ... of which nothing reads the flag bytes: computing them may wait
    // C and V it sets that only the deadline tests printed with it can show
    // (flag_liveness.h): those exits may make them from its operands. Owed
    // where its operands are registers, made before the first instruction
    // past the branches after it; owedConstant where they are constants.
    uint8_t flagsOwed = 0;
    uint8_t flagsOwedConstant = 0;
    std::vector<uint32_t> inlined;  // a call, an RTS: small routines it may go to, run in place, by entry
};

struct PlannedBlock {
    uint32_t start = 0;
    uint32_t end = 0;
    std::vector<PlannedInstruction> instructions;
    bool fallsThrough = false;  // the last instruction goes on to the next address
    Exit fall;                  // where it goes on
    uint8_t carriedIn = 0;      // N and Z held in the routine's carriers at its start, not in the flag bytes
};

struct InlinedCall;

struct PlannedRoutine {
    uint32_t entry = 0;
    bool stub = false;  // InterpreterStub: one interpreted instruction at the entry
    std::vector<PlannedBlock> blocks;
    std::vector<uint32_t> callees;     // entries called natively, sorted
    std::vector<std::string> tags;     // construct tags, in a fixed order
    std::vector<InlinedCall> inlined;  // the copies of small routines its calls and RTS run in place
};

// A small routine run in place where a call or an RTS goes to its entry:
// its blocks printed again in the routine that goes there. After a call its
// RTS goes on at the caller's return point when it pops the address the call
// pushed and that point is the caller's; otherwise it leaves with the PC set.
struct InlinedCall {
    uint32_t site = 0;  // the call or RTS
    uint32_t returnAddress = 0;
    Exit back;              // a call's block at the return address, if the caller's; an RTS's stays nowhere
    PlannedRoutine callee;  // as planned on its own: liveness, carriers, exits, its own copies
};

struct Plan {
    std::vector<PlannedRoutine> routines;  // by entry
    uint64_t interpretedInstructions = 0;  // block-ending instructions left to the interpreter
};

Plan Analyse(const Division& division, Decoder& decoder, const TranslatesFn& translates);

// A transfer to its target that the flags follow: Bcc, DBcc, BRA, JMP.
bool IsBranchKind(Kind kind);
// The block of the routine that starts at an address, or null.
const PlannedBlock* FindBlock(const PlannedRoutine& routine, uint32_t start);
// Whether a block begins with a DBcc the ways into it run a copy of.
bool StartsWithCounter(const PlannedBlock& block);

// One line per routine: entry, blocks, lowest, role, constructs, callees. The
// constructs are the plan's tags with those the emitter reports for the
// routine (its data accesses), by entry.
std::string Listing(const Plan& plan, const std::map<uint32_t, std::vector<std::string>>& emittedTags = {});

}  // namespace pellast
