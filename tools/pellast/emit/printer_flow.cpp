// The printer's flags, charges and control: the text of flag updates, cycle
// charges, branches, calls and exits in generated code.
#include "tools/pellast/emit/emitter.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

using quillmar::SizeIndex;

namespace {

// How deep routines nest natively below the one the run loop called.
constexpr uint32_t kMaxCallDepth = 64;

// Indexed by the kind number, so the order must be that of the quillmar constants; Shift and
// ShiftBy both paste these names into their text.
const char* const kShiftKinds[4] = {"quillmar::ShiftArithmetic", "quillmar::ShiftLogical",
                                    "quillmar::ShiftRotateExtend", "quillmar::ShiftRotate"};

std::string HostType(SizeIndex size) {
    return size == quillmar::SizeByte ? "uint8_t" : size == quillmar::SizeWord ? "uint16_t" : "uint32_t";
}

std::string SizeName(SizeIndex size) {
    return size == quillmar::SizeByte   ? "quillmar::SizeByte"
           : size == quillmar::SizeWord ? "quillmar::SizeWord"
                                        : "quillmar::SizeLong";
}

// A flag helper of core/m68k/translated_flags.h at the size for the live flags.
std::string FlagTemplate(const char* helper, SizeIndex size, uint8_t live) {
    // SubWithFlags at word size with live 5 gives SubWithFlags<uint16_t, 5u>. The text must end in
    // its '>', since Compare inserts one more template argument right before it.
    return std::string(helper) + "<" + HostType(size) + ", " + std::to_string(live) + "u>";
}

// Takes a single flag bit. A mask of several bits matches no case and comes out as X, so callers
// go flag by flag.
const char* FlagName(uint8_t flag) {
    switch (flag) {
        case 1: return "c.flagC";
        case 2: return "c.flagV";
        case 4: return "c.flagZ";
        case 8: return "c.flagN";
        default: return "c.flagX";
    }
}

}  // namespace

void Emitter::Begin() {
    const FlagUse use = FlagUseOf(*p_.insn);
    w_.Settle(use.sets, use.reads, IsBranchKind(p_.insn->kind));
}

// N and Z of a result at the size into the carriers (flag_liveness.h): the
// sign at bit 31 of lazyN, zero or not in lazyZ.
void Emitter::Carry(const Value& v, SizeIndex size, uint8_t live) {
    const uint8_t carried = p_.flagsCarried & live;
    if (carried == 0) return;
    carried_ = true;
    // Z needs the value cut to its size: a byte result of 0x100 is zero, but the bits above would
    // make lazyZ nonzero.
    const std::string bits = Wrap(AtSize(v, size));
    if (carried & FlagZ) Line("c.lazyZ = " + bits + ";");
    if (carried & FlagN) {
        // The shift puts a narrow result's sign at bit 31 and pushes higher bits out, so the
        // unmasked value will do: a byte moves by 32 - 8 = 24 and 0x80 becomes 0x80000000; a word
        // moves by 16.
        Line(size == quillmar::SizeLong
                 ? "c.lazyN = " + bits + ";"
                 : "c.lazyN = " + Wrap(v) + " << " + std::to_string(32 - 8 * quillmar::SizeBytes[size]) + ";");
    }
}

// The flags computed now: those carried that nothing reads wait for the exit.
uint8_t Emitter::ComputedNow(uint8_t live) const { return uint8_t(live & ~p_.flagsOnlyCarried); }

// Prints the helper call, with the flags to compute now as a template argument, and names the
// result r for the carriers and the caller, so the helper runs once. kHelpers is indexed by
// ArithOp and must keep its order.
Value Emitter::Arith(ArithOp op, const Value& dst, const Value& src, SizeIndex size, uint8_t live) {
    static const char* const kHelpers[4] = {"AddWithFlags", "SubWithFlags", "AddExtendedWithFlags",
                                            "SubExtendedWithFlags"};
    const uint8_t now = ComputedNow(live);
    Value r;
    r.text_ = FlagTemplate(kHelpers[int(op)], size, now) + "(c, " + dst.text_ + ", " + src.text_ + ")";
    r = Let("r", r);
    const bool extended = op == ArithOp::AddExtended || op == ArithOp::SubExtended;
    if (!extended || (p_.flagsCarried & live & FlagZ) == 0) {
        Carry(r, size, live);
        return r;
    }
    // The extended forms only clear Z: a zero result keeps Z as it stood in
    // the flag byte (exact there, since they read it), unless computed now.
    Carry(r, size, uint8_t(live & ~FlagZ));
    // Set here because Carry returns early, without setting it, when Z was the one flag carried.
    carried_ = true;
    // A zero lazyZ means Z is set. Where the helper has updated flagZ, its inverse is enough.
    // Otherwise the old flag is folded in: a zero result gives 0 | 0 when flagZ was 1, so Z stays
    // set, and 1 when it was 0, so Z stays clear.
    Line((now & FlagZ) ? std::string("c.lazyZ = c.flagZ ^ 1u;")
                       : "c.lazyZ = (c.flagZ ^ 1u) | " + Wrap(AtSize(r, size)) + ";");
    return r;
}

