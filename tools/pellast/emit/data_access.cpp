/*
 * Produces the C++ text with which generated code reads and writes operands, sets logic flags and
 * leaves through an exception. ReadValue and WriteValue choose the text by operand kind; memory
 * operands also take the pending charges from the Writer, passing the access's waits and a listing
 * tag. The Writer is the shared state, holding output lines, temporary names and pending charges,
 * so the order of calls here is the order of effects in the generated code.
 */
#include "tools/pellast/emit/data_access.h"

namespace pellast {

using quillmar::SizeIndex;

std::string MaskHex(SizeIndex size) { return Writer::Hex(quillmar::SizeMask[size]); }

uint32_t AccessWaits(SizeIndex size) { return size == quillmar::SizeLong ? 2 : 1; }

namespace {

// Below this the board's program ROM: a fixed address there is read from the image.
constexpr uint32_t kProgramEnd = 0x400000;

// Where an access goes, for the listing: a fixed address by its region (the
// inline accessors fold their range tests on it), any other by its inline path.
Writer::AccessTag AccessTagOf(const EaOperand& op, bool write) {
    // The region of a computed address is unknown until the code runs, so it is listed under the
    // inline path.
    if (!op.fixedAddress) return Writer::RamInline;
    // Only 24 address bits count: 0xFFFF8000 is judged as 0xFF8000.
    const uint32_t a = op.fixed & 0xFFFFFF;
    if (a >= quillmar::kWorkRamBase) return Writer::RamInline;
    // A write below the program end is not a ROM access and falls through to the bus tag.
    if (!write && a < kProgramEnd) return Writer::RomRead;
    return write ? Writer::BusWrite : Writer::BusRead;
}

}  // namespace

std::string SizeName(SizeIndex size) {
    return size == quillmar::SizeByte   ? "quillmar::SizeByte"
           : size == quillmar::SizeWord ? "quillmar::SizeWord"
                                        : "quillmar::SizeLong";
}

// Except for immediates, this prints a declaration and returns its name, so the value is a
// snapshot: a later write to the same register does not alter it. A register operand narrower than
// long is masked, leaving the bits above the size zero.
std::string ReadValue(Writer& w, const EaOperand& op, SizeIndex size) {
    std::string expr;
    switch (op.kind) {
        case quillmar::DataRegister:
            expr = size == quillmar::SizeLong ? DataReg(op.reg) : "(" + DataReg(op.reg) + " & " + MaskHex(size) + ")";
            break;
        case quillmar::AddressRegister:
            expr = size == quillmar::SizeLong ? AddrReg(op.reg) : "(" + AddrReg(op.reg) + " & " + MaskHex(size) + ")";
            break;
        case quillmar::DataMemory: {
            const char* read = size == quillmar::SizeByte   ? "ReadByteAt"
                               : size == quillmar::SizeWord ? "ReadWordAt"
                                                            : "ReadLongAt";
            const std::string pending = w.PendingForAccess(AccessWaits(size), AccessTagOf(op, false));
            expr = std::string("uint32_t(") + read + "(&c, " + op.address + ", " + pending + "))";
            break;
        }
        case quillmar::ProgramMemory: {
            const std::string pending =
                w.PendingForAccess(AccessWaits(size), Writer::Untagged);  // tagged fetchword or fetchlong
            // The address text is pasted in twice, so it must be an expression without side
            // effects. If the fetched word is 0x1234, an even address yields 0x12 and an odd one
            // 0x34.
            if (size == quillmar::SizeByte) {
                // The word at the even address, its high byte for an even address.
                expr = "((uint32_t(FetchWordAt(&c, " + op.address + ", " + pending + ")) >> ((" + op.address +
                       " & 1u) ? 0 : 8)) & 0xFFu)";
            } else {
                // Each opening text leaves two parentheses open, which the shared ending closes.
                expr = std::string(size == quillmar::SizeWord ? "uint32_t(FetchWordAt" : "(FetchLongAt") + "(&c, " +
                       op.address + ", " + pending + "))";
            }
            break;
        }
        // Nothing is printed and no temporary is used; the caller gets a literal cut to the size,
        // so 0x1FF as a byte is 0xFF.
        default: return Writer::Hex(op.value & quillmar::SizeMask[size]);
    }
    const std::string name = w.Temp("v");
    // Marked maybe_unused because a caller may need only the access and not its value.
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
                // Keeps the bits above the size: writing byte 0xAB to 0x12345678 gives 0x123456AB.
                // The value is parenthesised since it may be a compound expression.
                w.Line(DataReg(op.reg) + " = (" + DataReg(op.reg) + " & ~" + m + ") | ((" + value + ") & " + m + ");");
            }
            break;
        // The size is ignored and all 32 bits are replaced, so a word value must be sign-extended
        // by the caller beforehand.
        case quillmar::AddressRegister: w.Line(AddrReg(op.reg) + " = " + value + ";"); break;
        case quillmar::DataMemory: {
            const std::string pending = w.PendingForAccess(AccessWaits(size), AccessTagOf(op, true));
            if (size == quillmar::SizeByte)
                w.Line("WriteByteAt(&c, " + op.address + ", uint8_t(" + value + "), " + pending + ");");
            else if (size == quillmar::SizeWord)
                w.Line("WriteWordAt(&c, " + op.address + ", uint16_t(" + value + "), " + pending + ");");
            else
                w.Line("WriteLongAt(&c, " + op.address + ", " + value + ", " + pending + ");");
            break;
        }
        default: break;  // PC-relative and immediate operands are not written
    }
}

}  // namespace pellast

