#include "tools/pellast/emit/emit_routine.h"

#include "tools/pellast/emit/register_use.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/emit/writer.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

void EmitStub(const PlannedRoutine& routine, Writer& w) {
    const std::string entry = Writer::Hex(routine.entry);
    w.Line("if (c.pc != " + entry + ") FailNoBlock(c, " + entry + ");");
    w.Line("if (c.cycles >= c.deadline) return;");
    w.Line("InterpretOne(&c, " + entry + ");");
}

// The carriers of N and Z (flag_liveness.h) from the flag bytes, and back.
std::string CarriersFromFlags(uint8_t carried) {
    std::string text;
    if (carried & FlagN) text += "c.lazyN = uint32_t(c.flagN) << 31; ";
    if (carried & FlagZ) text += "c.lazyZ = c.flagZ ^ 1u; ";
    return text;
}

// Labels no goto names: the starts of blocks of a copy run in place, whose
// ways in go past their deadline tests, and those past tests and copied DBccs
// that no way in uses.
void DropUnusedLabels(std::string& out) {
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        const bool label = line.size() > 1 && line[0] != ' ' && line.back() == ':';
        if (label && out.find("goto " + line.substr(0, line.size() - 1) + ";") == std::string::npos) {
            out.erase(at, end - at + 1);
        } else {
            at = end + 1;
        }
    }
}

void EmitBlock(const PlannedBlock& block, Writer& w, std::string& out) {
    w.Label(block.start);
    w.Line(Writer::DeadlineExit(block.start, block.carriedIn));
    out += w.RunLabel(block.start) + ":\n";
    w.ResetPending();
    const std::vector<PlannedInstruction>& instructions = block.instructions;
    for (size_t k = 0; k < instructions.size(); ++k) {
        const PlannedInstruction& first = instructions[k];
        const bool pair = k + 1 < instructions.size() && AddsIntoNext(first, instructions[k + 1]);
        if (pair) ++k;
        const PlannedInstruction& p = instructions[k];
        if (p.interpreted) {
            // A control point: the interpreted instruction's accesses see every
            // charge of the block before it, as in the interpreter.
            w.ControlPoint();
            w.Line("InterpretOne(&c, " + Writer::Hex(p.insn->address) + ");");
            w.Line("return;");
            return;
        }
        w.BeginInstruction();
        const size_t before = out.size();
        w.Open("");
        const size_t opened = out.size();
        Emitter e(w, p);
        if (pair)
            EmitAddPair(first, p, e);
        else
            FamilyFor(*p.insn)->emit(p, e);
        if (p.flagsCarried != 0 && !e.Carried()) {
            std::string carry = CarriersFromFlags(p.flagsCarried);
            carry.pop_back();
            w.Line(carry);
        }
        if (out.size() == opened) {
            out.resize(before);  // an instruction with nothing to print (NOP): only charges
            w.Unindent();
        } else {
            w.Close();
        }
        if (k == 0 && StartsWithCounter(block)) {
            // Where the ways into the block that ran their own copy go on.
            w.ControlPoint();
            out += w.AfterCounterLabel(block.start) + ":\n";
        }
    }
    if (block.fallsThrough) {
        w.ControlPoint();
        w.Transfer(block.fall);
    }
}

// A routine's copy run in place: entered with N and Z taken up from the flag
// bytes as its own routine's entry takes them; then the copies it runs.
void EmitInlined(const InlinedCall& call, Writer& w, std::string& out) {
    out += w.InlinedEntry(call.site, call.callee.entry) + ":\n";
    w.BeginInlined(call);
    for (const PlannedBlock& block : call.callee.blocks) {
        if (block.start == call.callee.entry) {
            w.Line(CarriersFromFlags(block.carriedIn) + "goto " + w.BlockLabel(block.start) + ";");
        }
    }
    for (const PlannedBlock& block : call.callee.blocks) EmitBlock(block, w, out);
    for (const InlinedCall& inner : call.callee.inlined) EmitInlined(inner, w, out);
    w.EndInlined();
}

// The flags the translated instructions of a routine set or read, and of
// every copy it runs in place, however deep.
void AddFlagsOf(const PlannedRoutine& routine, RegisterUse& use) {
    for (const PlannedBlock& block : routine.blocks) {
        for (const PlannedInstruction& p : block.instructions) {
            if (p.interpreted) continue;
            const quillmar::M68KInstruction& d = quillmar::Describe(p.insn->opcode);
            use.held |= FlagsHeld(uint8_t(d.flagsSet | d.flagsRead));
            use.written |= FlagsHeld(d.flagsSet);
        }
    }
    for (const InlinedCall& call : routine.inlined) AddFlagsOf(call.callee, use);
}