void Emitter::AddPair(uint32_t lo, uint32_t loSource, uint32_t hi, uint32_t hiSource, uint8_t live) {
    const std::string pair = w_.Temp("pair");
    const bool doubles = lo == loSource && hi == hiSource;
    Line("const quillmar::AddPair " + pair + " = AddPairWithFlags<" + std::to_string(ComputedNow(live)) + "u" +
         (doubles ? ", true" : "") + ">(c, " + D(lo).text_ + ", " + D(loSource).text_ + ", " + D(hi).text_ + ", " +
         D(hiSource).text_ + ");");
    // Both results wait in the pair until the helper has read all four registers, so a register
    // that is source and destination is read before it changes.
    Line(D(lo).text_ + " = " + pair + ".lo;");
    Line(D(hi).text_ + " = " + pair + ".hi;");
    const uint8_t carried = p_.flagsCarried & live;
    if (carried == 0) return;
    carried_ = true;
    if (carried & FlagZ) Line("c.lazyZ = " + pair + ".lo | " + pair + ".hi;");
    if (carried & FlagN) Line("c.lazyN = " + pair + ".hi;");
}

// C and V that only the deadline exits printed with it show are made there,
// from the operands where they are registers or constants.
void Emitter::Compare(const Value& dst, const Value& src, SizeIndex size, uint8_t live) {
    live &= kFlagsNZVC;
    uint8_t now = ComputedNow(live);
    // Owed text is printed at a later place and names its operands again there. Lasting is empty
    // for an operand that is neither a constant nor tied to a register, and one such operand makes
    // C and V be computed now.
    const std::string d = Lasting(dst), s = Lasting(src);
    if (!d.empty() && !s.empty()) {
        for (uint8_t flag : {FlagC, FlagV}) {
            if (!(now & p_.flagsOwed & flag)) continue;
            std::string made = FlagTemplate("SubWithFlags", size, flag);
            // Goes in before the closing '>': SubWithFlags<uint16_t, 1u> becomes
            // SubWithFlags<uint16_t, 1u, false>, the form also used below where the result is not
            // kept.
            made.insert(made.size() - 1, ", false");
            w_.Owe(flag, made + "(c, " + d + ", " + s + ");", true);
            now = uint8_t(now & ~flag);
        }
    }
    const bool kept = (p_.flagsCarried & live) != 0;  // the result goes to the carriers
    std::string compare = FlagTemplate("SubWithFlags", size, now);
    if (!kept) compare.insert(compare.size() - 1, ", false");
    compare += "(c, " + dst.text_ + ", " + src.text_ + ")";
    if (!kept) {
        if (now != 0) Line(compare + ";");
        return;
    }
    Value r;
    r.text_ = compare;
    Carry(Let("r", r), size, live);
}

void Emitter::LogicFlags(const Value& v, SizeIndex size, uint8_t live) {
    live &= kFlagsNZVC;  // X is kept
    Carry(v, size, live);
    live = ComputedNow(live);
    for (uint8_t flag : {FlagC, FlagV}) {
        // C and V are zero after any logic operation, so the owed text names no operand and needs
        // no test with Lasting.
        if (!(live & p_.flagsOwedConstant & flag)) continue;
        w_.Owe(flag, std::string(FlagName(flag)) + " = 0;", false);
        live = uint8_t(live & ~flag);
    }
    if (live == 0) return;
    if (!v.constant_) {
        Line(FlagTemplate("LogicFlagsOf", size, live) + "(c, " + v.text_ + ");");
        return;
    }
    // A constant's flags are known while printing: word 0x8000 with all four live prints C 0, V 0,
    // Z 0 and N 1 as plain assignments.
    const uint32_t k = v.k_ & quillmar::SizeMask[size];
    std::string line;
    if (live & FlagC) line += "c.flagC = 0; ";
    if (live & FlagV) line += "c.flagV = 0; ";
    if (live & FlagZ) line += std::string("c.flagZ = ") + (k == 0 ? "1" : "0") + "; ";
    if (live & FlagN) line += std::string("c.flagN = ") + ((k & quillmar::SizeSign[size]) ? "1" : "0") + "; ";
    line.pop_back();
    Line(line);
}

