/*
 * Turns an even image address into an Instruction record, on demand. At gives the opcode to the
 * sandbox, which runs the interpreter on a throwaway context and reports how many words it
 * fetched; At then copies those words from the image, and Classify derives the flow kind,
 * condition and constant target from them. Both outcomes, record or refusal, are kept per image
 * word, so an address is worked out once. Classify reads extension words, so it has to come after
 * the copy.
 */
#include "tools/pellast/decode.h"

#include <cstdio>

#include "core/m68k/instruction_set.h"
#include "core/m68k/instructions.h"

namespace pellast {

using quillmar::M68KContext;
using quillmar::M68KFlow;
namespace ops = quillmar::ops;

// The switch has no default label, so a compiler that warns about unhandled enumerators points at
// a Kind added without a name. The "?" is reached only by a value outside the enumeration.
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Plain: return "plain";
        case Kind::Bcc: return "bcc";
        case Kind::Bra: return "bra";
        case Kind::Bsr: return "bsr";
        case Kind::Dbcc: return "dbcc";
        case Kind::Scc: return "scc";
        case Kind::Jmp: return "jmp";
        case Kind::Jsr: return "jsr";
        case Kind::Rts: return "rts";
        case Kind::Rte: return "rte";
        case Kind::Rtr: return "rtr";
        case Kind::Trap: return "trap";
        case Kind::SrWrite: return "sr-write";
        case Kind::Stop: return "stop";
        case Kind::NotRun: return "not-run";
    }
    return "?";
}

// A bus over the image that remembers nothing: the scratch context's handler
// may read and write anywhere, and only the words it fetches matter.
struct Decoder::Sandbox : quillmar::M68KBus {
    const ProgramImage& image;
    // Reused by every Length call, which first resets the registers, PC and counters.
    M68KContext cpu;

    explicit Sandbox(const ProgramImage& source) : image(source) { cpu.bus = this; }

    // Folds the address to 24 bits and an even boundary. A word the image cannot supply reads as
    // 0, so a handler's stray operand access never fails.
    uint16_t Word(uint32_t a) const {
        uint16_t w = 0;
        return image.Word(a & 0xFFFFFE, w) ? w : 0;
    }
    // Big-endian: with 0x1234 at 0x100, address 0x100 gives 0x12 and 0x101 gives 0x34.
    uint8_t Read8(uint32_t a) override { return uint8_t((a & 1) ? Word(a) : Word(a) >> 8); }
    uint16_t Read16(uint32_t a) override { return Word(a); }
    void Write8(uint32_t, uint8_t) override {}
    void Write16(uint32_t, uint16_t) override {}
    uint16_t Fetch16(uint32_t a) override { return Word(a); }
    void AcknowledgeInterrupt(uint8_t) override {}

    // Words the interpreter fetches for the instruction at address.
    int Length(uint32_t address, uint16_t opcode) {
        const quillmar::M68KFamily family = quillmar::Describe(opcode).family;
        for (uint32_t& r : cpu.d) r = 0;
        // An even value, so a plain (An) operand is aligned for word and long accesses.
        for (uint32_t& r : cpu.a) r = 0x1000;
        cpu.pc = address + 2;
        // The opcode arrives as an argument instead of being fetched, so it is counted here and
        // the PC starts just past it.
        cpu.wordsFetched = 1;
        cpu.instructionCycles = 0;
        // Opcode plus immediate word, without running a handler.
        if (family == quillmar::M68KFamily::IllegalAfterImmediateWord) return 2;
        if (family == quillmar::M68KFamily::IllegalAfterOperand) {
            // The immediate, then the destination's extension words, then the refusal.
            const quillmar::SizeIndex size = ops::Size(opcode);
            // A byte immediate still occupies a whole word, so only the long size takes two. A
            // long immediate with an absolute long destination gives 1 + 2 + 2 = 5 words, the most
            // an Instruction holds.
            if (size == quillmar::SizeLong) {
                cpu.NextLong();
            } else {
                cpu.NextWord();
            }
            quillmar::DecodeOperand(cpu, ops::Mode(opcode), ops::RegY(opcode), size);
            return cpu.wordsFetched;
        }
        if (!quillmar::Describe(opcode).Legal()) return 1;
        cpu.Execute(opcode);
        return cpu.wordsFetched;
    }
};

Decoder::Decoder(const ProgramImage& image)
    : image_(image),
      state_(image.Size() / 2, 0),
      decoded_(image.Size() / 2),
      sandbox_(std::make_unique<Sandbox>(image)) {}

// Defined here because unique_ptr needs the complete Sandbox type to destroy it, and the header
// only declares it.
Decoder::~Decoder() = default;

