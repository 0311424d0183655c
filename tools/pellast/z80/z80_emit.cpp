// A routine: entry dispatch on the PC, and each block with its deadline test,
// its instructions and where control goes from them.
#include "tools/pellast/z80/z80_emit.h"

#include <cstdio>

#include "sound/z80/z80_main_ops.h"
#include "sound/z80/z80_prefixed_ops.h"

namespace pellast {

namespace {

constexpr uint32_t kCallDepthLimit = 32;
// Called routines printed in place: at most this many instructions each,
// this many copies deep, and this many instructions of copies a routine.
constexpr uint32_t kCopyLimit = 64;
constexpr size_t kCopyDepth = 3;
constexpr uint32_t kCopyBudget = 1024;

std::string Hex4(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

std::string Num(uint32_t value) { return "0x" + Hex4(value); }

class RoutineWriter {
public:
    RoutineWriter(const Z80Routine& routine, const Z80Division& division, Z80Decoder& decoder)
        : routine_(routine), division_(division), decoder_(decoder) {
        frame_.owner = routine.entry;
    }

    std::string Write() {
        for (uint16_t start : routine_.blocks) Block(division_.blocks.at(start));
        // Copies of called routines, each after the blocks it returns to;
        // a copy's own calls may add more.
        for (size_t k = 0; k < copies_.size(); ++k) {
            const Copy copy = copies_[k];
            frame_ = copy;
            for (uint16_t start : RoutineAt(copy.owner).blocks) Block(division_.blocks.at(start));
        }
        const std::string held = index_[1] && index_[2] ? "h(z)"
                                                        : std::string("h(z, ") + (index_[1] ? "true" : "false") + ", " +
                                                              (index_[2] ? "true" : "false") + ")";
        std::string head = "void " + Z80RoutineName(routine_.entry) + "(Z80Context& z) {\n    Z80Held " + held +
                           ";\n"
                           "    [[maybe_unused]] uint8_t pa = 0, pv = 0;  // A and the operand of an ADD, SUB or CP\n"
                           "    [[maybe_unused]] uint16_t pt = 0, po = 0;  // the pair and the operand of an ADD HL, "
                           "IX or IY\n"
                           "    switch (z.pc) {\n";
        for (uint16_t start : routine_.blocks) head += "        case " + Num(start) + ": goto b_" + Hex4(start) + ";\n";
        head += "        default: z.FailNoSoundBlock(" + Num(routine_.entry) + ");\n    }\n";
        return head + out_ + "}\n\n";
    }

private:
    const Z80Routine& routine_;
    const Z80Division& division_;
    Z80Decoder& decoder_;
    std::string out_;
    bool index_[3] = {};  // HL, IX, IY named by some instruction printed

    // A called routine printed in place, its labels under a prefix: its
    // returns to the call's next instruction go on in the caller's block
    // there, with the registers still held.
    struct Copy {
        std::string prefix;           // "c1_"; empty for the routine itself
        uint16_t owner = 0;           // entry of the routine copied
        uint16_t back = 0;            // the call's return address
        std::string backLabel;        // the caller's block there, empty when it has none
        std::vector<uint16_t> chain;  // routines this copy lies inside, outermost first
    };
    std::vector<Copy> copies_;
    Copy frame_;           // what is being printed now
    uint32_t copied_ = 0;  // instructions printed in copies

    const Z80Routine& RoutineAt(uint16_t entry) const {
        for (const Z80Routine& r : division_.routines)
            if (r.entry == entry) return r;
        return routine_;
    }
    uint32_t Size(const Z80Routine& r) const {
        uint32_t n = 0;
        for (uint16_t start : r.blocks) n += uint32_t(division_.blocks.at(start).instructions.size());
        return n;
    }
    // A label of the routine or copy being printed.
    std::string Label(const char* kind, uint16_t address) const { return frame_.prefix + kind + Hex4(address); }
    // R and T-states of straight instructions not yet added: R goes in before
    // anything can leave the block, the T-states too. A bus access sees the
    // count as its instruction began: the T-states owed then go in h.ahead,
    // which only a bus call adds.
    uint32_t owedR_ = 0;
    uint32_t owedCycles_ = 0;
    int64_t aheadSet_ = -1;  // h.ahead as last set; -1 after a label, which other ways reach
    // The flags of the last instruction that set them, owed: its operands
    // wait in locals, and F is made from them only where something can read
    // it. An 8-bit ALU kind (0 ADD, 2 SUB, 7 CP, 4 AND, 5 XOR, 6 OR): A and
    // the operand in pa and pv. A 16-bit ADD: the pair and the operand in pt
    // and po. INC or DEC: the value before in pa. RLCA RRCA RLA RRA (from
    // kOwedRotateA): A before in pa, the carry in in pv. What the instruction
    // keeps of F (S, Z and P/V, or C) h.f holds already.
    static constexpr int kOwedAdd16 = 16, kOwedInc = 17, kOwedDec = 18, kOwedRotateA = 20;
    static constexpr uint8_t kSzpv = quillmar::kFlagS | quillmar::kFlagZ | quillmar::kFlagPV;
    int owedFlags_ = -1;

    // The flags h.f holds as they are: all where nothing is owed.
    uint8_t FlagsHeld() const {
        if (owedFlags_ < 0) return quillmar::kFlagsAll;
        if (owedFlags_ == kOwedAdd16 || owedFlags_ >= kOwedRotateA) return kSzpv;
        if (owedFlags_ == kOwedInc || owedFlags_ == kOwedDec) return quillmar::kFlagC;
        return 0;
    }
    std::string OwedFlags() const {
        if (owedFlags_ < 0) return "";
        if (owedFlags_ == kOwedAdd16) return "Z80Add16(h.f, pt, po); ";
        if (owedFlags_ == kOwedInc) return "Z80Inc8(h.f, pa); ";
        if (owedFlags_ == kOwedDec) return "Z80Dec8(h.f, pa); ";
        if (owedFlags_ >= kOwedRotateA)
            return "h.f = uint8_t((h.f & 0xFE) | pv); Z80RotateA(h.f, " + std::to_string(owedFlags_ - kOwedRotateA) +
                   ", pa); ";
        return "Z80Alu8(h.f, " + std::to_string(owedFlags_) + ", pa, pv); ";
    }
    // The 8-bit result of an owed ALU kind, INC or DEC.
    std::string OwedResult() const {
        switch (owedFlags_) {
            case 0: return "uint8_t(pa + pv)";
            case 4: return "uint8_t(pa & pv)";
            case 5: return "uint8_t(pa ^ pv)";
            case 6: return "uint8_t(pa | pv)";
            case kOwedInc: return "uint8_t(pa + 1)";
            case kOwedDec: return "uint8_t(pa - 1)";
            default: return "uint8_t(pa - pv)";  // SUB, CP
        }
    }
    // C of the owed flags as a value 0 or 1, without making F.
    std::string OwedCarry() const {
        if (FlagsHeld() & quillmar::kFlagC) return "uint8_t(h.f & 1)";
        switch (owedFlags_) {
            case kOwedAdd16: return "uint8_t((pt + po) >> 16)";
            case kOwedRotateA + 0:
            case kOwedRotateA + 2: return "uint8_t(pa >> 7)";
            case kOwedRotateA + 1:
            case kOwedRotateA + 3: return "uint8_t(pa & 1)";
            case 0: return "uint8_t((pa + pv) >> 8)";
            case 2:
            case 7: return "uint8_t(pa < pv)";
            default: return "uint8_t(0)";  // AND XOR OR
        }
    }
    // Condition code 0-7 on the owed flags without making F; empty where F
    // must be made first (P/V of an 8-bit result).
    std::string OwedCondition(int code) const {
        const uint8_t flag = quillmar::Z80ConditionFlag(code);
        if (FlagsHeld() & flag) return Z80Condition(code);
        std::string set;
        if (flag == quillmar::kFlagC)
            set = OwedCarry() + " != 0";
        else if (flag == quillmar::kFlagZ)
            set = OwedResult() + " == 0";
        else if (flag == quillmar::kFlagS)
            set = "(" + OwedResult() + " & 0x80) != 0";
        else
            return "";
        return (code & 1) ? "(" + set + ")" : "!(" + set + ")";
    }
    static bool AddsPair(const Z80Instruction& insn) {
        return insn.group == Z80Group::Main && insn.flow == Z80Flow::Straight &&
               quillmar::Z80MainOps[insn.op].kind == quillmar::Z80MainKind::AddPair;
    }
    void PayFlags() {
        if (owedFlags_ >= 0) Line(OwedFlags());
        owedFlags_ = -1;
    }
    // Makes the owed flags unless h.f holds all of these.
    void PayFlagsUnlessHeld(uint8_t flags) {
        if ((FlagsHeld() & flags) != flags) PayFlags();
    }
    // The owed flags are made again before anything can read them or leave,
    // from the start of the block at this address: what h.f does not hold
    // written by an instruction that reads no flag.
    bool FlagsDeadAt(uint16_t start) const {
        for (uint16_t a : division_.blocks.at(start).instructions) {
            const Z80Instruction& insn = *decoder_.At(a);
            const quillmar::Z80FlagUse use = Z80FlagsOf(insn);
            if (insn.flow == Z80Flow::Straight && use.reads == 0 && uint8_t(use.sets | FlagsHeld()) == 0xFF)
                return true;
            if (!Z80LeavesFlags(insn)) return false;
        }
        return false;
    }

    void PayR() {
        if (owedR_ != 0) Line("h.r = uint8_t(h.r + " + std::to_string(owedR_) + ");");
        owedR_ = 0;
    }
    void PayCycles() {
        if (owedCycles_ != 0) Line(Cycles(owedCycles_));
        owedCycles_ = 0;
    }
    void PayAll() {
        PayR();
        PayCycles();
    }
    void Ahead(uint32_t t) {
        if (aheadSet_ != int64_t(t)) Line("h.ahead = " + std::to_string(t) + ";");
        aheadSet_ = t;
    }
    void Labelled(const std::string& label) {
        out_ += label;
        aheadSet_ = -1;
    }
    // An effect that can reach the bus's calls (memory, stack, block moves).
    static bool ReachesBus(const std::string& effect) {
        for (const char* call : {"h.Read", "h.Write", "h.Push", "h.Pop", "h.BlockTransfer"})
            if (effect.find(call) != std::string::npos) return true;
        return false;
    }

    void Line(const std::string& text) { out_ += "    " + text + "\n"; }

    bool Mine(uint16_t address) const {
        auto found = division_.blocks.find(address);
        return found != division_.blocks.end() && found->second.owner == frame_.owner;
    }

    // Control goes to an address: on at a block of this routine, else back
    // to whoever called, with the PC set. The target's deadline test is made
    // here, on each way in, so what each way leaves in the held registers
    // needs to be complete only where the routine stops.
    //
    // A block that begins with DJNZ runs its DJNZ here, where flags are
    // owed: going back round the loop they stay owed, and F is made only
    // where the loop ends (at n_, after the DJNZ in the block itself).
    std::string Transfer(uint16_t target, bool runDjnz = true) const {
        const std::string owed = OwedFlags();
        if (!Mine(target)) return Leave(Num(target), owed);
        if (owed.empty()) return "{ " + DeadlineTest(target) + " goto " + Label("t_", target) + "; }";
        const std::string stop = "if (h.cycles >= h.deadline) " + Leave(Num(target), owed) + " ";
        if (const Z80Instruction* djnz = runDjnz ? LeadingDjnz(target) : nullptr) {
            return "{ " + stop + Refresh(*djnz) + " if (h.DecrementB() != 0) { " + Cycles(djnz->cyclesTaken) + " " +
                   Transfer(djnz->target, false) + " } " + Cycles(djnz->cycles) + " " + owed + "goto " +
                   Label("n_", target) + "; }";
        }
        return "{ " + stop + (FlagsDeadAt(target) ? "" : owed) + "goto " + Label("t_", target) + "; }";
    }
    // The block's first instruction when it is a DJNZ.
    const Z80Instruction* LeadingDjnz(uint16_t start) const {
        const Z80Instruction* first = decoder_.At(division_.blocks.at(start).instructions.front());
        return first->flow == Z80Flow::Branch && first->condition == 8 ? first : nullptr;
    }

    static std::string Refresh(const Z80Instruction& insn) {
        return "h.r = uint8_t(h.r + " + std::to_string(insn.refreshes) + ");";
    }
    static std::string Cycles(uint32_t t) { return "h.cycles += " + std::to_string(t) + ";"; }
    // Leaves the routine at pc, the held registers stored back.
    // Out of the routine at pc, after `before` (the owed flags, where F is owed).
    static std::string Leave(const std::string& pc, const std::string& before = "") {
        return "{ " + before + "z.pc = " + pc + "; h.Store(); return; }";
    }
    // A return: the stack is read as the instruction begins, then its time.
    // In a copy, a return to its call's next instruction goes on there.
    std::string PopAndLeave(uint32_t t) const {
        if (frame_.prefix.empty() || frame_.backLabel.empty())
            return "{ z.pc = h.Pop(); " + Cycles(t) + " h.Store(); return; }";
        return "{ const uint16_t back = h.Pop(); " + Cycles(t) + " if (back == " + Num(frame_.back) + ") goto " +
               frame_.backLabel + "; z.pc = back; h.Store(); return; }";
    }
    static std::string DeadlineTest(uint16_t at) { return "if (h.cycles >= h.deadline) " + Leave(Num(at)); }

    void Block(const Z80Block& block) {
        owedFlags_ = -1;  // every way in brings F whole, or F is dead here
        // A copy's blocks are reached only from its call and from each other.
        Labelled(Label("b_", block.start) + (frame_.prefix.empty() ? ":\n" : ": __attribute__((unused));\n"));
        Line(DeadlineTest(block.start));
        Labelled(Label("t_", block.start) + ": __attribute__((unused));\n");
        const Z80Instruction* last = nullptr;
        for (uint16_t a : block.instructions) {
            last = decoder_.At(a);
            Line("// " + DescribeZ80(*last));
            Instruction(*last);
            if (a == block.start && LeadingDjnz(block.start))
                Labelled(Label("n_", block.start) + ": __attribute__((unused));\n");
        }
        PayAll();
        const Z80Flow flow = last->flow;
        if (flow != Z80Flow::Jump && flow != Z80Flow::Return && flow != Z80Flow::Computed &&
            flow != Z80Flow::EnableInts) {
            Line(Transfer(block.end));
        }
    }

    // CALL: push, time, PC; then the callee printed in place when it is
    // small and not already being printed around this call, else a direct
    // call of the routine that owns the target while the nesting allows, and
    // on at the return address only when the callee came back there.
    std::string Call(const Z80Instruction& insn, uint32_t cycles) {
        const uint16_t back = uint16_t(insn.address + insn.length);
        std::string text = "h.Push(" + Num(back) + "); " + Cycles(cycles);
        auto callee = division_.blocks.find(insn.target);
        if (callee == division_.blocks.end())
            return text + " z.pc = " + Num(insn.target) +
                   "; h.Store(); return;";  // no block there: the run loop goes on
        if (const Copy* copy = CopyOf(callee->second.owner, back))
            return text + " goto " + copy->prefix + "b_" + Hex4(insn.target) + ";";
        text += " z.pc = " + Num(insn.target) + "; h.Store(); if (z.depth >= " + std::to_string(kCallDepthLimit) +
                ") return; ++z.depth; " + Z80RoutineName(callee->second.owner) +
                "(z); --z.depth; if (z.pc != " + Num(back) + ") return;";
        return text + (Mine(back) ? " h.Load(); goto " + Label("b_", back) + ";" : " return;");
    }
    // A new copy of the routine at owner for a call returning to back, or
    // null where it is printed around this call already, too deep or too big.
    const Copy* CopyOf(uint16_t owner, uint16_t back) {
        std::vector<uint16_t> chain = frame_.chain;
        chain.push_back(frame_.owner);
        for (uint16_t outer : chain)
            if (outer == owner) return nullptr;
        const uint32_t size = Size(RoutineAt(owner));
        if (chain.size() > kCopyDepth || size > kCopyLimit || copied_ + size > kCopyBudget) return nullptr;
        copied_ += size;
        copies_.push_back({"c" + std::to_string(copies_.size() + 1) + "_", owner, back,
                           Mine(back) ? Label("b_", back) : std::string(), chain});
        return &copies_.back();
    }

    void Instruction(const Z80Instruction& insn) {
        index_[insn.index] = true;
        if (insn.flow == Z80Flow::Straight) {
            // R and T-states added later, together with the next ones'.
            owedR_ += insn.refreshes;
            const std::string operand = Z80ComparedOperand(insn);
            const quillmar::Z80MainOp& op = quillmar::Z80MainOps[insn.op];
            const quillmar::Z80MainKind kind = insn.group == Z80Group::Main ? op.kind : quillmar::Z80MainKind::Nop;
            using K = quillmar::Z80MainKind;
            std::string effect;
            int owed;
            if (AddsPair(insn)) {
                // The sum now, the flags when something reads them; S, Z and
                // P/V stay as F has them, so an owed 8-bit result is made first.
                PayFlagsUnlessHeld(kSzpv);
                Line("pt = h.GetPair(2, " + std::to_string(insn.index) + "); po = h.GetPair(" + std::to_string(op.p) +
                     ", " + std::to_string(insn.index) + "); h.SetPair(2, " + std::to_string(insn.index) +
                     ", uint16_t(pt + po));");
                owedFlags_ = kOwedAdd16;
                owedCycles_ += insn.cycles;
                return;
            }
            if (!operand.empty()) {
                // ADD, SUB, CP, AND, XOR or OR: the result now, the flags when something reads them.
                static const char* const kResult[8] = {
                    "uint8_t(pa + pv)", "", "uint8_t(pa - pv)", "", "uint8_t(pa & pv)", "uint8_t(pa ^ pv)",
                    "uint8_t(pa | pv)", ""};
                effect = "pv = " + operand + "; pa = h.Reg(7);" +
                         (op.y == 7 ? std::string() : std::string(" h.Reg(7) = ") + kResult[op.y] + ";");
                owed = op.y;
            } else if (kind == K::IncRegister || kind == K::DecRegister || kind == K::IncMemory ||
                       kind == K::DecMemory) {
                // The value before in pa; C stays as h.f has it. The rest of
                // F it writes, so of owed flags only C is made.
                if (!(FlagsHeld() & quillmar::kFlagC)) Line("h.f = uint8_t((h.f & 0xFE) | " + OwedCarry() + ");");
                owedFlags_ = -1;
                const bool inc = kind == K::IncRegister || kind == K::IncMemory;
                const std::string next = inc ? "uint8_t(pa + 1)" : "uint8_t(pa - 1)";
                if (kind == K::IncRegister || kind == K::DecRegister)
                    effect = "pa = " + Z80Register(op.y, insn.index) + "; " + Z80SetRegister(op.y, insn.index, next);
                else
                    effect = "{ const uint16_t a = " + Z80MemoryAddress(insn) + "; pa = h.Read8(a); h.Write8(a, " +
                             next + "); }";
                owed = inc ? kOwedInc : kOwedDec;
            } else if (kind == K::RotateA) {
                // A before in pa, the carry in (RLA, RRA) in pv; S, Z and P/V
                // stay as h.f has them.
                PayFlagsUnlessHeld(kSzpv);
                static const char* const kRotated[4] = {"uint8_t(pa << 1 | pa >> 7)", "uint8_t(pa >> 1 | pa << 7)",
                                                        "uint8_t(pa << 1 | pv)", "uint8_t(pa >> 1 | pv << 7)"};
                effect = "pv = " + (op.y >= 2 ? OwedCarry() : std::string("0")) +
                         "; pa = h.Reg(7); h.Reg(7) = " + kRotated[op.y] + ";";
                owed = kOwedRotateA + op.y;
            } else {
                effect = Z80Effect(insn);
                if (!Z80LeavesFlags(insn) && !Z80SetsEveryFlag(insn)) PayFlags();
                owed = Z80SetsEveryFlag(insn) ? -1 : owedFlags_;
            }
            if (ReachesBus(effect)) Ahead(owedCycles_);
            if (!effect.empty()) Line(effect);
            owedFlags_ = owed;
            owedCycles_ += insn.cycles;
            return;
        }
        // A condition on the owed flags is read from their operands where it
        // can be; DJNZ and the jumps read no flag, and a way out makes F
        // whole on its own.
        const bool conditional = insn.flow == Z80Flow::Branch && insn.condition >= 0 && insn.condition < 8;
        const std::string owedTest = conditional ? OwedCondition(insn.condition) : "";
        if (owedTest.empty() && insn.flow != Z80Flow::Jump && !(insn.flow == Z80Flow::Branch && insn.condition == 8))
            PayFlags();
        PayAll();
        // Calls push and returns pop: nothing is owed now.
        if (insn.flow == Z80Flow::Call || insn.flow == Z80Flow::CondCall || insn.flow == Z80Flow::Return ||
            insn.flow == Z80Flow::CondReturn)
            Ahead(0);
        if (insn.flow == Z80Flow::Repeat) {
            // Passes in place up to the deadline, each an instruction with its
            // R count; one through the bus, then the deadline test, where
            // bytes lie outside published pages.
            const std::string label = Label("l_", insn.address);
            Labelled(label + ":\n");
            Ahead(0);  // a pass may go through the bus
            Line("{ const Z80Passes run = h.BlockTransferPasses(" + std::to_string(quillmar::Z80EdOps[insn.op].step) +
                 ", true, h.cycles, h.deadline);");
            Line("  h.r = uint8_t(h.r + " + std::to_string(insn.refreshes) + " * run.passes); h.cycles += run.cycles;");
            Line("  if (run.again) { " + DeadlineTest(insn.address) + " goto " + label + "; } }");
            return;
        }
        Line(Refresh(insn));
        const uint16_t next = uint16_t(insn.address + insn.length);
        switch (insn.flow) {
            case Z80Flow::Straight: return;  // above
            case Z80Flow::Jump:
                Line(Cycles(insn.cycles));
                Line(Transfer(insn.target));
                return;
            case Z80Flow::Branch: {
                const std::string test = insn.condition == 8 ? "h.DecrementB() != 0"  // DJNZ: B, no flags
                                         : !owedTest.empty() ? owedTest
                                                             : Z80Condition(insn.condition);
                Line("if (" + test + ") { " + Cycles(insn.cyclesTaken) + " " + Transfer(insn.target) + " }");
                Line(Cycles(insn.cycles));
                return;
            }
            case Z80Flow::Call: Line(Call(insn, insn.cycles)); return;
            case Z80Flow::CondCall:
                Line("if (" + Z80Condition(insn.condition) + ") { " + Call(insn, insn.cyclesTaken) + " }");
                Line(Cycles(insn.cycles));
                return;
            case Z80Flow::Return: Line(PopAndLeave(insn.cycles)); return;
            case Z80Flow::CondReturn:
                Line("if (" + Z80Condition(insn.condition) + ") " + PopAndLeave(insn.cyclesTaken));
                Line(Cycles(insn.cycles));
                return;
            case Z80Flow::Computed:
                Line(Cycles(insn.cycles) + " " + Leave("h.GetPair(2, " + std::to_string(insn.index) + ")"));
                return;
            case Z80Flow::EnableInts:
                // The next instruction runs in the interpreter before any interrupt.
                Line("z.iff1 = z.iff2 = 1; z.eiDelay = 1; " + Cycles(insn.cycles) + " " + Leave(Num(next)));
                return;
            case Z80Flow::Repeat: return;
        }
    }
};

}  // namespace

std::string Z80RoutineName(uint16_t entry) { return "SoundRoutine" + Hex4(entry); }

std::string EmitZ80Routine(const Z80Routine& routine, const Z80Division& division, Z80Decoder& decoder) {
    return RoutineWriter(routine, division, decoder).Write();
}

}  // namespace pellast
