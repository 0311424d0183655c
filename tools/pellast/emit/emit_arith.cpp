// ADD, SUB, CMP and their address, quick, immediate and extended forms, with
// the immediate logic operations (ORI, ANDI, EORI) that share the immediate
// form. Only the flags a later reader needs are computed, with the host's
// arithmetic at the size (translated_flags.h). Address forms never touch a flag.
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/registry.h"
#include "tools/pellast/flag_liveness.h"

namespace pellast {

namespace {

using quillmar::SizeIndex;

// dst + src or dst - src at the size, computing the live flags only (the
// extended forms with X in and a Z that only clears).
std::string Arith(Writer& w, bool sub, const std::string& dst, const std::string& src, SizeIndex size, uint8_t live,
                  bool extended = false) {
    const std::string r = w.Temp("r");
    const char* helper =
        extended ? (sub ? "SubExtendedWithFlags" : "AddExtendedWithFlags") : (sub ? "SubWithFlags" : "AddWithFlags");
    w.Line("const uint32_t " + r + " = " + FlagTemplate(helper, size, live) + "(c, " + dst + ", " + src + ");");
    return r;
}

// CMP: the subtraction's N, Z, V and C where needed; X untouched.
void Compare(Writer& w, const std::string& dst, const std::string& src, SizeIndex size, uint8_t live) {
    live &= kFlagsNZVC;
    if (live != 0) w.Line(FlagTemplate("SubWithFlags", size, live) + "(c, " + dst + ", " + src + ");");
}

bool TranslatesArith(const Instruction& i) {
    return kinds::AddSub(i) || kinds::AddaSuba(i) || kinds::AddqSubq(i) || kinds::AddxSubx(i) || kinds::Cmp(i) ||
           kinds::Cmpa(i) || kinds::Cmpm(i) || kinds::Immediate(i);
}

uint32_t Step(SizeIndex size, uint32_t reg) {
    return (size == quillmar::SizeByte && reg == 7) ? 2 : quillmar::SizeBytes[size];
}

void EmitArith(const PlannedInstruction& p, Writer& w) {
    const Instruction& i = *p.insn;
    const uint16_t op = i.opcode;
    w.AddWords(i.length);
    const uint32_t x = RegX(i), y = RegY(i);
    const bool sub = (op >> 12) == 0x9;
    const SizeIndex size = SizeOf(i);
    const bool isLong = size == quillmar::SizeLong;
    int ext = 0;

    if (kinds::AddaSuba(i) || kinds::Cmpa(i)) {
        const SizeIndex s = (op & 0x100) ? quillmar::SizeLong : quillmar::SizeWord;
        const EaOperand src = SourceOperand(w, i, s, ext);
        std::string v = ReadValue(w, src, s);
        if (s == quillmar::SizeWord) v = SignExtendWord(v);
        if (kinds::Cmpa(i)) {
            Compare(w, AddrReg(x), v, quillmar::SizeLong, p.flagsLive);
            w.Complete(BaseTime(i));
        } else {
            w.Line(AddrReg(x) + (sub ? " -= " : " += ") + v + ";");
            w.Complete(BaseTime(i));
        }
        return;
    }
    if (kinds::AddSub(i)) {
        const EaOperand operand = SourceOperand(w, i, size, ext);
        const std::string v = ReadValue(w, operand, size);
        const uint8_t flags = p.flagsLive;
        if (op & 0x100) {
            const std::string r = Arith(w, sub, v, DataReg(x), size, flags);
            WriteValue(w, operand, size, r);
            w.Complete(BaseTime(i));
        } else {
            const std::string r = Arith(w, sub, DataReg(x), v, size, flags);
            WriteValue(w, DataRegisterOperand(x), size, r);
            w.Complete(BaseTime(i));
        }
        return;
    }
    if (kinds::AddqSubq(i)) {
        const uint32_t data = x == 0 ? 8 : x;
        const bool subq = (op & 0x100) != 0;
        if (ModeOf(i) == 1) {
            w.Line(AddrReg(y) + (subq ? " -= " : " += ") + std::to_string(data) + "u;");
            w.Complete(BaseTime(i));
            return;
        }
        const EaOperand operand = SourceOperand(w, i, size, ext);
        const std::string v = ReadValue(w, operand, size);
        const std::string r = Arith(w, subq, v, Writer::Hex(data), size, p.flagsLive);
        WriteValue(w, operand, size, r);
        w.Complete(BaseTime(i));
        return;
    }
    if (kinds::AddxSubx(i)) {
        if (!(op & 8)) {
            const std::string r = Arith(w, sub, DataReg(x), DataReg(y), size, p.flagsLive, true);
            WriteValue(w, DataRegisterOperand(x), size, r);
            w.Complete(BaseTime(i));
            return;
        }
        const EaOperand src = MemoryOperand(w.Temp("src"));
        w.Line(AddrReg(y) + " -= " + std::to_string(Step(size, y)) + ";");
        w.Line("const uint32_t " + src.address + " = " + AddrReg(y) + ";");
        const std::string s = ReadValue(w, src, size);
        const EaOperand dst = MemoryOperand(w.Temp("dst"));
        w.Line(AddrReg(x) + " -= " + std::to_string(Step(size, x)) + ";");
        w.Line("const uint32_t " + dst.address + " = " + AddrReg(x) + ";");
        const std::string d = ReadValue(w, dst, size);
        WriteValue(w, dst, size, Arith(w, sub, d, s, size, p.flagsLive, true));
        w.Complete(BaseTime(i));
        return;
    }
    if (kinds::Cmpm(i)) {
        const EaOperand src = MemoryOperand(w.Temp("src"));
        w.Line("const uint32_t " + src.address + " = " + AddrReg(y) + ";");
        const std::string s = ReadValue(w, src, size);
        w.Line(AddrReg(y) + " += " + std::to_string(Step(size, y)) + ";");
        const EaOperand dst = MemoryOperand(w.Temp("dst"));
        w.Line("const uint32_t " + dst.address + " = " + AddrReg(x) + ";");
        const std::string d = ReadValue(w, dst, size);
        w.Line(AddrReg(x) + " += " + std::to_string(Step(size, x)) + ";");
        Compare(w, d, s, size, p.flagsLive);
        w.Complete(BaseTime(i));
        return;
    }
    if (kinds::Cmp(i)) {
        const EaOperand src = SourceOperand(w, i, size, ext);
        const std::string v = ReadValue(w, src, size);
        Compare(w, DataReg(x), v, size, p.flagsLive);
        w.Complete(BaseTime(i));
        return;
    }
    // The immediate operations: the immediate, then the destination, read first.
    uint32_t imm;
    if (isLong) {
        imm = uint32_t(i.Ext(0)) << 16 | i.Ext(1);
        ext = 2;
    } else {
        imm = i.Ext(0) & quillmar::SizeMask[size];
        ext = 1;
    }
    const uint32_t which = x;
    const EaOperand operand = SourceOperand(w, i, size, ext);
    const std::string dst = ReadValue(w, operand, size);
    const std::string immText = Writer::Hex(imm);
    if (which == 6) {  // CMPI
        Compare(w, dst, immText, size, p.flagsLive);
        w.Complete(BaseTime(i));
        return;
    }
    std::string r;
    if (which == 2 || which == 3) {
        r = Arith(w, which == 2, dst, immText, size, p.flagsLive);
    } else {
        r = w.Temp("r");
        const char* sym = which == 0 ? " | " : which == 1 ? " & " : " ^ ";
        w.Line("const uint32_t " + r + " = " + dst + sym + immText + ";");
        EmitLogicFlags(w, r, size, p.flagsLive);
    }
    WriteValue(w, operand, size, r);
    w.Complete(BaseTime(i));
}

}  // namespace

extern const Family kArithFamily{"arith", TranslatesArith, EmitArith};

}  // namespace pellast
