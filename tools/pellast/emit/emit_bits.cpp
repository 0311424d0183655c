// BTST, BCHG, BCLR, BSET and MOVEP. A bit number is taken modulo 32 in a data
// register and modulo 8 in a memory byte; only Z changes.
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

bool TranslatesBits(const Instruction& i) { return kinds::BitDynamic(i) || kinds::BitStatic(i) || kinds::Movep(i); }

void EmitMovep(const Instruction& i, Writer& w) {
    const bool isLong = (i.opcode & 0x40) != 0;
    const uint32_t n = isLong ? 4 : 2;
    const std::string at = w.Temp("at");
    w.Line("const uint32_t " + at + " = " + AddrReg(RegY(i)) + " + " +
           Writer::Hex(uint32_t(int32_t(int16_t(i.Ext(0))))) + ";");
    const std::string reg = DataReg(RegX(i));
    auto byteAt = [&](uint32_t k) { return MemoryOperand("(" + at + " + " + std::to_string(2 * k) + "u)"); };
    if (i.opcode & 0x80) {  // register to every other byte, highest first
        for (uint32_t k = 0; k < n; ++k)
            WriteValue(w, byteAt(k), quillmar::SizeByte,
                       "uint8_t(" + reg + " >> " + std::to_string(8 * (n - 1 - k)) + ")");
    } else {
        const std::string value = w.Temp("value");
        w.Line("uint32_t " + value + " = 0;");
        for (uint32_t k = 0; k < n; ++k)
            w.Line(value + " = (" + value + " << 8) | " + ReadValue(w, byteAt(k), quillmar::SizeByte) + ";");
        w.Line(reg + " = " + (isLong ? value : "(" + reg + " & 0xFFFF0000u) | " + value) + ";");
    }
    w.Complete(BaseTime(i));
}

void EmitBits(const PlannedInstruction& p, Emitter& e) {
    Writer& w = e.LegacyWriter();
    const Instruction& i = *p.insn;
    w.AddWords(i.length);
    if (kinds::Movep(i)) {
        EmitMovep(i, w);
        return;
    }
    const uint32_t kind = (i.opcode >> 6) & 3;
    const bool isStatic = kinds::BitStatic(i);
    int ext = 0;
    std::string number;
    if (isStatic) {
        number = Writer::Hex(i.Ext(0));
        ext = 1;
    } else {
        number = DataReg(RegX(i));
    }
    const bool flags = FlagsNeeded(p, FlagZ);
    const std::string bit = w.Temp("bit");
    if (ModeOf(i) == 0) {
        const std::string reg = DataReg(RegY(i));
        w.Line("[[maybe_unused]] const uint32_t " + bit + " = 1u << (" + number + " & 31u);");
        if (flags) w.Line("c.flagZ = (" + reg + " & " + bit + ") == 0;");
        if (kind == 1) w.Line(reg + " ^= " + bit + ";");
        if (kind == 2) w.Line(reg + " &= ~" + bit + ";");
        if (kind == 3) w.Line(reg + " |= " + bit + ";");
        w.Complete(BaseTime(i));
        return;
    }
    const EaOperand operand = SourceOperand(w, i, quillmar::SizeByte, ext);
    const std::string v = ReadValue(w, operand, quillmar::SizeByte);
    w.Line("[[maybe_unused]] const uint32_t " + bit + " = 1u << (" + number + " & 7u);");
    if (flags) w.Line("c.flagZ = (" + v + " & " + bit + ") == 0;");
    if (kind != 0) {
        const std::string r = kind == 1   ? "(" + v + " ^ " + bit + ")"
                              : kind == 2 ? "(" + v + " & ~" + bit + " & 0xFFu)"
                                          : "(" + v + " | " + bit + ")";
        WriteValue(w, operand, quillmar::SizeByte, r);
    }
    w.Complete(BaseTime(i));
}

}  // namespace

extern const Family kBitsFamily{"bits", TranslatesBits, EmitBits};

}  // namespace pellast
