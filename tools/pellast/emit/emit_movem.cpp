// MOVEM in both directions and every mode. To memory with -(An): the list is
// written from A7 down to D0 as the address falls, and An is set once at the
// end (a stored An keeps its value from before). Otherwise from D0 up to A7 at
// rising addresses; with (An)+, An is set once at the end. A word read into a
// register is sign-extended, for data registers too. The transfers are
// unrolled: the mask is a constant of the code.
#include "tools/pellast/emit/data_access.h"
#include "tools/pellast/emit/registry.h"

namespace pellast {

namespace {

std::string Register(uint32_t n) { return n < 8 ? DataReg(n) : AddrReg(n - 8); }

bool TranslatesMovem(const Instruction& i) { return kinds::MovemToMemory(i) || kinds::MovemFromMemory(i); }

void EmitMovem(const PlannedInstruction& p, Emitter& e) {
    Writer& w = e.LegacyWriter();
    const Instruction& i = *p.insn;
    w.AddWords(i.length);
    const bool isLong = (i.opcode & 0x40) != 0;
    const quillmar::SizeIndex size = isLong ? quillmar::SizeLong : quillmar::SizeWord;
    const uint32_t step = isLong ? 4 : 2;
    const uint16_t mask = i.Ext(0);
    const uint32_t count = quillmar::PopCount16(mask);
    const uint32_t perRegister = quillmar::times::MovemPerRegister(size);
    const uint32_t mode = ModeOf(i), y = RegY(i);
    const bool toMemory = kinds::MovemToMemory(i);
    const std::string write = isLong ? "WriteLongAt" : "WriteWordAt";
    const uint32_t waits = isLong ? 2 : 1;
    const std::string cast = isLong ? "" : "uint16_t";
    const std::string at = w.Temp("at");

    if (toMemory && mode == 4) {
        w.Line("const uint32_t " + at + " = " + AddrReg(y) + ";");
        uint32_t offset = 0;
        for (uint32_t k = 0; k < 16; ++k) {
            if (!(mask & (1u << k))) continue;
            offset += step;
            w.Line(write + "(&c, " + at + " - " + std::to_string(offset) + "u, " + cast + "(" + Register(15 - k) +
                   "), " + w.PendingForAccess(waits) + ");");
        }
        w.Line(AddrReg(y) + " = " + at + " - " + std::to_string(offset) + "u;");
        w.Complete(BaseTime(i) + count * perRegister);
        return;
    }
    bool programSpace = false;
    if (mode == 3) {
        w.Line("const uint32_t " + at + " = " + AddrReg(y) + ";");
    } else {
        int ext = 1;  // the mask comes before the address's extension words
        const EaOperand ea = SourceOperand(w, i, size, ext);
        programSpace = ea.kind == quillmar::ProgramMemory;
        w.Line("const uint32_t " + at + " = " + ea.address + ";");
    }
    uint32_t offset = 0;
    for (uint32_t k = 0; k < 16; ++k) {
        if (!(mask & (1u << k))) continue;
        const std::string address = at + " + " + std::to_string(offset) + "u";
        if (toMemory) {
            w.Line(write + "(&c, " + address + ", " + cast + "(" + Register(k) + "), " + w.PendingForAccess(waits) +
                   ");");
        } else {
            const std::string read =
                programSpace ? (isLong ? "FetchLongAt" : "FetchWordAt") : (isLong ? "ReadLongAt" : "ReadWordAt");
            const std::string value = read + "(&c, " + address + ", " +
                                      w.PendingForAccess(waits, programSpace ? Writer::Untagged : Writer::RamInline) +
                                      ")";
            w.Line(Register(k) + " = " + (isLong ? value : SignExtendWord(value)) + ";");
        }
        offset += step;
    }
    if (mode == 3) w.Line(AddrReg(y) + " = " + at + " + " + std::to_string(offset) + "u;");
    w.Complete(BaseTime(i) + count * perRegister);
}

}  // namespace

extern const Family kMovemFamily{"movem", TranslatesMovem, EmitMovem};

}  // namespace pellast
