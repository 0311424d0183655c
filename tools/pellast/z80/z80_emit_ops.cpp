// The straight-line forms over the routine's held registers (h): 8-bit
// registers as fields, 16-bit pairs and the stack through GetPair/SetPair/
// Push/Pop, memory through Read8/Write8 and their 16-bit forms, flags only
// through the helpers. Interrupt state stays in the context (z).
#include <cstdio>

#include "sound/z80/z80_main_ops.h"
#include "sound/z80/z80_prefixed_ops.h"
#include "tools/pellast/z80/z80_emit.h"

namespace pellast {

namespace {

// Prints an upper-case hex literal with no leading zeros: 255 gives "0xFF" and 0 gives "0x0". The
// longest 32-bit result, ten characters and the terminator, fits the 16-byte buffer.
std::string Num(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Any value but 1 yields IY, so callers must rule out 0 (no index choice) first, as GetReg, SetReg
// and Address do.
const char* IndexName(int index) { return index == 1 ? "h.ix" : "h.iy"; }

// An 8-bit register by code; with an index choice H and L are its halves.
std::string GetReg(int code, int index) {
    // Codes 4 and 5 are H and L. With index 1, code 4 prints "uint8_t(h.ix >> 8)" and code 5
    // prints "uint8_t(h.ix)"; other codes ignore the index choice.
    if (index != 0 && (code == 4 || code == 5))
        return std::string("uint8_t(") + IndexName(index) + (code == 4 ? " >> 8)" : ")");
    return "h.Reg(" + std::to_string(code) + ")";
}

// The value is the text of an expression, not a number. It is put in parentheses wherever a shift
// or an OR follows, so an operator inside it can't regroup the statement.
std::string SetReg(int code, int index, const std::string& value) {
    if (index != 0 && (code == 4 || code == 5)) {
        const std::string x = IndexName(index);
        // Replaces one half and keeps the other: with IX at 0x1234, setting the high half to 0x56
        // leaves 0x5634.
        if (code == 4) return x + " = uint16_t((" + x + " & 0x00FF) | (" + value + ") << 8);";
        return x + " = uint16_t((" + x + " & 0xFF00) | (" + value + "));";
    }
    return "h.Reg(" + std::to_string(code) + ") = " + value + ";";
}

// The address of the memory operand: HL, or IX/IY plus the displacement.
std::string Address(const Z80Instruction& insn) {
    if (insn.index == 0) return "h.HL()";
    // The cast wraps the sum to 16 bits, as the address bus does: IX at 0xFFFE plus 5 addresses
    // 0x0003.
    return std::string("uint16_t(") + IndexName(insn.index) + " + " + std::to_string(insn.displacement) + ")";
}

std::string Pair(int code, int index) {
    return "h.GetPair(" + std::to_string(code) + ", " + std::to_string(index) + ")";
}

// The value becomes a call argument, so a read or pop inside it finishes before SetPair runs.
std::string SetPair(int code, int index, const std::string& value) {
    return "h.SetPair(" + std::to_string(code) + ", " + std::to_string(index) + ", " + value + ");";
}

// Forms that need a local are printed as a braced block, so names such as a and v can repeat
// within one routine. Kinds without a case give an empty string.
std::string MainEffect(const Z80Instruction& insn) {
    using K = quillmar::Z80MainKind;
    const quillmar::Z80MainOp& op = quillmar::Z80MainOps[insn.op];
    const int y = op.y, src = op.z, p = op.p, i = insn.index;
    const std::string nn = Num(insn.immediate);
    switch (op.kind) {
        case K::ExAf: return "h.ExAf();";
        case K::LoadPairImmediate: return SetPair(p, i, nn);
        case K::AddPair: return "h.Add16(" + std::to_string(i) + ", " + Pair(p, i) + ");";
        // Pair gets index 0 here because the BC and DE address forms are not changed by an IX or
        // IY prefix. Register code 7 is A.
        case K::StoreAIndirect: return "h.Write8(" + Pair(p, 0) + ", h.Reg(7));";
        case K::StorePairAbsolute: return "h.Write16(" + nn + ", " + Pair(2, i) + ");";
        case K::StoreAAbsolute: return "h.Write8(" + nn + ", h.Reg(7));";
        case K::LoadAIndirect: return "h.Reg(7) = h.Read8(" + Pair(p, 0) + ");";
        case K::LoadPairAbsolute: return SetPair(2, i, "h.Read16(" + nn + ")");
        case K::LoadAAbsolute: return "h.Reg(7) = h.Read8(" + nn + ");";
        // Printed as plain arithmetic rather than a helper call, since the 16-bit INC and DEC
        // leave the flags alone. The cast turns 0xFFFF + 1 into 0.
        case K::IncPair: return SetPair(p, i, "uint16_t(" + Pair(p, i) + " + 1)");
        case K::DecPair: return SetPair(p, i, "uint16_t(" + Pair(p, i) + " - 1)");
        case K::IncMemory:
        case K::DecMemory: {
            const char* helper = op.kind == K::IncMemory ? "h.Inc8" : "h.Dec8";
            // The address is held in a local so that the read and the write are sure to use the
            // same one.
            return "{ const uint16_t a = " + Address(insn) + "; h.Write8(a, " + helper + "(h.Read8(a))); }";
        }
        case K::IncRegister: return SetReg(y, i, "h.Inc8(" + GetReg(y, i) + ")");
        case K::DecRegister: return SetReg(y, i, "h.Dec8(" + GetReg(y, i) + ")");
        case K::LoadMemoryImmediate: return "h.Write8(" + Address(insn) + ", " + nn + ");";
        case K::LoadRegisterImmediate: return SetReg(y, i, nn);
        case K::RotateA: return "h.RotateA(" + std::to_string(y) + ");";
        // The target is the plain register even under an index choice: LD H,(IX+d) loads H itself,
        // not the high half of IX. The store below follows the same rule.
        case K::LoadRegisterMemory: return "h.Reg(" + std::to_string(y) + ") = h.Read8(" + Address(insn) + ");";
        case K::LoadMemoryRegister: return "h.Write8(" + Address(insn) + ", h.Reg(" + std::to_string(src) + "));";
        case K::LoadRegisterRegister: return SetReg(y, i, GetReg(src, i));
        case K::AluMemory: return "h.Alu8(" + std::to_string(y) + ", h.Read8(" + Address(insn) + "));";
        case K::AluRegister: return "h.Alu8(" + std::to_string(y) + ", " + GetReg(src, i) + ");";
        case K::AluImmediate: return "h.Alu8(" + std::to_string(y) + ", " + nn + ");";
        // One pop feeds both registers: 0x1244 puts 0x44 in F and 0x12 in A. PushAf builds the
        // word in the same order.
        case K::PopAf: return "{ const uint16_t v = h.Pop(); h.f = uint8_t(v); h.Reg(7) = uint8_t(v >> 8); }";
        case K::PopPair: return SetPair(p, i, "h.Pop()");
        case K::PushAf: return "h.Push(uint16_t(h.Reg(7) << 8 | h.f));";
        case K::PushPair: return "h.Push(" + Pair(p, i) + ");";
        case K::Exx: return "h.Exx();";
        // Takes no index choice: a prefix does not turn this exchange into one with IX or IY.
        case K::ExDeHl: return "{ const uint16_t de = h.DE(); h.SetDE(h.HL()); h.SetHL(de); }";
        case K::ExSpPair:
            // The old stack word is saved before the write replaces it, and SP itself does not
            // move.
            return "{ const uint16_t v = h.Read16(h.sp); h.Write16(h.sp, " + Pair(2, i) + "); " + SetPair(2, i, "v") +
                   " }";
        // Pair code 3 is SP; only the source follows the index choice.
        case K::LoadSpPair: return SetPair(3, 0, Pair(2, i));
        case K::Di: return "z.iff1 = z.iff2 = 0;";
        default: return "";  // NOP, and the control-flow forms are the routine's
    }
}

// RotateShift kind y, RES y or SET y of a value.
std::string CbOperation(const quillmar::Z80CbOp& op, const std::string& value) {
    using K = quillmar::Z80CbKind;
    // Anything that is neither RotateShift nor Reset prints as SET, so CbEffect must deal with BIT
    // before it calls this.
    if (op.kind == K::RotateShift) return "h.RotateShift(" + std::to_string(op.y) + ", " + value + ")";
    // Bit 3 gives mask 0x8. RES inverts it as a 32-bit unsigned value, hence the cast back to a
    // byte.
    const std::string mask = Num(1u << op.y);
    if (op.kind == K::Reset) return "uint8_t(" + value + " & ~" + mask + "u)";
    return "uint8_t(" + value + " | " + mask + ")";
}

std::string CbEffect(const Z80Instruction& insn) {
    const quillmar::Z80CbOp& op = quillmar::Z80CbOps[insn.op];
    const bool bit = op.kind == quillmar::Z80CbKind::Bit;
    // Register code 6 stands for the memory operand. An IndexCB instruction works on memory
    // whatever its register code, so it never takes this branch.
    if (insn.group == Z80Group::CB && op.reg != 6) {
        const std::string r = "h.Reg(" + std::to_string(op.reg) + ")";
        // The last argument supplies bits 5 and 3 of F; for a register operand that is the
        // register itself.
        if (bit) return "h.Bit(" + std::to_string(op.y) + ", " + r + ", " + r + ");";
        return r + " = " + CbOperation(op, r) + ";";
    }
    // BIT of memory takes bits 5 and 3 from the address's high byte.
    const std::string a =
        "const uint16_t a = " + (insn.group == Z80Group::CB ? std::string("h.HL()") : Address(insn)) + "; ";
    // With HL at 0xA834 the last argument is 0xA8.
    if (bit) return "{ " + a + "h.Bit(" + std::to_string(op.y) + ", h.Read8(a), uint8_t(a >> 8)); }";
    std::string out = "{ " + a + "const uint8_t v = " + CbOperation(op, "h.Read8(a)") + "; h.Write8(a, v);";
    // The indexed forms also copy the result into register z (plain H and L).
    if (insn.group == Z80Group::IndexCB && op.reg != 6) out += " h.Reg(" + std::to_string(op.reg) + ") = v;";
    return out + " }";
}

// Pairs are printed with index 0 throughout, because the ED group has no IX or IY forms.
std::string EdEffect(const Z80Instruction& insn) {
    using K = quillmar::Z80EdKind;
    const quillmar::Z80EdOp& op = quillmar::Z80EdOps[insn.op];
    const std::string nn = Num(insn.immediate);
    switch (op.kind) {
        case K::AdcPair: return "h.Adc16(" + Pair(op.p, 0) + ");";
        case K::SbcPair: return "h.Sbc16(" + Pair(op.p, 0) + ");";
        case K::LoadPairAbsolute: return SetPair(op.p, 0, "h.Read16(" + nn + ")");
        case K::StorePairAbsolute: return "h.Write16(" + nn + ", " + Pair(op.p, 0) + ");";
        // Negation is done as 0 minus A through operation 2 (SUB), so the flags come from the same
        // helper. A must be saved before it is cleared: 1 becomes 0xFF.
        case K::Neg: return "{ const uint8_t v = h.Reg(7); h.Reg(7) = 0; h.Alu8(2, v); }";
        case K::InterruptMode: return "z.im = " + std::to_string(op.mode) + ";";
        case K::BlockTransfer:  // one pass; the repeating forms are the routine's
            return op.repeat ? "" : "h.BlockTransfer(" + std::to_string(op.step) + ", false);";
        default: return "";
    }
}

}  // namespace

// The default takes both CB and IndexCB, which CbEffect tells apart itself.
std::string Z80Effect(const Z80Instruction& insn) {
    switch (insn.group) {
        case Z80Group::Main: return MainEffect(insn);
        case Z80Group::ED: return EdEffect(insn);
        default: return CbEffect(insn);
    }
}

std::string Z80Register(int code, int index) { return GetReg(code, index); }

std::string Z80SetRegister(int code, int index, const std::string& value) { return SetReg(code, index, value); }

std::string Z80MemoryAddress(const Z80Instruction& insn) { return Address(insn); }

std::string Z80ComparedOperand(const Z80Instruction& insn) {
    using K = quillmar::Z80MainKind;
    if (insn.group != Z80Group::Main) return "";
    const quillmar::Z80MainOp& op = quillmar::Z80MainOps[insn.op];
    // Tested before the kind is known. For instructions outside the ALU kinds y means something
    // else, but they end in an empty string either way.
    if (op.y == 1 || op.y == 3) return "";  // ADC and SBC read the carry
    switch (op.kind) {
        case K::AluRegister: return GetReg(op.z, insn.index);
        case K::AluImmediate: return Num(insn.immediate);
        // The returned text performs a memory read each time it is evaluated.
        case K::AluMemory: return "h.Read8(" + Address(insn) + ")";
        default: return "";
    }
}

quillmar::Z80FlagUse Z80FlagsOf(const Z80Instruction& insn) {
    switch (insn.group) {
        case Z80Group::Main: return quillmar::Z80MainOps[insn.op].flags;
        case Z80Group::ED: return quillmar::Z80EdOps[insn.op].flags;
        default: return quillmar::Z80CbOps[insn.op].flags;
    }
}

// The flow test matters: an unconditional jump touches no flags either, yet is not straight-line
// code.
bool Z80LeavesFlags(const Z80Instruction& insn) {
    const quillmar::Z80FlagUse use = Z80FlagsOf(insn);
    return insn.flow == Z80Flow::Straight && use.reads == 0 && use.sets == 0;
}

// An ADC is turned down for reading the carry, and an 8-bit INC for leaving the carry unchanged,
// so a true result means the earlier F has no influence.
bool Z80SetsEveryFlag(const Z80Instruction& insn) {
    const quillmar::Z80FlagUse use = Z80FlagsOf(insn);
    return insn.flow == Z80Flow::Straight && use.reads == 0 && use.sets == quillmar::kFlagsAll;
}

// The upper bits of the code pick the flag and the low bit picks the sense: code 5 (PE) gives
// "(h.f & 0x04)", code 2 (NC) gives "!(h.f & 0x01)". The code must be 0 to 7; DJNZ, which carries
// condition 8, would index past the table.
std::string Z80Condition(int code) {
    static const char* const kFlag[4] = {"0x40", "0x01", "0x04", "0x80"};  // Z C P/V S
    // The parentheses make the "!" apply to the masked result instead of to h.f alone.
    const std::string test = std::string("(h.f & ") + kFlag[code >> 1] + ")";
    return (code & 1) ? test : "!" + test;
}

}  // namespace pellast
