#pragma once
// The typed emitter: what a family says an instruction does (read an operand,
// write one, compute flags, charge, branch if, call, leave), in values and
// operands the family cannot spell as C++. Its one printer (printer_*.cpp)
// is where the text of generated code is made; the routine frame's lines and
// the charges are the Writer's, which it prints through.
//
// A Value is an expression of generated code, a u32 unless said otherwise: a
// constant (folded here, so flags of a known value are constants), a register,
// a local or a combination of those. Values stay valid for the instruction
// being printed; an operand's register steps are printed when it is formed.
#include <cstdint>
#include <string>
#include <vector>

#include "core/m68k/m68k_context.h"
#include "tools/pellast/analyse.h"
#include "tools/pellast/emit/writer.h"

namespace pellast {

class Emitter;

class Value {
public:
    bool IsConstant() const { return constant_; }
    uint32_t Constant() const { return k_; }

private:
    friend class Emitter;
    std::string text_;
    bool atom_ = true;  // needs no parentheses as an operand
    bool constant_ = false;
    uint32_t k_ = 0;
    std::string register_;  // a register's bits it holds as read (the register's text), if any
};

// A condition of generated code (a bool expression).
class Cond {
private:
    friend class Emitter;
    std::string text_;
    bool atom_ = true;
};

// A decoded effective address. Data and program memory hold their address;
// an immediate its value.
struct Operand {
    quillmar::OperandKind kind = quillmar::DataRegister;
    uint32_t reg = 0;    // DataRegister, AddressRegister
    Value address;       // DataMemory, ProgramMemory
    uint32_t value = 0;  // Immediate
    bool stack = false;  // the stack traffic of calls, returns and frames
};

enum class BinaryOp : uint8_t { And, Or, Xor, Add, Sub, Shl, Shr, Mul };
enum class ArithOp : uint8_t { Add, Sub, AddExtended, SubExtended };

class Emitter {
public:
    Emitter(Writer& w, const PlannedInstruction& p) : w_(w), p_(p) { Begin(); }

    // Values.
    static Value Constant(uint32_t k);
    static Value D(uint32_t n);
    static Value A(uint32_t n);
    static Value Register(uint32_t n);  // 0-7 D0-D7, 8-15 A0-A7
    static Value Combine(BinaryOp op, const Value& a, const Value& b);
    static Value Not(const Value& v);
    static Value AtSize(const Value& v, quillmar::SizeIndex size);              // the size's low bits
    static Value OnAddressBus(const Value& v);                                  // the 24 bits the board decodes
    static Value SignExtend(const Value& v, quillmar::SizeIndex from);          // to 32 bits
    static Value MultiplyWords(bool isSigned, const Value& a, const Value& b);  // 16 x 16 -> 32
    static Value PopCount16(const Value& v);
    static Value Select(const Cond& c, const Value& ifTrue, const Value& ifFalse);
    static Value StatusRegister();
    static Value OtherStackPointer();
    static Value Bcd(bool add, const Value& src, const Value& dst);  // ABCD/SBCD of bytes, X and Z as they stand
    // A local holding the value (a constant stays a constant).
    Value Let(const char* stem, const Value& v);

    // Conditions.
    static Cond Holds(uint32_t code);  // of a Bcc, DBcc or Scc on the flags
    static Cond IsZero(const Value& v);
    static Cond Differs(const Value& a, const Value& b);
    static Cond PcIsNot(uint32_t address);
    static Cond Negative(const Value& v);                           // as a signed 32-bit value
    static Cond OutsideSigned(const Value& v, const Value& bound);  // below 0 or above bound, signed
    static Cond Both(const Cond& a, const Cond& b);
    // Whether the deadline is still ahead once a path that leaves here has
    // added the pending charges and its own (as ChargeLeaving would).
    Cond DeadlineAheadLeaving(uint32_t cycles, uint32_t words = 0) const;

    // Operands.
    Operand Ea(const Instruction& insn, uint32_t mode, uint32_t reg, quillmar::SizeIndex size, int& ext);
    static Operand DataRegister(uint32_t n);
    static Operand RegisterOperand(uint32_t n);  // 0-15 as Register()
    static Operand Memory(const Value& address);
    static Operand StackTop();  // at A7
    // The operand's value at the size (a register's low bits, a local holding a
    // memory read, an immediate's constant).
    Value Read(const Operand& op, quillmar::SizeIndex size);
    // A register keeps its bits above the size; an address register is written whole.
    void Write(const Operand& op, quillmar::SizeIndex size, const Value& v);
    void SetA(uint32_t n, const Value& v);
    void AddToA(uint32_t n, const Value& v);
    void SubFromA(uint32_t n, const Value& v);
    void SetOtherStackPointer(const Value& v);

