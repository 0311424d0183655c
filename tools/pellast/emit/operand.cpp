/*
 * Turns mode and register fields into an operand, printing through the Writer the address
 * arithmetic that must happen at run time. Registers and immediates print nothing, absolute and
 * PC-displacement addresses become hex constants, and the other memory modes get a fresh local.
 * The caller's ext counts the extension words used, so two operands of one instruction must be
 * formed in the order of their words with the same counter.
 */
#include "tools/pellast/emit/operand.h"

namespace pellast {

using quillmar::SizeIndex;

std::string DataReg(uint32_t n) { return "c.d[" + std::to_string(n) + "]"; }
std::string AddrReg(uint32_t n) { return "c.a[" + std::to_string(n) + "]"; }

namespace {

uint32_t SignExtend16(uint32_t v) { return uint32_t(int32_t(int16_t(v))); }
uint32_t SignExtend8(uint32_t v) { return uint32_t(int32_t(int8_t(v))); }

// base + index + displacement of a brief extension word.
std::string Indexed(const std::string& base, uint16_t e) {
    // Bit 15 picks an address register as the index and bit 11 its full 32 bits; otherwise the low
    // word is sign-extended. 0x1006 means D1's low word plus 6.
    const uint32_t reg = (e >> 12) & 7;
    std::string index = (e & 0x8000) ? AddrReg(reg) : DataReg(reg);
    if (!(e & 0x0800)) index = "uint32_t(int32_t(int16_t(" + index + ")))";
    std::string sum = base + " + " + index;
    const uint32_t disp = SignExtend8(e & 0xFF);
    if (disp != 0) sum += " + " + Writer::Hex(disp);
    return sum;
}

}  // namespace

EaOperand EffectiveAddress(Writer& w, const Instruction& insn, uint32_t mode, uint32_t reg, SizeIndex size, int& ext) {
    EaOperand op;
    // Mode 7 is spread by its register field: absolute short is 7, absolute long 8, the
    // PC-relative modes 9 and 10, an immediate 11.
    op.eaClass = mode < 7 ? mode : 7 + reg;
    // A byte step through A7 moves it by 2, which keeps the stack pointer even.
    const uint32_t step = (size == quillmar::SizeByte && reg == 7) ? 2 : quillmar::SizeBytes[size];
    // PC-relative modes count from their own extension word, so this is taken before ext advances:
    // at 0x1000 with one word already used it is 0x1004.
    const uint32_t extAddress = insn.address + 2 + 2 * uint32_t(ext);
    switch (op.eaClass) {
        case 0:
            op.kind = quillmar::DataRegister;
            op.reg = reg;
            return op;
        case 1:
            op.kind = quillmar::AddressRegister;
            op.reg = reg;
            return op;
        case 2: {
            op.kind = quillmar::DataMemory;
            op.address = w.Temp("ea");
            w.Line("const uint32_t " + op.address + " = " + AddrReg(reg) + ";");
            break;
        }
        case 3: {
            op.kind = quillmar::DataMemory;
            op.address = w.Temp("ea");
            w.Line("const uint32_t " + op.address + " = " + AddrReg(reg) + ";");
            // The local must be taken before this step: with A0 at 0x2000, a word access uses
            // 0x2000 and leaves 0x2002.
            w.Line(AddrReg(reg) + " += " + std::to_string(step) + ";");
            break;
        }
        case 4: {
            op.kind = quillmar::DataMemory;
            op.address = w.Temp("ea");
            w.Line(AddrReg(reg) + " -= " + std::to_string(step) + ";");
            w.Line("const uint32_t " + op.address + " = " + AddrReg(reg) + ";");
            break;
        }
        case 5: {
            op.kind = quillmar::DataMemory;
            const uint32_t disp = SignExtend16(insn.Ext(ext++));
            op.address = w.Temp("ea");
            w.Line("const uint32_t " + op.address + " = " + AddrReg(reg) + " + " + Writer::Hex(disp) + ";");
            break;
        }
        case 6: {
            op.kind = quillmar::DataMemory;
            op.address = w.Temp("ea");
            w.Line("const uint32_t " + op.address + " = " + Indexed(AddrReg(reg), insn.Ext(ext++)) + ";");
            break;
        }
        case 7:
            op.kind = quillmar::DataMemory;
            op.fixedAddress = true;
            // A short address of 0x8000 or more is sign-extended to the top of the address space,
            // 0x8000 giving 0xFFFF8000.
            op.fixed = SignExtend16(insn.Ext(ext++));
            op.address = Writer::Hex(op.fixed);
            break;
        case 8: {
            op.kind = quillmar::DataMemory;
            // Read in its own statement because C++ does not fix which side of the | below is
            // evaluated first.
            const uint32_t high = insn.Ext(ext++);
            op.fixedAddress = true;
            op.fixed = high << 16 | insn.Ext(ext++);
            op.address = Writer::Hex(op.fixed);
            break;
        }
        case 9:
            op.kind = quillmar::ProgramMemory;
            op.address = Writer::Hex(extAddress + SignExtend16(insn.Ext(ext++)));
            break;
        case 10: {
            op.kind = quillmar::ProgramMemory;
            op.address = w.Temp("ea");
            w.Line("const uint32_t " + op.address + " = " + Indexed(Writer::Hex(extAddress), insn.Ext(ext++)) + ";");
            break;
        }
        default: {
            // #imm, and the mode-7 registers the 68000 lacks, which decode as an immediate.
            op.kind = quillmar::Immediate;
            if (size == quillmar::SizeLong) {
                const uint32_t high = insn.Ext(ext++);
                op.value = high << 16 | insn.Ext(ext++);
            } else {
                // A byte immediate still takes a whole extension word; the mask drops the upper
                // half, so 0x12FF gives 0xFF.
                op.value = insn.Ext(ext++) & quillmar::SizeMask[size];
            }
            break;
        }
    }
    return op;
}

}  // namespace pellast