namespace {

uint32_t SignExtend16(uint32_t v) { return uint32_t(int32_t(int16_t(v))); }
uint32_t SignExtend8(uint32_t v) { return uint32_t(int32_t(int8_t(v))); }

// Needs address, opcode and words already filled in. Fields that do not apply to the kind keep
// their defaults.
void Classify(Instruction& insn) {
    const uint16_t op = insn.opcode;
    // Branch and PC-relative displacements count from the word after the opcode, not from the end
    // of the instruction.
    const uint32_t base = insn.address + 2;
    const quillmar::M68KInstruction& d = quillmar::Describe(op);
    insn.eaClass = d.eaClass;
    const uint8_t condition = uint8_t((op >> 8) & 15);
    switch (d.flow) {
        case M68KFlow::Raise: insn.kind = Kind::NotRun; return;
        case M68KFlow::Bcc:
        case M68KFlow::Bra:
        case M68KFlow::Bsr: {
            // A zero low byte means the displacement is in the extension word. At 0x1000, 0x60FE
            // has displacement -2 and targets 0x1000; 0x6000 0x0010 targets 0x1012.
            const uint32_t disp = (op & 0xFF) != 0 ? SignExtend8(op) : SignExtend16(insn.Ext(0));
            insn.kind = d.flow == M68KFlow::Bra ? Kind::Bra : d.flow == M68KFlow::Bsr ? Kind::Bsr : Kind::Bcc;
            insn.condition = condition;
            insn.constantTarget = true;
            insn.target = (base + disp) & 0xFFFFFF;
            return;
        }
        case M68KFlow::Dbcc:
            insn.kind = Kind::Dbcc;
            insn.condition = condition;
            insn.constantTarget = true;
            insn.target = (base + SignExtend16(insn.Ext(0))) & 0xFFFFFF;
            return;
        case M68KFlow::Jmp:
        case M68KFlow::Jsr:
            insn.kind = d.flow == M68KFlow::Jmp ? Kind::Jmp : Kind::Jsr;
            using quillmar::kEaAbsoluteLong, quillmar::kEaAbsoluteShort, quillmar::kEaPcDisplacement;
            // The range test relies on absolute short, absolute long and PC displacement having
            // consecutive classes in that order. Register-indirect and indexed forms fall outside
            // it and stay computed, with target 0.
            insn.constantTarget = insn.eaClass >= kEaAbsoluteShort && insn.eaClass <= kEaPcDisplacement;
            // Sign extension puts the upper half of the short range at the top of the address
            // space: 0x8000 becomes 0xFF8000.
            if (insn.eaClass == kEaAbsoluteShort) insn.target = SignExtend16(insn.Ext(0)) & 0xFFFFFF;
            if (insn.eaClass == kEaAbsoluteLong) insn.target = (uint32_t(insn.Ext(0)) << 16 | insn.Ext(1)) & 0xFFFFFF;
            if (insn.eaClass == kEaPcDisplacement) insn.target = (base + SignExtend16(insn.Ext(0))) & 0xFFFFFF;
            return;
        case M68KFlow::Rts: insn.kind = Kind::Rts; return;
        case M68KFlow::Rte: insn.kind = Kind::Rte; return;
        case M68KFlow::Rtr: insn.kind = Kind::Rtr; return;
        case M68KFlow::Trap: insn.kind = Kind::Trap; return;
        case M68KFlow::SrWrite: insn.kind = Kind::SrWrite; return;
        case M68KFlow::Stop: insn.kind = Kind::Stop; return;
        case M68KFlow::Next: break;
    }
    // Only Next flow gets here. Scc does not divert control, so it is told apart by family, to
    // keep its condition.
    insn.kind = d.family == quillmar::M68KFamily::Scc ? Kind::Scc : Kind::Plain;
    if (insn.kind == Kind::Scc) insn.condition = condition;
}

}  // namespace

// The returned pointer stays good for the decoder's lifetime, since decoded_ is sized once and a
// filled cell is not rewritten.
const Instruction* Decoder::At(uint32_t address) {
    if ((address & 1) != 0 || address >= image_.Size()) return nullptr;
    const uint32_t index = address / 2;
    if (state_[index] == 1) return &decoded_[index];
    if (state_[index] == 2) return nullptr;
    Instruction insn;
    insn.address = address;
    image_.Word(address, insn.opcode);
    const int length = sandbox_->Length(address, insn.opcode);
    // Five is the capacity of words. The sum is 64-bit so it cannot wrap: in a 0x200-byte image,
    // two words at 0x1FE end at 0x202 and are refused.
    if (length < 1 || length > 5 || uint64_t(address) + 2u * uint64_t(length) > image_.Size()) {
        state_[index] = 2;
        return nullptr;
    }
    insn.length = uint8_t(length);
    for (int i = 0; i < length; ++i) image_.Word(address + 2 * i, insn.words[i]);
    Classify(insn);
    decoded_[index] = insn;
    state_[index] = 1;
    return &decoded_[index];
}

std::string DescribeInstruction(const Instruction& insn) {
    char line[128];
    int n = std::snprintf(line, sizeof line, "%06X ", insn.address);
    for (int i = 0; i < 5; ++i) {
        if (i < insn.length) {
            n += std::snprintf(line + n, sizeof line - n, "%04X ", insn.words[i]);
        } else {
            // Blank columns keep the kind at the same offset whatever the length.
            n += std::snprintf(line + n, sizeof line - n, "     ");
        }
    }
    n += std::snprintf(line + n, sizeof line - n, "%s", KindName(insn.kind));
    if (insn.constantTarget) std::snprintf(line + n, sizeof line - n, " -> %06X", insn.target);
    return line;
}

}  // namespace pellast
