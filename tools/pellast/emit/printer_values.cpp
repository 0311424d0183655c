// The printer's values, conditions and operands: the text of expressions and
// of operand reads and writes in generated code.
#include "tools/pellast/emit/emitter.h"

namespace pellast {

using quillmar::SizeIndex;

namespace {

// Below this the board's program ROM: a fixed address there is read from the image.
constexpr uint32_t kProgramEnd = 0x400000;

// For constants while printing: 0x8000 becomes 0xFFFF8000. SignExtend prints the run-time form.
uint32_t SignExtend16(uint32_t v) { return uint32_t(int32_t(int16_t(v))); }
uint32_t SignExtend8(uint32_t v) { return uint32_t(int32_t(int8_t(v))); }

std::string MaskText(SizeIndex size) { return Writer::Hex(quillmar::SizeMask[size]); }

// The 68000's data bus is 16 bits wide, so a long takes two accesses and pays two waits.
uint32_t AccessWaits(SizeIndex size) { return size == quillmar::SizeLong ? 2 : 1; }

// Where an access goes, for the listing: a fixed address by its region (the
// inline accessors fold their range tests on it), any other by its inline path;
// stack traffic and program space go untagged.
Writer::AccessTag AccessTagOf(const Operand& op, bool write) {
    if (op.stack || op.kind == quillmar::ProgramMemory) return Writer::Untagged;
    if (!op.address.IsConstant()) return Writer::RamInline;
    // Cut to the 24 address lines before the region tests, so a short absolute address extended to
    // 0xFFFF8000 is judged as 0xFF8000.
    const uint32_t a = op.address.Constant() & 0xFFFFFF;
    if (a >= quillmar::kWorkRamBase) return Writer::RamInline;
    if (!write && a < kProgramEnd) return Writer::RomRead;
    return write ? Writer::BusWrite : Writer::BusRead;
}

// Must give what the printed expression would give in 32 bits: 1 - 2 is 0xFFFFFFFF. Shifts by 32
// or more are undefined on the host and give 0 here. Symbol must agree case by case; both take an
// unlisted operator as multiplication.
uint32_t Fold(BinaryOp op, uint32_t a, uint32_t b) {
    switch (op) {
        case BinaryOp::And: return a & b;
        case BinaryOp::Or: return a | b;
        case BinaryOp::Xor: return a ^ b;
        case BinaryOp::Add: return a + b;
        case BinaryOp::Sub: return a - b;
        case BinaryOp::Shl: return b < 32 ? a << b : 0;
        case BinaryOp::Shr: return b < 32 ? a >> b : 0;
        default: return a * b;
    }
}

const char* Symbol(BinaryOp op) {
    switch (op) {
        case BinaryOp::And: return " & ";
        case BinaryOp::Or: return " | ";
        case BinaryOp::Xor: return " ^ ";
        case BinaryOp::Add: return " + ";
        case BinaryOp::Sub: return " - ";
        case BinaryOp::Shl: return " << ";
        case BinaryOp::Shr: return " >> ";
        default: return " * ";
    }
}

}  // namespace

// Whoever builds compound text must clear atom_, or the precedence changes without notice: "x & y"
// pasted bare before " == 0" would compare y with 0 first. Unary and call-like texts stay atoms,
// as they bind tighter than binary operators.
std::string Emitter::Wrap(const Value& v) { return v.atom_ ? v.text_ : "(" + v.text_ + ")"; }
std::string Emitter::Wrap(const Cond& c) { return c.atom_ ? c.text_ : "(" + c.text_ + ")"; }

Value Emitter::Constant(uint32_t k) {
    Value v;
    v.text_ = Writer::Hex(k);
    v.constant_ = true;
    v.k_ = k;
    return v;
}

Value Emitter::D(uint32_t n) {
    Value v;
    v.text_ = "c.d[" + std::to_string(n) + "]";
    v.register_ = v.text_;
    return v;
}

Value Emitter::A(uint32_t n) {
    Value v;
    v.text_ = "c.a[" + std::to_string(n) + "]";
    v.register_ = v.text_;
    return v;
}

// Text that can be printed again later in place of the value, or an empty string if there is none.
// A register's text reads the register anew wherever it is printed.
std::string Emitter::Lasting(const Value& v) { return v.constant_ ? v.text_ : v.register_; }

Value Emitter::Register(uint32_t n) { return n < 8 ? D(n) : A(n - 8); }

Value Emitter::Combine(BinaryOp op, const Value& a, const Value& b) {
    // Folding keeps constants constant through a chain, so that Let, AccessTagOf and ChargeSteps
    // can still decide on them while printing.
    if (a.constant_ && b.constant_) return Constant(Fold(op, a.k_, b.k_));
    Value v;
    v.text_ = Wrap(a) + Symbol(op) + Wrap(b);
    v.atom_ = false;
    return v;
}

Value Emitter::Not(const Value& a) {
    if (a.constant_) return Constant(~a.k_);
    Value v;
    v.text_ = "~" + Wrap(a);
    return v;
}

Value Emitter::AtSize(const Value& v, SizeIndex size) {
    if (size == quillmar::SizeLong) return v;
    return Combine(BinaryOp::And, v, Constant(quillmar::SizeMask[size]));
}

Value Emitter::OnAddressBus(const Value& v) { return Combine(BinaryOp::And, v, Constant(0xFFFFFF)); }

Value Emitter::SignExtend(const Value& a, SizeIndex from) {
    if (from == quillmar::SizeLong) return a;
    if (a.constant_) return Constant(from == quillmar::SizeWord ? SignExtend16(a.k_) : SignExtend8(a.k_));
    Value v;
    v.text_ =
        std::string("uint32_t(int32_t(") + (from == quillmar::SizeWord ? "int16_t(" : "int8_t(") + a.text_ + ")))";
    return v;
}

Value Emitter::MultiplyWords(bool isSigned, const Value& a, const Value& b) {
    Value v;
    // Neither product overflows: signed, the largest is 0x8000 times itself, 0x40000000; unsigned,
    // 0xFFFF times itself is 0xFFFE0001. The unsigned form needs the masks, since high register
    // bits would spoil the product.
    if (isSigned)
        v.text_ = "uint32_t(int32_t(int16_t(" + a.text_ + ")) * int32_t(int16_t(" + b.text_ + ")))";
    else
        v = Combine(BinaryOp::Mul, AtSize(a, quillmar::SizeWord), AtSize(b, quillmar::SizeWord));
    return v;
}

Value Emitter::PopCount16(const Value& a) {
    if (a.constant_) return Constant(quillmar::PopCount16(uint16_t(a.k_)));
    Value v;
    v.text_ = "quillmar::PopCount16(uint16_t(" + a.text_ + "))";
    return v;
}

Value Emitter::Select(const Cond& c, const Value& ifTrue, const Value& ifFalse) {
    Value v;
    v.text_ = Wrap(c) + " ? " + Wrap(ifTrue) + " : " + Wrap(ifFalse);
    v.atom_ = false;
    return v;
}

Value Emitter::StatusRegister() {
    Value v;
    v.text_ = "uint32_t(c.StatusRegister())";
    return v;
}

Value Emitter::OtherStackPointer() {
    Value v;
    v.text_ = "c.otherSp";
    return v;
}

Value Emitter::Bcd(bool add, const Value& src, const Value& dst) {
    Value v;
    v.text_ = std::string("c.BcdArith(") + (add ? "true" : "false") + ", uint8_t(" + src.text_ + "), uint8_t(" +
              dst.text_ + "))";
    return v;
}

// Prints a named constant and returns the name, which fixes when the expression is evaluated and
// lets the value be used repeatedly without repeating a read or call. A constant comes back
// unchanged, so folding can go on. The new name carries no register; Read adds that itself.
Value Emitter::Let(const char* stem, const Value& v) {
    if (v.constant_) return v;
    Value name;
    name.text_ = w_.Temp(stem);
    Line("[[maybe_unused]] const uint32_t " + name.text_ + " = " + v.text_ + ";");
    return name;
}

Cond Emitter::Holds(uint32_t code) {
    Cond c;
    c.text_ = ConditionExpression(code);
    // Any space in the text is taken as a sign of an operator, so a condition printed without
    // spaces around its operators would miss its parentheses.
    c.atom_ = c.text_.find(' ') == std::string::npos;
    return c;
}

Cond Emitter::IsZero(const Value& v) {
    Cond c;
    c.text_ = Wrap(v) + " == 0";
    c.atom_ = false;
    return c;
}

Cond Emitter::Differs(const Value& a, const Value& b) {
    Cond c;
    c.text_ = Wrap(a) + " != " + Wrap(b);
    c.atom_ = false;
    return c;
}

Cond Emitter::PcIsNot(uint32_t address) {
    Value pc;
    pc.text_ = "c.pc";
    return Differs(pc, Constant(address));
}

Cond Emitter::Negative(const Value& v) {
    Cond c;
    // Tests bit 31, so a narrower value must be sign-extended first: a plain word 0x8000 does not
    // count as negative.
    c.text_ = "int32_t(" + v.text_ + ") < 0";
    c.atom_ = false;
    return c;
}

Cond Emitter::OutsideSigned(const Value& v, const Value& bound) {
    Cond c;
    // The value's text appears twice, so it should be a name, not a call. With bound 10, both 11
    // and 0xFFFFFFFF (-1) are outside, while 0 and 10 are inside.
    c.text_ = "int32_t(" + v.text_ + ") < 0 || int32_t(" + v.text_ + ") > int32_t(" + bound.text_ + ")";
    c.atom_ = false;
    return c;
}

Cond Emitter::Both(const Cond& a, const Cond& b) {
    Cond c;
    c.text_ = Wrap(a) + " && " + Wrap(b);
    c.atom_ = false;
    return c;
}

Cond Emitter::DeadlineAheadLeaving(uint32_t cycles, uint32_t words) const {
    Cond c;
    // Strictly below: a sum that lands exactly on the deadline makes the condition false.
    c.text_ = "c.cycles + (" + w_.LeavingSum(cycles, words) + ") < c.deadline";
    c.atom_ = false;
    return c;
}

Operand Emitter::DataRegister(uint32_t n) {
    Operand op;
    op.kind = quillmar::DataRegister;
    op.reg = n;
    return op;
}

Operand Emitter::RegisterOperand(uint32_t n) {
    Operand op;
    op.kind = n < 8 ? quillmar::DataRegister : quillmar::AddressRegister;
    op.reg = n & 7;
    return op;
}

Operand Emitter::Memory(const Value& address) {
    Operand op;
    op.kind = quillmar::DataMemory;
    op.address = address;
    return op;
}

Operand Emitter::StackTop() {
    // The address is the register's own text, not a copy as in Ea, so an access uses A7 as it
    // stands at that line and follows any stack step printed before it.
    Operand op = Memory(A(7));
    op.stack = true;
    return op;
}

namespace {

// base + index + displacement of a brief extension word.
Value Indexed(const Value& base, uint16_t e) {
    // Bit 15 picks the A or D file, bits 14-12 the register, bit 11 a long index, and the low byte
    // is a signed displacement. 0x90FE means the low word of A1, sign-extended, and -2, added as
    // 0xFFFFFFFE with 32-bit wraparound.
    const uint32_t reg = (e >> 12) & 7;
    Value index = (e & 0x8000) ? Emitter::A(reg) : Emitter::D(reg);
    if (!(e & 0x0800)) index = Emitter::SignExtend(index, quillmar::SizeWord);
    Value sum = Emitter::Combine(BinaryOp::Add, base, index);
    const uint32_t disp = SignExtend8(e & 0xFF);
    if (disp != 0) sum = Emitter::Combine(BinaryOp::Add, sum, Emitter::Constant(disp));
    return sum;
}

}  // namespace

// Call it once per operand, in the order of the extension words: each call moves ext on and prints
// the register step, so a second call for the same operand would step the register twice.
Operand Emitter::Ea(const Instruction& insn, uint32_t mode, uint32_t reg, SizeIndex size, int& ext) {
    Operand op;
    const uint32_t eaClass = mode < 7 ? mode : 7 + reg;
    // Byte steps on A7 are 2, which keeps the stack pointer even.
    const uint32_t step = (size == quillmar::SizeByte && reg == 7) ? 2 : quillmar::SizeBytes[size];
    // PC-relative operands count from their own extension word, so this is taken before ext moves:
    // for an instruction at 0x1000 with ext 0 it is 0x1002.
    const uint32_t extAddress = insn.address + 2 + 2 * uint32_t(ext);
    switch (eaClass) {
        case 0: return DataRegister(reg);
        case 1: return RegisterOperand(8 + reg);
        case 2: return Memory(Let("ea", A(reg)));
        case 3: {
            // The copy comes before the step, so the access uses the old address; for -(An) below
            // the order is reversed and the copy holds the stepped one.
            op = Memory(Let("ea", A(reg)));
            AddToA(reg, Constant(step));
            return op;
        }
        case 4: SubFromA(reg, Constant(step)); return Memory(Let("ea", A(reg)));
        case 5: return Memory(Let("ea", Combine(BinaryOp::Add, A(reg), Constant(SignExtend16(insn.Ext(ext++))))));
        case 6: return Memory(Let("ea", Indexed(A(reg), insn.Ext(ext++))));
        case 7: return Memory(Constant(SignExtend16(insn.Ext(ext++))));
        case 8: {
            // The high word is read in a statement of its own, so that the two steps of ext happen
            // in order.
            const uint32_t high = insn.Ext(ext++);
            return Memory(Constant(high << 16 | insn.Ext(ext++)));
        }
        case 9:
            op.kind = quillmar::ProgramMemory;
            op.address = Constant(extAddress + SignExtend16(insn.Ext(ext++)));
            return op;
        case 10:
            op.kind = quillmar::ProgramMemory;
            op.address = Let("ea", Indexed(Constant(extAddress), insn.Ext(ext++)));
            return op;
        default:
            // #imm, and the mode-7 registers the 68000 lacks, which decode as an immediate.
            op.kind = quillmar::Immediate;
            if (size == quillmar::SizeLong) {
                const uint32_t high = insn.Ext(ext++);
                op.value = high << 16 | insn.Ext(ext++);
            } else {
                op.value = insn.Ext(ext++) & quillmar::SizeMask[size];
            }
            return op;
    }
}

Value Emitter::Read(const Operand& op, SizeIndex size) {
    Value expr;
    switch (op.kind) {
        // A register is copied: the operand's value must not change with a later step or write.
        case quillmar::DataRegister:
        case quillmar::AddressRegister: {
            expr = AtSize(op.kind == quillmar::DataRegister ? D(op.reg) : A(op.reg), size);
            Value copy = Let("v", expr);
            // Ties the copy to its register again, so that Lasting can give Compare the register
            // expression, mask included, for text printed later.
            copy.register_ = expr.text_;
            return copy;
        }
        case quillmar::DataMemory: {
            const char* read = size == quillmar::SizeByte   ? "ReadByteAt"
                               : size == quillmar::SizeWord ? "ReadWordAt"
                                                            : "ReadLongAt";
            const std::string pending = w_.PendingForAccess(AccessWaits(size), AccessTagOf(op, false));
            expr.text_ = std::string("uint32_t(") + read + "(&c, " + op.address.text_ + ", " + pending + "))";
            break;
        }
        case quillmar::ProgramMemory: {
            const std::string pending = w_.PendingForAccess(AccessWaits(size), AccessTagOf(op, false));
            const std::string& at = op.address.text_;
            // For a word 0x12AB the even address gives 0x12 and the odd one 0xAB. The address text
            // is used twice, so it must be a name or a constant.
            if (size == quillmar::SizeByte) {
                // The word at the even address, its high byte for an even address.
                expr.text_ =
                    "(uint32_t(FetchWordAt(&c, " + at + ", " + pending + ")) >> ((" + at + " & 1u) ? 0 : 8)) & 0xFFu";
                expr.atom_ = false;
            } else {
                // The long form opens with a bare parenthesis to balance the closing pair that
                // both forms share.
                expr.text_ = std::string(size == quillmar::SizeWord ? "uint32_t(FetchWordAt" : "(FetchLongAt") +
                             "(&c, " + at + ", " + pending + "))";
            }
            break;
        }
        default: return Constant(op.value & quillmar::SizeMask[size]);
    }
    // Naming the result makes the access happen once, at this point, however often the value is
    // used.
    return Let("v", expr);
}

void Emitter::Write(const Operand& op, SizeIndex size, const Value& v) {
    switch (op.kind) {
        case quillmar::DataRegister: {
            const std::string reg = D(op.reg).text_;
            if (size == quillmar::SizeLong) {
                Line(reg + " = " + v.text_ + ";");
            } else {
                const std::string m = MaskText(size);
                // The bits above the size are kept: writing byte 0x55 to 0x11223344 leaves
                // 0x11223355.
                Line(reg + " = (" + reg + " & ~" + m + ") | (" + Wrap(v) + " & " + m + ");");
            }
            break;
        }
        // The whole register is written at any size, so a word meant for an address register must
        // be sign-extended before it gets here.
        case quillmar::AddressRegister: SetA(op.reg, v); break;
        case quillmar::DataMemory: {
            const std::string pending = w_.PendingForAccess(AccessWaits(size), AccessTagOf(op, true));
            const std::string& at = op.address.text_;
            if (size == quillmar::SizeByte)
                Line("WriteByteAt(&c, " + at + ", uint8_t(" + v.text_ + "), " + pending + ");");
            else if (size == quillmar::SizeWord)
                Line("WriteWordAt(&c, " + at + ", uint16_t(" + v.text_ + "), " + pending + ");");
            else
                Line("WriteLongAt(&c, " + at + ", " + v.text_ + ", " + pending + ");");
            break;
        }
        default: break;  // PC-relative and immediate operands are not written
    }
}

// The printed forms "=", "+=" and "-=" right after the name are what RegistersNamed looks for to
// count the register as written.
void Emitter::SetA(uint32_t n, const Value& v) { Line(A(n).text_ + " = " + v.text_ + ";"); }
void Emitter::AddToA(uint32_t n, const Value& v) { Line(A(n).text_ + " += " + v.text_ + ";"); }
void Emitter::SubFromA(uint32_t n, const Value& v) { Line(A(n).text_ + " -= " + v.text_ + ";"); }
void Emitter::SetOtherStackPointer(const Value& v) { Line("c.otherSp = " + v.text_ + ";"); }

}  // namespace pellast