Value Emitter::Shift(uint32_t kind, bool left, const Value& v, uint32_t count, SizeIndex size, uint8_t live) {
    // Rotation through X goes to the context's general shift, which takes no live mask. The other
    // kinds take count and live flags as template arguments, so both must be known while printing.
    if (kind == quillmar::ShiftRotateExtend) return ShiftBy(kind, left, v, Constant(count), size);
    Value r;
    r.text_ = std::string("ShiftWithFlags<") + HostType(size) + ", " + kShiftKinds[kind] + ", " +
              (left ? "true" : "false") + ", " + std::to_string(count) + "u, " + std::to_string(live) + "u>(c, " +
              v.text_ + ")";
    return Let("r", r);
}

// The context's own bit-by-bit shift: every flag, X included.
Value Emitter::ShiftBy(uint32_t kind, bool left, const Value& v, const Value& count, SizeIndex size) {
    Value r;
    r.text_ = std::string("c.ShiftFlags(") + kShiftKinds[kind] + ", " + (left ? "true" : "false") + ", " + v.text_ +
              ", " + count.text_ + ", " + SizeName(size) + ")";
    return Let("r", r);
}

void Emitter::SetFlag(uint8_t flag, const Cond& c) { Line(std::string(FlagName(flag)) + " = " + c.text_ + ";"); }

void Emitter::SetFlagsTo(uint8_t flags, bool set) {
    std::string line;
    for (uint8_t flag : {FlagN, FlagZ, FlagV, FlagC, FlagX}) {
        if (flags & flag) line += std::string(FlagName(flag)) + (set ? " = 1; " : " = 0; ");
    }
    if (line.empty()) return;
    line.pop_back();
    Line(line);
}

void Emitter::SetConditionCodes(const Value& v) {
    // Only the low five bits come from the value, and the upper byte stays: 0xFFFF over a status
    // of 0x2000 gives 0x201F.
    Line("c.SetSR(uint16_t((c.StatusRegister() & 0xFF00u) | (" + Wrap(v) + " & 0x1Fu)));");
}

void Emitter::SetStatusRegister(const Value& v) {
    Line("c.SetSR(uint16_t(" + Wrap(v) + " & " + Writer::Hex(quillmar::kSrImplemented) + "));");
}

void Emitter::ReturnFromException() { Line("c.ReturnFromException();"); }

// In 64 bits for DIVS: 0x80000000 / -1 must not overflow the host.
void Emitter::Divide(bool isSigned, uint32_t reg, const Value& divisor) {
    // The text has no zero test, so a zero divisor must be dealt with before it. The unsigned form
    // pastes the divisor as it stands: it must already be cut to 16 bits and need no parentheses.
    // The names q and rem are fixed, so two of these texts need separate scopes.
    const std::string d = D(reg).text_;
    const std::string s = divisor.text_;
    Line("c.flagC = 0;");
    if (isSigned) {
        Line("const int64_t q = int64_t(int32_t(" + d + ")) / int64_t(int16_t(" + s + "));");
        Line("const int64_t rem = int64_t(int32_t(" + d + ")) % int64_t(int16_t(" + s + "));");
        // The quotient must fit 16 signed bits. 0x80000000 / -1 gives 2147483648 here and takes
        // this overflow path, which leaves the register as it was.
        w_.Open("if (q < -32768 || q > 32767)");
    } else {
        Line("const uint32_t q = " + d + " / " + s + ";");
        Line("const uint32_t rem = " + d + " % " + s + ";");
        w_.Open("if (q > 0xFFFFu)");
    }
    Line("c.flagV = 1; c.flagN = 1; c.flagZ = 0;");
    w_.Else();
    // Remainder in the upper word, quotient in the lower: unsigned 100007 / 10 gives 0x00072710,
    // signed -7 / 2 gives -3 and -1, so 0xFFFFFFFD.
    Line(d + " = ((uint32_t(rem) & 0xFFFFu) << 16) | (uint32_t(q) & 0xFFFFu);");
    Line("c.flagN = (uint32_t(q) >> 15) & 1; c.flagZ = q == 0; c.flagV = 0;");
    w_.Close();
}

void Emitter::ChargeSteps(uint32_t perStep, const Value& steps) {
    // A constant step count makes the charge one number while printing (2 a step for 3 steps is
    // 6); otherwise the multiplication is left to run time.
    if (steps.constant_) {
        w_.Complete(perStep * steps.k_);
        return;
    }
    Line("c.cycles += " + std::to_string(perStep) + "u * " + Wrap(steps) + ";");
}

