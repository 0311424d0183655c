/*
 * Turns the bytes at an address into one decoded Z80 instruction on demand, and prints such
 * instructions as text. Decode reads prefixes, opcode, displacement and operands in the order they
 * lie in memory; only once the length is known does SetMainFlow work out main-group targets and
 * MeasureZ80Timing fill in the T-states. Z80Decoder keeps each outcome, failures too, in a map by
 * address, so a caller may hold one result while asking for the next.
 */
#include "tools/pellast/z80/z80_decode.h"

#include <cstdio>

#include "sound/z80/z80_main_ops.h"
#include "sound/z80/z80_prefixed_ops.h"

namespace pellast {

namespace {

using quillmar::Z80MainKind;
using quillmar::Z80MainOp;
using quillmar::Z80MainOps;

bool IsPrefix(uint8_t byte) { return byte == 0xDD || byte == 0xFD; }

// Main-group kinds the code generator does not translate: their flag rules
// or bus use live only in the interpreter.
bool MainTranslated(Z80MainKind kind) {
    using K = Z80MainKind;
    // A kind not listed counts as translated, so a new kind the generator cannot print must be
    // added here; EdTranslated defaults the other way.
    switch (kind) {
        case K::Daa:
        case K::Cpl:
        case K::Scf:
        case K::Ccf:
        case K::Halt:
        case K::Out:
        case K::In:
        case K::Rst: return false;
        default: return true;
    }
}

// ED kinds the code generator translates; the rest are left to the interpreter.
bool EdTranslated(quillmar::Z80EdKind kind) {
    using K = quillmar::Z80EdKind;
    switch (kind) {
        case K::AdcPair:
        case K::SbcPair:
        case K::StorePairAbsolute:
        case K::LoadPairAbsolute:
        case K::Neg:
        case K::InterruptMode:
        case K::BlockTransfer: return true;
        default: return false;
    }
}

// Needs address, length, op and immediate already filled in. Kinds without a case keep the default
// flow, Straight.
void SetMainFlow(Z80Instruction& insn) {
    using K = Z80MainKind;
    const Z80MainOp& op = Z80MainOps[insn.op];
    const uint16_t next = uint16_t(insn.address + insn.length);
    // The operand is signed and counts from the next instruction: JR at 0100 with operand FE gives
    // 0102 - 2 = 0100. Only the relative jumps use the value.
    const uint16_t relative = uint16_t(next + int8_t(insn.immediate));
    const auto set = [&](Z80Flow flow, int condition = -1, uint16_t target = 0) {
        insn.flow = flow;
        insn.condition = condition;
        insn.target = target;
    };
    switch (op.kind) {
        case K::Jp: set(Z80Flow::Jump, -1, insn.immediate); break;
        case K::Jr: set(Z80Flow::Jump, -1, relative); break;
        // JR has only the first four conditions, encoded as y 4 to 7: opcode 20 has y = 4, which
        // becomes condition 0, NZ.
        case K::JrCond: set(Z80Flow::Branch, op.y - 4, relative); break;
        case K::Djnz: set(Z80Flow::Branch, 8, relative); break;
        case K::JpCond: set(Z80Flow::Branch, op.y, insn.immediate); break;
        case K::Call: set(Z80Flow::Call, -1, insn.immediate); break;
        case K::CallCond: set(Z80Flow::CondCall, op.y, insn.immediate); break;
        // Opcode FF has y = 7 and so calls 0038. The target is set although RST is not translated,
        // because the division still follows it to find code.
        case K::Rst: set(Z80Flow::Call, -1, uint16_t(op.y * 8)); break;  // a call of a fixed address (interpreted)
        case K::Ret: set(Z80Flow::Return); break;
        case K::RetCond: set(Z80Flow::CondReturn, op.y); break;
        case K::JpIndirect: set(Z80Flow::Computed); break;
        case K::Ei: set(Z80Flow::EnableInts); break;
        default: break;
    }
}

// On false the instruction may be half filled; At throws it away.
bool Decode(const std::vector<uint8_t>& image, uint32_t address, Z80Instruction& insn) {
    // Fails at the end of the image and also when bytes is full, so a run of eight prefixes is
    // refused instead of being read without end.
    const auto byteAt = [&](uint32_t offset, uint8_t& out) {
        if (address + offset >= image.size() || offset >= sizeof insn.bytes) return false;
        out = image[address + offset];
        insn.bytes[offset] = out;
        return true;
    };
    insn.address = uint16_t(address);
    uint32_t at = 0;
    uint8_t op = 0;
    if (!byteAt(at++, op)) return false;
    int prefixes = 0;
    // The last prefix decides the index register: DD FD 21 decodes with index 2, and its two
    // prefixes leave it to the interpreter.
    while (IsPrefix(op)) {
        insn.index = op == 0xDD ? 1 : 2;
        ++prefixes;
        if (!byteAt(at++, op)) return false;
    }
    bool translated = prefixes <= 1;
    insn.refreshes = uint8_t(prefixes + 1);

    if (op == 0xCB) {
        insn.group = insn.index != 0 ? Z80Group::IndexCB : Z80Group::CB;
        // With an index prefix the displacement comes before the final opcode: DD CB 05 46 has
        // displacement 5 and op 46.
        if (insn.index != 0) {
            uint8_t d = 0;
            if (!byteAt(at++, d)) return false;
            insn.displacement = int8_t(d);
        }
        if (!byteAt(at++, insn.op)) return false;
        insn.refreshes = uint8_t(insn.refreshes + 1);
    } else if (op == 0xED) {
        insn.group = Z80Group::ED;
        if (!byteAt(at++, insn.op)) return false;
        insn.refreshes = uint8_t(insn.refreshes + 1);
        const quillmar::Z80EdOp& form = quillmar::Z80EdOps[insn.op];
        translated = translated && insn.index == 0 && EdTranslated(form.kind);
        if (form.operands == 2) {
            uint8_t low = 0, high = 0;
            if (!byteAt(at++, low) || !byteAt(at++, high)) return false;
            insn.immediate = uint16_t(high << 8 | low);
        }
        if (form.kind == quillmar::Z80EdKind::BlockTransfer && form.repeat) insn.flow = Z80Flow::Repeat;
        // Not translated, yet marked as a return so that no path runs on past it.
        if (form.kind == quillmar::Z80EdKind::Return) insn.flow = Z80Flow::Return;  // RETN, RETI
    } else {
        insn.group = Z80Group::Main;
        insn.op = op;
        const Z80MainOp& form = Z80MainOps[op];
        // The displacement precedes any immediate: DD 36 05 2A is displacement 5, then immediate
        // 2A.
        if (insn.index != 0 && form.indexed) {
            uint8_t d = 0;
            if (!byteAt(at++, d)) return false;
            insn.displacement = int8_t(d);
        }
        const int operands = form.operands;
        if (operands == 1) {
            uint8_t n = 0;
            if (!byteAt(at++, n)) return false;
            insn.immediate = n;
        } else if (operands == 2) {
            uint8_t low = 0, high = 0;
            if (!byteAt(at++, low) || !byteAt(at++, high)) return false;
            insn.immediate = uint16_t(high << 8 | low);
        }
        translated = translated && MainTranslated(form.kind);
    }
    // Set before SetMainFlow, which adds it to the address. Only main-group opcodes may index
    // Z80MainOps.
    insn.length = uint8_t(at);
    if (insn.group == Z80Group::Main) SetMainFlow(insn);
    insn.translated = translated;
    MeasureZ80Timing(insn);
    return true;
}

}  // namespace

Z80Decoder::Z80Decoder(std::vector<uint8_t> image) : image_(std::move(image)) {
    // Keeps every address that can be decoded within the 16 bits an instruction stores.
    if (image_.size() > kZ80ImageLimit) image_.resize(kZ80ImageLimit);
}

// The pointer stays valid as the cache grows, since map nodes do not move and nothing is erased.
const Z80Instruction* Z80Decoder::At(uint32_t address) {
    if (address >= image_.size()) return nullptr;
    auto found = cache_.find(address);
    if (found != cache_.end()) return found->second.length != 0 ? &found->second : nullptr;
    Z80Instruction insn;
    // Length 0 marks a remembered failure; a decoded instruction has at least one byte.
    if (!Decode(image_, address, insn)) insn = Z80Instruction{};
    auto placed = cache_.emplace(address, insn).first;
    return placed->second.length != 0 ? &placed->second : nullptr;
}

// Gives opcodes, not mnemonics: a DJNZ to itself timed at 8 and 13 reads "0100 10FE  10  R+1
// T=8/13 -> 0100".
std::string DescribeZ80(const Z80Instruction& insn) {
    static const char* const kGroups[] = {"", "CB ", "ED ", "CB "};
    std::string out;
    char text[64];
    std::snprintf(text, sizeof text, "%04X ", insn.address);
    out += text;
    for (int k = 0; k < insn.length; ++k) {
        std::snprintf(text, sizeof text, "%02X", insn.bytes[k]);
        out += text;
    }
    std::snprintf(text, sizeof text, "  %s%s%02X  R+%d T=%u",
                  insn.index == 1   ? "IX "
                  : insn.index == 2 ? "IY "
                                    : "",
                  kGroups[int(insn.group)], insn.op, insn.refreshes, insn.cycles);
    out += text;
    if (insn.cyclesTaken != 0) {
        std::snprintf(text, sizeof text, "/%u", insn.cyclesTaken);
        out += text;
    }
    // These flows carry no target, and printing their zero would look like a jump to 0000.
    if (insn.flow != Z80Flow::Straight && insn.flow != Z80Flow::Return && insn.flow != Z80Flow::CondReturn &&
        insn.flow != Z80Flow::Computed && insn.flow != Z80Flow::EnableInts && insn.flow != Z80Flow::Repeat) {
        std::snprintf(text, sizeof text, " -> %04X", insn.target);
        out += text;
    }
    if (!insn.translated) out += " (interpreted)";
    return out;
}

}  // namespace pellast
