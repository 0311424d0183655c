// The straight-line forms: registers as context fields, 16-bit pairs and the
// stack through GetPair/SetPair/Push/Pop, memory through Read8/Write8 and
// their 16-bit forms, flags only through the helpers.
#include <cstdio>

#include "sound/z80/z80_main_ops.h"
#include "tools/pellast/z80/z80_emit.h"

namespace pellast {

namespace {

std::string Num(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

const char* IndexName(int index) { return index == 1 ? "z.ix" : "z.iy"; }

// An 8-bit register by code; with an index choice H and L are its halves.
std::string GetReg(int code, int index) {
    if (index != 0 && (code == 4 || code == 5))
        return std::string("uint8_t(") + IndexName(index) + (code == 4 ? " >> 8)" : ")");
    return "z.regs[" + std::to_string(code) + "]";
}

std::string SetReg(int code, int index, const std::string& value) {
    if (index != 0 && (code == 4 || code == 5)) {
        const std::string x = IndexName(index);
        if (code == 4) return x + " = uint16_t((" + x + " & 0x00FF) | (" + value + ") << 8);";
        return x + " = uint16_t((" + x + " & 0xFF00) | (" + value + "));";
    }
    return "z.regs[" + std::to_string(code) + "] = " + value + ";";
}

// The address of the memory operand: HL, or IX/IY plus the displacement.
std::string Address(const Z80Instruction& insn) {
    if (insn.index == 0) return "z.HL()";
    return std::string("uint16_t(") + IndexName(insn.index) + " + " + std::to_string(insn.displacement) + ")";
}

std::string Pair(int code, int index) {
    return "z.GetPair(" + std::to_string(code) + ", " + std::to_string(index) + ")";
}

std::string SetPair(int code, int index, const std::string& value) {
    return "z.SetPair(" + std::to_string(code) + ", " + std::to_string(index) + ", " + value + ");";
}

std::string MainEffect(const Z80Instruction& insn) {
    using K = quillmar::Z80MainKind;
    const quillmar::Z80MainOp& op = quillmar::Z80MainOps[insn.op];
    const int y = op.y, src = op.z, p = op.p, i = insn.index;
    const std::string nn = Num(insn.immediate);
    switch (op.kind) {
        case K::ExAf: return "z.ExAf();";
        case K::LoadPairImmediate: return SetPair(p, i, nn);
        case K::AddPair: return "z.Add16(" + std::to_string(i) + ", " + Pair(p, i) + ");";
        case K::StoreAIndirect: return "z.Write8(" + Pair(p, 0) + ", z.regs[7]);";
        case K::StorePairAbsolute: return "z.Write16(" + nn + ", " + Pair(2, i) + ");";
        case K::StoreAAbsolute: return "z.Write8(" + nn + ", z.regs[7]);";
        case K::LoadAIndirect: return "z.regs[7] = z.Read8(" + Pair(p, 0) + ");";
        case K::LoadPairAbsolute: return SetPair(2, i, "z.Read16(" + nn + ")");
        case K::LoadAAbsolute: return "z.regs[7] = z.Read8(" + nn + ");";
        case K::IncPair: return SetPair(p, i, "uint16_t(" + Pair(p, i) + " + 1)");
        case K::DecPair: return SetPair(p, i, "uint16_t(" + Pair(p, i) + " - 1)");
        case K::IncMemory:
        case K::DecMemory: {
            const char* helper = op.kind == K::IncMemory ? "z.Inc8" : "z.Dec8";
            return "{ const uint16_t a = " + Address(insn) + "; z.Write8(a, " + helper + "(z.Read8(a))); }";
        }
        case K::IncRegister: return SetReg(y, i, "z.Inc8(" + GetReg(y, i) + ")");
        case K::DecRegister: return SetReg(y, i, "z.Dec8(" + GetReg(y, i) + ")");
        case K::LoadMemoryImmediate: return "z.Write8(" + Address(insn) + ", " + nn + ");";
        case K::LoadRegisterImmediate: return SetReg(y, i, nn);
        case K::RotateA: return "z.RotateA(" + std::to_string(y) + ");";
        case K::LoadRegisterMemory: return "z.regs[" + std::to_string(y) + "] = z.Read8(" + Address(insn) + ");";
        case K::LoadMemoryRegister: return "z.Write8(" + Address(insn) + ", z.regs[" + std::to_string(src) + "]);";
        case K::LoadRegisterRegister: return SetReg(y, i, GetReg(src, i));
        case K::AluMemory: return "z.Alu8(" + std::to_string(y) + ", z.Read8(" + Address(insn) + "));";
        case K::AluRegister: return "z.Alu8(" + std::to_string(y) + ", " + GetReg(src, i) + ");";
        case K::AluImmediate: return "z.Alu8(" + std::to_string(y) + ", " + nn + ");";
        case K::PopAf: return "{ const uint16_t v = z.Pop(); z.f = uint8_t(v); z.regs[7] = uint8_t(v >> 8); }";
        case K::PopPair: return SetPair(p, i, "z.Pop()");
        case K::PushAf: return "z.Push(uint16_t(z.regs[7] << 8 | z.f));";
        case K::PushPair: return "z.Push(" + Pair(p, i) + ");";
        case K::Exx: return "z.Exx();";
        case K::ExDeHl: return "{ const uint16_t de = z.DE(); z.SetDE(z.HL()); z.SetHL(de); }";
        case K::ExSpPair:
            return "{ const uint16_t v = z.Read16(z.sp); z.Write16(z.sp, " + Pair(2, i) + "); " + SetPair(2, i, "v") +
                   " }";
        case K::LoadSpPair: return SetPair(3, 0, Pair(2, i));
        case K::Di: return "z.iff1 = z.iff2 = 0;";
        default: return "";  // NOP, and the control-flow forms are the routine's
    }
}

// RotateShift kind y, RES y or SET y of a value.
std::string CbOperation(uint8_t op, const std::string& value) {
    const int x = op >> 6, y = (op >> 3) & 7;
    if (x == 0) return "z.RotateShift(" + std::to_string(y) + ", " + value + ")";
    const std::string mask = Num(1u << y);
    if (x == 2) return "uint8_t(" + value + " & ~" + mask + "u)";
    return "uint8_t(" + value + " | " + mask + ")";
}

std::string CbEffect(const Z80Instruction& insn) {
    const uint8_t op = insn.op;
    const int x = op >> 6, y = (op >> 3) & 7, reg = op & 7;
    if (insn.group == Z80Group::CB && reg != 6) {
        const std::string r = "z.regs[" + std::to_string(reg) + "]";
        if (x == 1) return "z.Bit(" + std::to_string(y) + ", " + r + ", " + r + ");";
        return r + " = " + CbOperation(op, r) + ";";
    }
    // BIT of memory takes bits 5 and 3 from the address's high byte.
    const std::string a =
        "const uint16_t a = " + (insn.group == Z80Group::CB ? std::string("z.HL()") : Address(insn)) + "; ";
    if (x == 1) return "{ " + a + "z.Bit(" + std::to_string(y) + ", z.Read8(a), uint8_t(a >> 8)); }";
    std::string out = "{ " + a + "const uint8_t v = " + CbOperation(op, "z.Read8(a)") + "; z.Write8(a, v);";
    // The indexed forms also copy the result into register z (plain H and L).
    if (insn.group == Z80Group::IndexCB && reg != 6) out += " z.regs[" + std::to_string(reg) + "] = v;";
    return out + " }";
}

std::string EdEffect(const Z80Instruction& insn) {
    static constexpr int kModes[8] = {0, 0, 1, 2, 0, 0, 1, 2};
    const uint8_t op = insn.op;
    const int y = (op >> 3) & 7, zz = op & 7, p = y >> 1, q = y & 1;
    const std::string nn = Num(insn.immediate);
    if ((op >> 6) == 1) {
        if (zz == 2) return std::string(q ? "z.Adc16(" : "z.Sbc16(") + Pair(p, 0) + ");";
        if (zz == 3) return q ? SetPair(p, 0, "z.Read16(" + nn + ")") : "z.Write16(" + nn + ", " + Pair(p, 0) + ");";
        if (zz == 4) return "{ const uint8_t v = z.regs[7]; z.regs[7] = 0; z.Alu8(2, v); }";  // NEG
        if (zz == 6) return "z.im = " + std::to_string(kModes[y]) + ";";
    }
    if (op == 0xA0) return "z.BlockTransfer(1, false);";
    if (op == 0xA8) return "z.BlockTransfer(-1, false);";
    return "";
}

}  // namespace

std::string Z80Effect(const Z80Instruction& insn) {
    switch (insn.group) {
        case Z80Group::Main: return MainEffect(insn);
        case Z80Group::ED: return EdEffect(insn);
        default: return CbEffect(insn);
    }
}

std::string Z80Condition(int code) {
    static const char* const kFlag[4] = {"0x40", "0x01", "0x04", "0x80"};  // Z C P/V S
    const std::string test = std::string("(z.f & ") + kFlag[code >> 1] + ")";
    return (code & 1) ? test : "!" + test;
}

}  // namespace pellast
