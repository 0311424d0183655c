#include "tools/pellast/z80/z80_decode.h"

#include <cstdio>

namespace pellast {

namespace {

bool IsPrefix(uint8_t byte) { return byte == 0xDD || byte == 0xFD; }

// Opcodes of the main group whose (HL) operand becomes (IX+d) under a prefix.
bool UsesMemoryOperand(uint8_t op) {
    if (op == 0x34 || op == 0x35 || op == 0x36) return true;
    if (op >= 0x40 && op < 0x80 && op != 0x76) return (op & 7) == 6 || ((op >> 3) & 7) == 6;
    if (op >= 0x80 && op < 0xC0) return (op & 7) == 6;
    return false;
}

// Bytes after the opcode (displacement not counted).
int MainOperandBytes(uint8_t op) {
    if ((op & 0xCF) == 0x01 || op == 0x22 || op == 0x2A || op == 0x32 || op == 0x3A) return 2;
    if ((op & 0xC7) == 0xC2 || op == 0xC3 || (op & 0xC7) == 0xC4 || op == 0xCD) return 2;
    if ((op & 0xC7) == 0x06 || (op & 0xC7) == 0xC6) return 1;
    if (op == 0x10 || op == 0x18 || (op & 0xE7) == 0x20 || op == 0xD3 || op == 0xDB) return 1;
    return 0;
}

// Main-group opcodes the code generator does not translate: their flag rules
// or bus use live only in the interpreter.
bool MainTranslated(uint8_t op) {
    switch (op) {
        case 0x27:
        case 0x2F:
        case 0x37:
        case 0x3F:  // DAA CPL SCF CCF
        case 0x76:  // HALT
        case 0xD3:
        case 0xDB:  // OUT (n),A; IN A,(n)
            return false;
        default: return (op & 0xC7) != 0xC7;  // RST
    }
}

bool EdTranslated(uint8_t op) {
    const int x = op >> 6, z = op & 7;
    if (x == 1) return z == 2 || z == 3 || z == 4 || z == 6;      // ADC/SBC HL, LD (nn) rr, NEG, IM
    return op == 0xA0 || op == 0xA8 || op == 0xB0 || op == 0xB8;  // LDI LDD LDIR LDDR
}

void SetMainFlow(Z80Instruction& insn) {
    const uint8_t op = insn.op;
    const uint16_t next = uint16_t(insn.address + insn.length);
    const int y = (op >> 3) & 7;
    if (op == 0xC3) {
        insn.flow = Z80Flow::Jump;
        insn.target = insn.immediate;
    } else if (op == 0x18) {
        insn.flow = Z80Flow::Jump;
        insn.target = uint16_t(next + int8_t(insn.immediate));
    } else if ((op & 0xE7) == 0x20) {
        insn.flow = Z80Flow::Branch;
        insn.condition = y - 4;
        insn.target = uint16_t(next + int8_t(insn.immediate));
    } else if (op == 0x10) {
        insn.flow = Z80Flow::Branch;
        insn.condition = 8;
        insn.target = uint16_t(next + int8_t(insn.immediate));
    } else if ((op & 0xC7) == 0xC2) {
        insn.flow = Z80Flow::Branch;
        insn.condition = y;
        insn.target = insn.immediate;
    } else if (op == 0xCD) {
        insn.flow = Z80Flow::Call;
        insn.target = insn.immediate;
    } else if ((op & 0xC7) == 0xC4) {
        insn.flow = Z80Flow::CondCall;
        insn.condition = y;
        insn.target = insn.immediate;
    } else if ((op & 0xC7) == 0xC7) {  // RST: a call of a fixed address (interpreted)
        insn.flow = Z80Flow::Call;
        insn.target = uint16_t(y * 8);
    } else if (op == 0xC9) {
        insn.flow = Z80Flow::Return;
    } else if ((op & 0xC7) == 0xC0) {
        insn.flow = Z80Flow::CondReturn;
        insn.condition = y;
    } else if (op == 0xE9) {
        insn.flow = Z80Flow::Computed;
    } else if (op == 0xFB) {
        insn.flow = Z80Flow::EnableInts;
    }
}

bool Decode(const std::vector<uint8_t>& image, uint32_t address, Z80Instruction& insn) {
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
    while (IsPrefix(op)) {
        insn.index = op == 0xDD ? 1 : 2;
        ++prefixes;
        if (!byteAt(at++, op)) return false;
    }
    bool translated = prefixes <= 1;
    insn.refreshes = uint8_t(prefixes + 1);

    if (op == 0xCB) {
        insn.group = insn.index != 0 ? Z80Group::IndexCB : Z80Group::CB;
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
        translated = translated && insn.index == 0 && EdTranslated(insn.op);
        if ((insn.op & 0xC7) == 0x43) {
            uint8_t low = 0, high = 0;
            if (!byteAt(at++, low) || !byteAt(at++, high)) return false;
            insn.immediate = uint16_t(high << 8 | low);
        }
        if (insn.op == 0xB0 || insn.op == 0xB8) insn.flow = Z80Flow::Repeat;
        if ((insn.op & 0xC7) == 0x45) insn.flow = Z80Flow::Return;  // RETN, RETI
    } else {
        insn.group = Z80Group::Main;
        insn.op = op;
        if (insn.index != 0 && UsesMemoryOperand(op)) {
            uint8_t d = 0;
            if (!byteAt(at++, d)) return false;
            insn.displacement = int8_t(d);
        }
        const int operands = MainOperandBytes(op);
        if (operands == 1) {
            uint8_t n = 0;
            if (!byteAt(at++, n)) return false;
            insn.immediate = n;
        } else if (operands == 2) {
            uint8_t low = 0, high = 0;
            if (!byteAt(at++, low) || !byteAt(at++, high)) return false;
            insn.immediate = uint16_t(high << 8 | low);
        }
        translated = translated && MainTranslated(op);
    }
    insn.length = uint8_t(at);
    if (insn.group == Z80Group::Main) SetMainFlow(insn);
    insn.translated = translated;
    MeasureZ80Timing(insn);
    return true;
}

}  // namespace

Z80Decoder::Z80Decoder(std::vector<uint8_t> image) : image_(std::move(image)) {
    if (image_.size() > kZ80ImageLimit) image_.resize(kZ80ImageLimit);
}

const Z80Instruction* Z80Decoder::At(uint32_t address) {
    if (address >= image_.size()) return nullptr;
    auto found = cache_.find(address);
    if (found != cache_.end()) return found->second.length != 0 ? &found->second : nullptr;
    Z80Instruction insn;
    if (!Decode(image_, address, insn)) insn = Z80Instruction{};
    auto placed = cache_.emplace(address, insn).first;
    return placed->second.length != 0 ? &placed->second : nullptr;
}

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
    if (insn.flow != Z80Flow::Straight && insn.flow != Z80Flow::Return && insn.flow != Z80Flow::CondReturn &&
        insn.flow != Z80Flow::Computed && insn.flow != Z80Flow::EnableInts && insn.flow != Z80Flow::Repeat) {
        std::snprintf(text, sizeof text, " -> %04X", insn.target);
        out += text;
    }
    if (!insn.translated) out += " (interpreted)";
    return out;
}

}  // namespace pellast