    // Flags (live: C V Z N X from bit 0). Each computes only the flags in live.
    Value Arith(ArithOp op, const Value& dst, const Value& src, quillmar::SizeIndex size, uint8_t live);
    // ADD.L Dlo,Dlo' then ADDX.L Dhi,Dhi' (Dlo' the ADD's source, Dhi' the
    // ADDX's) as one 64-bit add, live the ADDX's flags.
    void AddPair(uint32_t lo, uint32_t loSource, uint32_t hi, uint32_t hiSource, uint8_t live);
    void Compare(const Value& dst, const Value& src, quillmar::SizeIndex size, uint8_t live);  // X untouched
    void LogicFlags(const Value& v, quillmar::SizeIndex size, uint8_t live);                   // N Z of v, V = C = 0
    // A shift or rotate (kind as quillmar::ShiftKind) by a constant count or by a count at run time.
    Value Shift(uint32_t kind, bool left, const Value& v, uint32_t count, quillmar::SizeIndex size, uint8_t live);
    Value ShiftBy(uint32_t kind, bool left, const Value& v, const Value& count, quillmar::SizeIndex size);
    void SetFlag(uint8_t flag, const Cond& c);
    void SetFlagsTo(uint8_t flags, bool set);
    void SetConditionCodes(const Value& v);  // the low byte of SR
    void SetStatusRegister(const Value& v);
    void ReturnFromException();
    // Dn / src as DIVU or DIVS: the quotient and remainder, or V on overflow.
    void Divide(bool isSigned, uint32_t reg, const Value& divisor);

    // Charges (writer.h's rule).
    void Words(uint32_t words) { w_.AddWords(words); }
    void Complete(uint32_t cycles) { w_.Complete(cycles); }
    void ControlPoint() { w_.ControlPoint(); }
    void ChargeNow(uint32_t cycles, uint32_t words = 0) { w_.ChargeNow(cycles, words); }
    void ChargeLeaving(uint32_t cycles, uint32_t words = 0) { w_.ChargeLeaving(cycles, words); }
    void ChargeSteps(uint32_t perStep, const Value& steps);
    void ChargeEither(const Cond& c, uint32_t ifTrue, uint32_t ifFalse);
    void ChargeWaitIf(const Cond& c);  // a program word's wait

    // Control.
    void If(const Cond& c);
    void IfLikely(const Cond& c);
    void Else();
    void EndIf();
    void Goto(const Exit& exit) { w_.Transfer(exit); }
    void GotoPastDeadline(const Exit& exit) { w_.TransferPastDeadline(exit); }
    void SetPc(const Value& pc);
    void Leave(const Value& pc);  // back to the run loop with the PC set
    // An RTS: leaves with the PC set; in a callee run in place at a computed
    // call, goes on in the caller instead where it returns to the address the
    // call pushed; where it returns to a routine run in place, runs its copy.
    void ReturnTo(const Value& pc);
    // With the PC at the target: runs the copy of the routine whose entry it
    // is, if any of these.
    void RunInPlace(const std::vector<uint32_t>& entries);
    void Return();
    // The exception with the return address; the PC at its handler.
    void Exception(uint32_t vector, uint32_t returnAddress);
    // Leaves through the instruction's exception from inside its code (see printer_flow.cpp).
    void ExceptionExit(uint32_t vector, uint32_t cycles);
    // A native call of the routine at callee; goes on at back when the PC came back to returnAddress.
    void CallNative(uint32_t callee, uint32_t returnAddress, const Exit& back);
    // Leaves with the PC at target; in a Native run where a routine starts
    // there, calls it directly first, going on at back (when given) if the PC
    // came back to returnAddress.
    void LeaveThroughRoutine(const Value& target, uint32_t returnAddress, const Exit* back);

    const PlannedInstruction& Planned() const { return p_; }
    const Instruction& Insn() const { return *p_.insn; }
    uint8_t Live() const { return p_.flagsLive; }
    // Whether the instruction's carried flags went to the carriers from its
    // result; if not, they are taken from the flag bytes after it.
    bool Carried() const { return carried_; }

private:
    void Begin();  // what the flags owed become as the instruction begins
    // The value as an expression that stays valid while its registers are
    // unchanged (a constant's or a register's), or "" if it has none.
    static std::string Lasting(const Value& v);
    void Carry(const Value& v, quillmar::SizeIndex size, uint8_t live);
    uint8_t ComputedNow(uint8_t live) const;
    static std::string Wrap(const Value& v);
    static std::string Wrap(const Cond& c);
    void Line(const std::string& text) { w_.Line(text); }

    Writer& w_;
    const PlannedInstruction& p_;
    bool carried_ = false;
};

}  // namespace pellast