namespace pellast {

std::string HostType(SizeIndex size) {
    return size == quillmar::SizeByte ? "uint8_t" : size == quillmar::SizeWord ? "uint16_t" : "uint32_t";
}

// The live mask becomes a template argument, so the choice of flags is fixed when the generated
// code is compiled: word size with Z and N live (4 + 8) gives "<uint16_t, 12u>".
std::string FlagTemplate(const char* helper, SizeIndex size, uint8_t live) {
    return std::string(helper) + "<" + HostType(size) + ", " + std::to_string(live) + "u>";
}

void EmitLogicFlags(Writer& w, const std::string& value, SizeIndex size, uint8_t live) {
    live &= 15;  // X is kept
    if (live == 0) return;
    w.Line(FlagTemplate("LogicFlagsOf", size, live) + "(c, " + value + ");");
}

// Works out the flags now instead of in generated code. Byte 0x80 with Z and N live prints
// "c.flagZ = 0; c.flagN = 1;". With none of the four live, no line is printed.
void EmitConstantLogicFlags(Writer& w, uint32_t value, SizeIndex size, uint8_t live) {
    const uint32_t v = value & quillmar::SizeMask[size];
    std::string line;
    if (live & 1) line += "c.flagC = 0; ";
    if (live & 2) line += "c.flagV = 0; ";
    if (live & 4) line += std::string("c.flagZ = ") + (v == 0 ? "1" : "0") + "; ";
    if (live & 8) line += std::string("c.flagN = ") + ((v & quillmar::SizeSign[size]) ? "1" : "0") + "; ";
    if (!line.empty()) {
        // Drops the space left after the last assignment.
        line.pop_back();
        w.Line(line);
    }
}

bool IsConstant(const EaOperand& op) { return op.kind == quillmar::Immediate; }

// The inner cast discards everything above the low word, so the argument need not be masked:
// 0x8000 becomes 0xFFFF8000.
std::string SignExtendWord(const std::string& v) { return "uint32_t(int32_t(int16_t(" + v + ")))"; }
std::string SignExtendByte(const std::string& v) { return "uint32_t(int32_t(int8_t(" + v + ")))"; }

// Ends by printing a return, so the caller must have opened a conditional block in the output;
// otherwise the code after it would be unreachable.
void EmitExceptionExit(Writer& w, const Instruction& insn, uint32_t vector, uint32_t cycles) {
    w.ChargePendingOnThisPath();
    const std::string next = Writer::Hex(insn.Next());
    w.Line("c.Exception(" + std::to_string(vector) + ", " + next + ", -1);");
    w.Line("c.cycles += " + std::to_string(cycles) + ";");
    // The comparison runs in generated code, after c.Exception has set the PC. A handler located
    // exactly at the next instruction therefore adds no wait.
    if (insn.OneWord()) w.Line("if (c.pc != " + next + ") c.cycles += c.waitStates;");
    w.Line("return;");
}

}  // namespace pellast