// The registers a routine names least stay in the context. The compiler keeps
// only a few in host registers; the rest of a copy would be stack slots loaded
// and stored at every entry, exit and call out of line. Five kept measured
// best on the synthetic set's busy load.
std::string WithColdRegistersInContext(const std::string& code) {
    constexpr uint32_t kKept = 5;
    uint32_t counts[16] = {};
    CountRegisterNames(code, counts);
    uint32_t named = 0;
    for (uint32_t n : counts) named += n != 0;
    uint32_t cold = 0;
    for (; named > kKept; --named) {
        int least = -1;
        for (int r = 0; r < 16; ++r) {
            if (counts[r] != 0 && !(cold >> r & 1) && (least < 0 || counts[r] < counts[least])) least = r;
        }
        cold |= 1u << least;
    }
    return cold == 0 ? code : NamedInContext(code, cold);
}

}  // namespace

void EmitCounterCopy(const PlannedInstruction& dbcc, Writer& w) {
    Emitter e(w, dbcc);
    FamilyFor(*dbcc.insn)->emit(dbcc, e);
}

std::string WithoutWaitsName(uint32_t entry) { return Writer::RoutineName(entry) + "NoWaits"; }

std::string EmitRoutine(const PlannedRoutine& routine, std::vector<std::string>* tags, bool* withoutWaits) {
    std::string out;
    Writer w(out);
    w.SetRoutine(routine);
    if (routine.stub) {
        EmitStub(routine, w);
    } else {
        w.Open("switch (c.pc)");
        for (const PlannedBlock& block : routine.blocks) {
            w.Line("case " + Writer::Hex(block.start) + ": " + CarriersFromFlags(block.carriedIn) + "goto " +
                   Writer::LabelName(block.start) + ";");
        }
        w.Line("default: FailNoBlock(c, " + Writer::Hex(routine.entry) + ");");
        w.Close();
        for (const PlannedBlock& block : routine.blocks) EmitBlock(block, w, out);
        for (const InlinedCall& call : routine.inlined) EmitInlined(call, w, out);
        DropUnusedLabels(out);
    }
    // The routine works on its own copy of the registers and flags it names
    // (routine_state.h), and of the flags its translated instructions set or
    // read through the helpers; the interpreted ones and every call out of
    // line find the others in the context.
    out = WithColdRegistersInContext(out);
    RegisterUse use = RegistersNamed(out);
    AddFlagsOf(routine, use);
    const std::string name = Writer::RoutineName(routine.entry);
    const std::string state = "    RoutineState c(context, " + Writer::Hex(use.held) + ", " + Writer::Hex(use.written);
    const bool twoCopies = out.find("c.waitStates") != std::string::npos;
    if (withoutWaits != nullptr) *withoutWaits = twoCopies;
    if (!twoCopies) {
        out = "void " + name + "(M68KContext& context) {\n" + state + ");\n" + out + "}\n\n";
    } else {
        // A routine that charges waits comes in two copies: the one for a board
        // without wait states charges constants and keeps no count of waits. The
        // tables name that copy too, so a run without waits enters it directly.
        const std::string plain = WithoutWaitsName(routine.entry);
        out = "template <bool kWaits>\n[[gnu::noinline]] static void " + name + "Of(M68KContext& context) {\n" + state +
              ", kWaits);\n" + out + "}\n\nvoid " + name +
              "(M68KContext& context) {\n    if (context.waitStates != 0) {\n        " + name +
              "Of<true>(context);\n    } else {\n        " + name + "Of<false>(context);\n    }\n}\n\nvoid " + plain +
              "(M68KContext& context) { " + name + "Of<false>(context); }\n\n";
    }
    if (tags != nullptr) {
        const uint8_t noted = w.AccessTags();
        if (noted & Writer::RamInline) tags->push_back("ram-inline");
        if (noted & Writer::RomRead) tags->push_back("rom-read");
        if (noted & Writer::BusRead) tags->push_back("busread");
        if (noted & Writer::BusWrite) tags->push_back("buswrite");
    }
    return out;
}

}  // namespace pellast