void Emitter::ChargeEither(const Cond& c, uint32_t ifTrue, uint32_t ifFalse) {
    Line("c.cycles += " + Wrap(c) + " ? " + std::to_string(ifTrue) + " : " + std::to_string(ifFalse) + ";");
}

void Emitter::ChargeWaitIf(const Cond& c) { Line("if (" + c.text_ + ") c.cycles += c.waitStates;"); }

void Emitter::If(const Cond& c) { w_.Open("if (" + c.text_ + ")"); }
void Emitter::IfLikely(const Cond& c) { w_.Open("if (" + c.text_ + ") [[likely]]"); }
void Emitter::Else() { w_.Else(); }
void Emitter::EndIf() { w_.Close(); }

void Emitter::SetPc(const Value& pc) { Line("c.pc = " + pc.text_ + ";"); }

void Emitter::Leave(const Value& pc) {
    SetPc(pc);
    Return();
}

void Emitter::Return() { Line("return;"); }

void Emitter::ReturnTo(const Value& pc) {
    SetPc(pc);
    // In a routine printed inside its caller, the address returned to is compared at run time with
    // the expected one. A match jumps within the caller's text; a mismatch goes on to the entries
    // run in place, then to a plain return.
    if (const InlinedCall* call = w_.Inlined(); call != nullptr && call->back.stays) {
        Line("if (c.pc == " + Writer::Hex(call->returnAddress) + ") goto " + w_.CallerLabel(call->back.target) + ";");
    }
    RunInPlace(p_.inlined);
    Return();
}

void Emitter::RunInPlace(const std::vector<uint32_t>& entries) {
    // One test per entry, falling through when none matches: c.pc must be set before this text and
    // an exit must follow it.
    for (uint32_t entry : entries) {
        Line("if (c.pc == " + Writer::Hex(entry) + ") goto " + w_.InlinedEntry(Insn().address, entry) + ";");
    }
}

void Emitter::Exception(uint32_t vector, uint32_t returnAddress) {
    Line("c.Exception(" + std::to_string(vector) + ", " + Writer::Hex(returnAddress) + ", -1);");
}

// The pending charges of the path so far (not cleared: the other branch goes
// on with them), the exception with the next instruction as return address,
// the instruction's time, and the wait of a one-word instruction that left
// the sequential path; then the routine returns with the PC at the handler.
void Emitter::ExceptionExit(uint32_t vector, uint32_t cycles) {
    const Instruction& insn = Insn();
    w_.ChargePendingOnThisPath();
    Exception(vector, insn.Next());
    Line("c.cycles += " + std::to_string(cycles) + ";");
    // Tested after the exception call, because that call is what moves c.pc off the sequential
    // path.
    if (insn.OneWord()) ChargeWaitIf(PcIsNot(insn.Next()));
    Return();
}

void Emitter::LeaveThroughRoutine(const Value& target, uint32_t returnAddress, const Exit* back) {
    // The lookup below reads c.pc, so it is set first. It also serves the fallback: with no
    // routine at the target, or 64 calls already nested, the last return leaves with c.pc at the
    // target.
    SetPc(target);
    const std::string routine = w_.Temp("routine");
    w_.Open("if (const TranslatedRoutine " + routine + " = NativeRoutineAt(c, c.pc); " + routine +
            " != nullptr && c.callDepth < " + std::to_string(kMaxCallDepth) + "u)");
    Line("++c.callDepth;");
    if (back != nullptr && back->stays) {
        Line("const bool cameBack = c.CallComingBackTo(" + routine + ", " + Writer::Hex(returnAddress) + ");");
        Line("--c.callDepth;");
        Line("if (!cameBack) return;");
        Goto(*back);
    } else {
        Line("c.CallThenLeave(" + routine + ");");
        Line("--c.callDepth;");
        Return();
    }
    w_.Close();
    Return();
}

void Emitter::CallNative(uint32_t callee, uint32_t returnAddress, const Exit& back) {
    // No PC is set here: at the depth limit the routine returns with c.pc as earlier text left it.
    // The test comes before the increment, so depth 63 is the last from which the call is made.
    Line("if (c.callDepth >= " + std::to_string(kMaxCallDepth) + "u) return;");
    Line("++c.callDepth;");
    Line("const bool cameBack = c.CallComingBackTo(" + Writer::RoutineName(callee) + ", " + Writer::Hex(returnAddress) +
         ");");
    Line("--c.callDepth;");
    Line("if (!cameBack) return;");
    Goto(back);
}

}  // namespace pellast
