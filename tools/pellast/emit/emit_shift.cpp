// Shifts and rotates. A shift or plain rotate by an immediate count is one
// host shift with the live flags only (translated_flags.h); ROXL, ROXR and a
// count in a register take the context's ShiftFlags, the interpreter's own. A
// count in a register is taken modulo 64 at run time and adds 2 cycles a step.
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

using quillmar::SizeIndex;

const char* const kKinds[4] = {"quillmar::ShiftArithmetic", "quillmar::ShiftLogical", "quillmar::ShiftRotateExtend",
                               "quillmar::ShiftRotate"};

bool TranslatesShift(const Instruction& i) { return kinds::ShiftMemory(i) || kinds::ShiftRegister(i); }

// A shift or plain rotate by a constant count, the live flags only.
std::string ConstantShift(uint32_t kind, bool left, const std::string& v, uint32_t count, SizeIndex size,
                          uint8_t live) {
    return std::string("ShiftWithFlags<") + HostType(size) + ", " + kKinds[kind] + ", " + (left ? "true" : "false") +
           ", " + std::to_string(count) + "u, " + std::to_string(live) + "u>(c, " + v + ")";
}

void EmitShift(const PlannedInstruction& p, Emitter& e) {
    Writer& w = e.LegacyWriter();
    const Instruction& i = *p.insn;
    const uint16_t op = i.opcode;
    w.AddWords(i.length);
    const bool left = (op & 0x100) != 0;
    if (kinds::ShiftMemory(i)) {
        const uint32_t kind = (op >> 9) & 3;
        int ext = 0;
        const EaOperand operand = SourceOperand(w, i, quillmar::SizeWord, ext);
        const std::string v = ReadValue(w, operand, quillmar::SizeWord);
        const std::string r = w.Temp("r");
        if (kind == quillmar::ShiftRotateExtend) {
            w.Line("const uint32_t " + r + " = c.ShiftFlags(" + kKinds[kind] + ", " + (left ? "true" : "false") + ", " +
                   v + ", 1, quillmar::SizeWord);");
        } else {
            w.Line("const uint32_t " + r + " = " + ConstantShift(kind, left, v, 1, quillmar::SizeWord, p.flagsLive) +
                   ";");
        }
        WriteValue(w, operand, quillmar::SizeWord, r);
        w.Complete(BaseTime(i));
        return;
    }
    const SizeIndex size = SizeOf(i);
    const uint32_t kind = (op >> 3) & 3;
    const uint32_t x = RegX(i), y = RegY(i);
    const uint32_t base = quillmar::times::ShiftRegister(size);
    const std::string reg = DataReg(y);
    const std::string v = w.Temp("v");
    w.Line("const uint32_t " + v + " = " + reg + " & " + MaskHex(size) + ";");
    const std::string r = w.Temp("r");
    if (op & 0x20) {
        const std::string count = w.Temp("count");
        w.Line("const uint32_t " + count + " = " + DataReg(x) + " & 63u;");
        w.Line("const uint32_t " + r + " = c.ShiftFlags(" + kKinds[kind] + ", " + (left ? "true" : "false") + ", " + v +
               ", " + count + ", " + SizeName(size) + ");");
        w.Line("c.cycles += " + std::to_string(quillmar::times::kShiftStep) + "u * " + count + ";");
        w.Complete(base);
    } else {
        const uint32_t count = x == 0 ? 8 : x;
        if (kind == quillmar::ShiftRotateExtend) {
            w.Line("const uint32_t " + r + " = c.ShiftFlags(" + kKinds[kind] + ", " + (left ? "true" : "false") + ", " +
                   v + ", " + std::to_string(count) + ", " + SizeName(size) + ");");
        } else {
            w.Line("const uint32_t " + r + " = " + ConstantShift(kind, left, v, count, size, p.flagsLive) + ";");
        }
        w.Complete(BaseTime(i));
    }
    WriteValue(w, DataRegisterOperand(y), size, r);
}

}  // namespace

extern const Family kShiftFamily{"shift", TranslatesShift, EmitShift};

}  // namespace pellast
