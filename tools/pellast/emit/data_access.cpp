#include "tools/pellast/emit/data_access.h"

namespace pellast {

using quillmar::SizeIndex;

std::string MaskHex(SizeIndex size) { return Writer::Hex(quillmar::SizeMask[size]); }
std::string SignHex(SizeIndex size) { return Writer::Hex(quillmar::SizeSign[size]); }

std::string SizeName(SizeIndex size) {
    return size == quillmar::SizeByte ? "quillmar::SizeByte"
           : size == quillmar::SizeWord ? "quillmar::SizeWord"
                                        : "quillmar::SizeLong";
}

std::string ReadValue(Writer& w, const EaOperand& op, SizeIndex size) {
    std::string expr;
    switch (op.kind) {
        case quillmar::DataRegister:
            expr = size == quillmar::SizeLong ? DataReg(op.reg) : "(" + DataReg(op.reg) + " & " + MaskHex(size) + ")";
            break;
        case quillmar::AddressRegister:
            expr = size == quillmar::SizeLong ? AddrReg(op.reg) : "(" + AddrReg(op.reg) + " & " + MaskHex(size) + ")";
            break;
        case quillmar::DataMemory:
            w.BeforeAccess();
            expr = size == quillmar::SizeByte   ? "uint32_t(ReadByte(&c, " + op.address + "))"
                   : size == quillmar::SizeWord ? "uint32_t(ReadWord(&c, " + op.address + "))"
                                                : "ReadLong(&c, " + op.address + ")";
            break;
        case quillmar::ProgramMemory:
            w.BeforeAccess();
            if (size == quillmar::SizeByte) {
                // The word at the even address, its high byte for an even address.
                expr = "((uint32_t(FetchWord(&c, " + op.address + ")) >> ((" + op.address +
                       " & 1u) ? 0 : 8)) & 0xFFu)";
            } else {
                expr = size == quillmar::SizeWord ? "uint32_t(FetchWord(&c, " + op.address + "))"
                                                  : "FetchLong(&c, " + op.address + ")";
            }
            break;
        default:
            return Writer::Hex(op.value & quillmar::SizeMask[size]);
    }
    const std::string name = w.Temp("v");
    w.Line("[[maybe_unused]] const uint32_t " + name + " = " + expr + ";");
    return name;
}

void WriteValue(Writer& w, const EaOperand& op, SizeIndex size, const std::string& value) {
    switch (op.kind) {
        case quillmar::DataRegister:
            if (size == quillmar::SizeLong) {
                w.Line(DataReg(op.reg) + " = " + value + ";");
            } else {
                const std::string m = MaskHex(size);
                w.Line(DataReg(op.reg) + " = (" + DataReg(op.reg) + " & ~" + m + ") | ((" + value + ") & " + m + ");");
            }
            break;
        case quillmar::AddressRegister: w.Line(AddrReg(op.reg) + " = " + value + ";"); break;
        case quillmar::DataMemory:
            w.BeforeAccess();
            if (size == quillmar::SizeByte) w.Line("WriteByte(&c, " + op.address + ", uint8_t(" + value + "));");
            else if (size == quillmar::SizeWord) w.Line("WriteWord(&c, " + op.address + ", uint16_t(" + value + "));");
            else w.Line("WriteLong(&c, " + op.address + ", " + value + ");");
            break;
        default: break;  // PC-relative and immediate operands are not written
    }
}

}  // namespace pellast

namespace pellast {

void EmitLogicFlags(Writer& w, const std::string& value, SizeIndex size) {
    w.Line("c.LogicFlags(" + value + ", " + SizeName(size) + ");");
}

void EmitConstantLogicFlags(Writer& w, uint32_t value, SizeIndex size) {
    const uint32_t v = value & quillmar::SizeMask[size];
    w.Line("c.flagC = 0; c.flagV = 0; c.flagZ = " + std::string(v == 0 ? "1" : "0") + "; c.flagN = " +
           ((v & quillmar::SizeSign[size]) ? "1" : "0") + ";");
}

bool IsConstant(const EaOperand& op) { return op.kind == quillmar::Immediate; }

std::string SignExtendWord(const std::string& v) { return "uint32_t(int32_t(int16_t(" + v + ")))"; }
std::string SignExtendByte(const std::string& v) { return "uint32_t(int32_t(int8_t(" + v + ")))"; }

void EmitExceptionExit(Writer& w, const Instruction& insn, uint32_t vector, uint32_t cycles) {
    w.ChargeNow(w.PendingBase(), w.PendingWords());
    const std::string next = Writer::Hex(insn.Next());
    w.Line("c.Exception(" + std::to_string(vector) + ", " + next + ", -1);");
    w.Line("c.cycles += " + std::to_string(cycles) + ";");
    if (insn.OneWord()) w.Line("if (c.pc != " + next + ") c.cycles += c.waitStates;");
    w.Line("return;");
}

}  // namespace pellast
